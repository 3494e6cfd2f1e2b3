# The consumer in consumer/, which is the CMake guide's snippet, built with MinGW (TOOLCHAIN,
# for MACHINE) as strict C89 against the unpacked zip and run under Wine: it types a sentence
# with mimicor_text.h through the linked kevent and reads it back.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
set(consumer ${SOURCE_DIR}/tests/package/consumer)
file(READ ${consumer}/CMakeLists.txt lists)
foreach(index 0 1)
    readme_block(${SOURCE_DIR}/release/guides/c-and-cpp.md cmake-blocks ${index} snippet)
    string(FIND "${lists}" "\n\n${snippet}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "consumer/CMakeLists.txt does not hold the C and C++ guide's CMake block ${index}:\n${snippet}")
    endif()
endforeach()

if(MACHINE STREQUAL "x64")
    set(TOOLCHAIN ${SOURCE_DIR}/cmake/mingw-x86_64.cmake)
endif()
configure_consumer(${consumer} ${TOOLCHAIN} result output
    "-DCMAKE_C_FLAGS=-std=c89 -pedantic -Wall -Wextra -Werror" -DCMAKE_EXE_LINKER_FLAGS=-static)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the consumer does not configure:\n${output}")
endif()
expect_target("${output}" libMimicor.dll.a)
build_consumer()
run_under_wine(${WORK_DIR}/host.exe)
