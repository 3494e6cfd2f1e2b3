# The tests of the Windows test kit, which mimicor-tests.exe runs on any Windows: kit_row()
# adds one to the kit, kit_test() also runs it under CTest, under every condition, through
# the kit unzipped as a Windows user would unzip it. kit/ makes the kit from the rows, and
# tests/kit/ tests the runner itself.
set(KIT_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

# kit_row(NAME TARGET [INPUT] [EXIT CODE] [ARGS ARG...] [TARGETS TARGET...])
# A test of the kit: the program that TARGET builds, run with ARGS (<kit> at the start of one
# stands for the kit's folder), which passes when it exits with CODE (default 0). INPUT: it
# types or clicks. TARGETS: more built files the kit holds for it, beside the programs.
function(kit_row name target)
    cmake_parse_arguments(ARG "INPUT" "EXIT" "ARGS;TARGETS" ${ARGN})
    if(NOT DEFINED ARG_EXIT)
        set(ARG_EXIT 0)
    endif()
    if(ARG_INPUT)
        set(input true)
    else()
        set(input false)
    endif()
    # The kit's programs hold no time stamp and no symbols, so that two builds give the same kit.
    target_link_options(${target} PRIVATE -s -Wl,--no-insert-timestamp)
    string(REPLACE ";" "|" args "${ARG_ARGS}")
    set_property(GLOBAL APPEND PROPERTY KIT_ROWS "${name}|${target}|${input}|${ARG_EXIT}|${args}")
    set_property(GLOBAL APPEND PROPERTY KIT_TARGETS ${target} ${ARG_TARGETS})
endfunction()

# kit_test(NAME TARGET [INPUT] [EXIT CODE] [ARGS ARG...] [TARGETS TARGET...])
# kit_row(), and the CTest test NAME under every condition: cmd /c mimicor-tests.exe --yes
# --only NAME in the unzipped kit, which must report the condition and pass NAME.
function(kit_test name target)
    kit_row(${name} ${target} ${ARGN})
    cmake_parse_arguments(ARG "INPUT" "" "" ${ARGN})
    set(desktop)
    if(ARG_INPUT)
        set(desktop DESKTOP)
    endif()
    windows_test(${name} ${desktop} TIMEOUT 150 COMMAND ${CMAKE_COMMAND} -D WINE_DESKTOP=${WINE_DESKTOP}
        -D STATE=<state> -D CONDITION=<condition>
        -D KIT=<work>/kit/${KIT_NAME} -D WORK_DIR=<work>/kit-runs/${name}
        -D ARGS=--yes,--only,${name} -D EXIT=0 -D RESULTS=ok:${name}
        -P ${KIT_TESTS_DIR}/run_kit.cmake REQUIRES <condition>-kit)
endfunction()
