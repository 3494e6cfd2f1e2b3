# Runs a test program of the harness under Wine with something in its way, and checks that it
# stopped: its exit code, the line it printed, what reached the window in its way, and that no
# key or button is left down. See the stopped_test rows in CMakeLists.txt.
#   PROGRAM    the test program, run from a work folder of its own beside DLL (as Mimicor.dll)
#   THIEF      with THIEF_ARGS (its mode and the class of the window it gets in the way of):
#              the thief, started beside it; THIEF_RESULT: its whole result file, lines ending in |
#   KEYPRESS   a real key press through the display's XTest, once a window of this title is there:
#              left Ctrl, which no key case presses, so that its down and up mix with none of theirs
#   DRIVER     with DRIVER_ARGS: a program that starts PROGRAM itself (<program> stands for its
#              Windows path); run instead of it, and it must exit 0
#   EXIT       the exit code expected (of PROGRAM, or of DRIVER)
#   LINE       a regex the output must match
#   KEYS_UP    a program that fails when a key or button is down, run afterwards
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../run_helpers.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
get_filename_component(name ${PROGRAM} NAME)
file(COPY_FILE ${PROGRAM} ${WORK_DIR}/${name})
file(COPY_FILE ${DLL} ${WORK_DIR}/Mimicor.dll)
string(REPLACE "/" "\\" program "Z:${WORK_DIR}/${name}")

# The program, and beside it the thief; into files, not pipes (see run_check.cmake).
set(script "cd '${WORK_DIR}'\n")
if(THIEF)
    string(REPLACE "/" "\\" result "Z:${WORK_DIR}/thief.txt")
    string(REPLACE "," "' '" args "${THIEF_ARGS}")
    string(APPEND script "'${WINE_DESKTOP}' exec '${STATE}' '${THIEF}' '${result}' '${args}' </dev/null >thief.log 2>&1 &\n")
endif()
if(KEYPRESS)
    execute_process(COMMAND ${WINE_DESKTOP} display ${STATE} OUTPUT_VARIABLE display OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND script "(export DISPLAY=${display}; timeout 60 xdotool search --sync --name '^${KEYPRESS}$' "
        ">/dev/null && sleep 1 && xdotool key Control_L) </dev/null >keypress.log 2>&1 &\n")
endif()
set(command ${name})
if(DRIVER)
    string(REPLACE "," ";" args "${DRIVER_ARGS}")
    string(REPLACE "<program>" "${program}" args "${args}")
    set(command ${DRIVER} ${args})
endif()
write_run_script("${script}" ${command})
execute_process(COMMAND sh ${WORK_DIR}/run.sh
    OUTPUT_FILE ${WORK_DIR}/output.txt ERROR_FILE ${WORK_DIR}/errors.txt RESULT_VARIABLE code TIMEOUT 120)
file(READ ${WORK_DIR}/output.txt out)
message("${out}")

if(NOT "${code}" STREQUAL "${EXIT}")
    message(FATAL_ERROR "exit code ${code}, expected ${EXIT}")
endif()
if(LINE AND NOT out MATCHES "${LINE}")
    message(FATAL_ERROR "the output has no line matching: ${LINE}")
endif()
if(THIEF)
    file(READ ${WORK_DIR}/thief.txt thief)
    message("the thief: ${thief}")
    string(REPLACE "|" "\n" expected "${THIEF_RESULT}")
    if(NOT thief STREQUAL expected)
        message(FATAL_ERROR "the thief's result is not:\n${expected}")
    endif()
endif()
if(KEYS_UP)
    expect_no_key_down(${KEYS_UP} "the program ended")
endif()
