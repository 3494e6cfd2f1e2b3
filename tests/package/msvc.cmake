# The project in msvc/, built the MSVC way (clang for the MSVC target of MACHINE, lld-link,
# no C runtime) against the unpacked zip: it links Mimicor.lib through Mimicor::Mimicor,
# imports the decorated names, and its calls reach the DLL under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
set(toolchain ${SOURCE_DIR}/tests/package/clang-msvc.cmake)
if(MACHINE STREQUAL "x64")
    set(toolchain ${SOURCE_DIR}/tests/package/clang-msvc-x64.cmake)
endif()
configure_consumer(${SOURCE_DIR}/tests/package/msvc ${toolchain} result output
    "-DCMAKE_C_FLAGS=-std=c89 -pedantic -Wall -Werror")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the MSVC-style consumer does not configure:\n${output}")
endif()
expect_target("${output}" Mimicor.lib)
build_consumer()

find_program(OBJDUMP NAMES ${MINGW_PREFIX}-objdump REQUIRED)
execute_process(COMMAND ${OBJDUMP} -p ${WORK_DIR}/host.exe OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "DLL Name: Mimicor.dll[^\n]*\n[^\n]*\n([^\n]*\n[^\n]*\n)" block "${dump}")
set(imports "${CMAKE_MATCH_1}")
foreach(name _mevent@16 _mspos@16)
    if(NOT imports MATCHES " ${name}\n")
        message(FATAL_ERROR "the MSVC-style host does not import ${name} from Mimicor.dll:\n${block}")
    endif()
endforeach()
run_under_wine(${WORK_DIR}/host.exe)
