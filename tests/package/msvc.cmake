# The project in msvc/, built the MSVC way (clang for the MSVC target of MACHINE, lld-link,
# no C runtime) against the unpacked zip: it links Mimicor.lib through Mimicor::Mimicor,
# imports the decorated names (on x64 their ordinals), and its calls reach the DLL under Wine.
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
# mevent and mspos, ordinals 2 and 3.
foreach(entry _mevent@16:2 _mspos@16:3)
    string(REGEX REPLACE ":.*" "" name ${entry})
    string(REGEX REPLACE ".*:" "" ordinal ${entry})
    if(MACHINE STREQUAL "x64" AND NOT imports MATCHES "8000000000000+${ordinal}[ \t]+0+${ordinal}[ \t]+<none>\n")
        message(FATAL_ERROR "the MSVC-style host does not import ${name}'s ordinal, ${ordinal}, from Mimicor.dll:\n${block}")
    elseif(NOT MACHINE STREQUAL "x64" AND NOT imports MATCHES " ${name}\n")
        message(FATAL_ERROR "the MSVC-style host does not import ${name} from Mimicor.dll:\n${block}")
    endif()
endforeach()
run_under_wine(${WORK_DIR}/host.exe)
