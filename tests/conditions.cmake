# The conditions of conditions.txt as CTest fixtures, and windows_test(), which adds a
# Windows-side test once under each of them. Every condition has a work folder, a display,
# a Wine prefix and a desktop lock of its own, so the conditions run side by side.
set(WINE_DESKTOP ${PROJECT_SOURCE_DIR}/scripts/wine-desktop)
set(CONDITIONS_DIR ${CMAKE_BINARY_DIR}/conditions)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/conditions.txt ${WINE_DESKTOP})

# Reads the conditions from scripts/wine-desktop fields, the one reader of conditions.txt:
# CONDITION_NAMES in the file's order, and CONDITION_<name>_<column> for each column by name.
function(read_conditions)
    execute_process(COMMAND ${WINE_DESKTOP} fields RESULT_VARIABLE failed OUTPUT_VARIABLE lines
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(failed)
        message(FATAL_ERROR "scripts/wine-desktop fields: ${lines}")
    endif()
    string(REPLACE "\n" ";" lines "${lines}")
    set(names)
    foreach(line ${lines})
        string(REGEX MATCH "^name=([^ ]+)" matched "${line}")
        set(name ${CMAKE_MATCH_1})
        list(APPEND names ${name})
        string(REGEX MATCHALL "[a-z]+=[^ ]*" fields "${line}")
        foreach(field ${fields})
            string(REGEX MATCH "^([a-z]+)=(.*)$" matched "${field}")
            set(CONDITION_${name}_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}" PARENT_SCOPE)
        endforeach()
    endforeach()
    set(CONDITION_NAMES ${names} PARENT_SCOPE)
endfunction()
read_conditions()

# prove_condition(CONDITION AGAINST [FAILURE...]) adds the test that runs the proof under CONDITION
# with the values of AGAINST's line, and passes when exactly the FAILURE lines fail, or none. The
# proof with the condition's own values comes before any other test of it; one with another
# condition's values after it, and only where the condition can be made.
function(prove_condition condition against)
    if(NOT condition IN_LIST CONDITIONS)
        return()
    endif()
    set(name ${condition}/condition.against-${against})
    if(against STREQUAL condition)
        set(name ${condition}/condition)
    endif()
    string(REPLACE ";" "|" failures "${ARGN}")
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -D WINE_DESKTOP=${WINE_DESKTOP}
        -D STATE=${CONDITIONS_DIR}/${condition}/wine -D PROOF=$<TARGET_FILE:condition_test> -D CONDITION=${against}
        "-D FAILURES=${failures}" -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/prove_condition.cmake)
    set_tests_properties(${name} PROPERTIES LABELS ${condition} TIMEOUT 120)
    if(against STREQUAL condition)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${condition}-desktop FIXTURES_SETUP ${condition})
    else()
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${condition};${condition}-desktop")
    endif()
endfunction()

# The conditions that can be made on this machine; the others get one test that says why not.
set(CONDITIONS)
set(NEGATIVE_MONITOR_CONDITIONS)
# Those whose Windows is 64-bit: the only ones where a 64-bit program loads.
set(WIN64_CONDITIONS)
foreach(condition ${CONDITION_NAMES})
    execute_process(COMMAND ${WINE_DESKTOP} why-not ${condition} RESULT_VARIABLE cannot OUTPUT_VARIABLE reason
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(cannot)
        add_test(NAME ${condition}/not-run COMMAND ${CMAKE_COMMAND} -E echo "condition ${condition} not run: ${reason}")
        set_tests_properties(${condition}/not-run PROPERTIES LABELS ${condition} SKIP_REGULAR_EXPRESSION " not run: ")
        continue()
    endif()
    list(APPEND CONDITIONS ${condition})
    if(CONDITION_${condition}_arch STREQUAL "win64")
        list(APPEND WIN64_CONDITIONS ${condition})
    endif()
    set(state ${CONDITIONS_DIR}/${condition}/wine)
    # Whether a monitor lies left of or above the primary one, at negative coordinates.
    if(CONDITION_${condition}_monitors MATCHES "-")
        set(CONDITION_${condition}_NEGATIVE yes)
        list(APPEND NEGATIVE_MONITOR_CONDITIONS ${condition})
    else()
        set(CONDITION_${condition}_NEGATIVE no)
    endif()
    # The display and the prefix for the condition's tests, stopped at the end.
    add_test(NAME ${condition}/start COMMAND ${WINE_DESKTOP} start ${state} ${condition} ${CMAKE_BINARY_DIR})
    add_test(NAME ${condition}/stop COMMAND ${WINE_DESKTOP} stop ${state})
    set_tests_properties(${condition}/start PROPERTIES FIXTURES_SETUP ${condition}-desktop LABELS ${condition}
        TIMEOUT 1800)  # the first start on a machine may make a Debian root
    set_tests_properties(${condition}/stop PROPERTIES FIXTURES_CLEANUP ${condition}-desktop LABELS ${condition})
    # The proof that the condition took effect, before any other test of it runs.
    prove_condition(${condition} ${condition})
endforeach()

# windows_test(NAME [DESKTOP] [PROGRAM] [WORKING_DIRECTORY DIR] [TIMEOUT S] [CONDITIONS C...]
#              COMMAND ... [REQUIRES FIXTURE...] [PROPERTIES ...])
# Adds the test NAME under every condition (or those CONDITIONS names), as CONDITION/NAME with
# the label CONDITION, after the condition's proof and the fixtures REQUIRES names. In COMMAND,
# WORKING_DIRECTORY, REQUIRES and PROPERTIES, <state> stands for the condition's Wine state
# (what scripts/wine-desktop exec takes), <work> for a work folder of the condition's own,
# <condition> for its name, <arch> for its arch (win32 or win64) and <negative-monitor> for yes or no. PROGRAM: COMMAND is a Windows
# program, run under the condition's Wine. DESKTOP: the test uses the real input stream, so it
# runs alone on its display.
function(windows_test name)
    cmake_parse_arguments(ARG "DESKTOP;PROGRAM" "WORKING_DIRECTORY;TIMEOUT" "COMMAND;REQUIRES;PROPERTIES;CONDITIONS"
        ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    if(NOT DEFINED ARG_CONDITIONS AND NOT "CONDITIONS" IN_LIST ARG_KEYWORDS_MISSING_VALUES)
        set(ARG_CONDITIONS ${CONDITIONS})
    endif()
    foreach(condition ${ARG_CONDITIONS})
        set(parts COMMAND "${ARG_COMMAND}" REQUIRES "${ARG_REQUIRES}" PROPERTIES "${ARG_PROPERTIES}"
            WORKING_DIRECTORY "${ARG_WORKING_DIRECTORY}")
        string(REPLACE "<state>" ${CONDITIONS_DIR}/${condition}/wine parts "${parts}")
        string(REPLACE "<work>" ${CONDITIONS_DIR}/${condition} parts "${parts}")
        string(REPLACE "<condition>" ${condition} parts "${parts}")
        string(REPLACE "<arch>" ${CONDITION_${condition}_arch} parts "${parts}")
        string(REPLACE "<negative-monitor>" ${CONDITION_${condition}_NEGATIVE} parts "${parts}")
        cmake_parse_arguments(THIS "" "WORKING_DIRECTORY" "COMMAND;REQUIRES;PROPERTIES" ${parts})
        if(ARG_PROGRAM)
            list(PREPEND THIS_COMMAND ${WINE_DESKTOP} exec ${CONDITIONS_DIR}/${condition}/wine)
        endif()
        if(THIS_WORKING_DIRECTORY)
            file(MAKE_DIRECTORY ${THIS_WORKING_DIRECTORY})
            add_test(NAME ${condition}/${name} COMMAND ${THIS_COMMAND} WORKING_DIRECTORY ${THIS_WORKING_DIRECTORY})
        else()
            add_test(NAME ${condition}/${name} COMMAND ${THIS_COMMAND})
        endif()
        set_tests_properties(${condition}/${name} PROPERTIES FIXTURES_REQUIRED
            "${condition};${condition}-desktop;${THIS_REQUIRES}"
            LABELS ${condition} TIMEOUT ${ARG_TIMEOUT} ${THIS_PROPERTIES})
        if(ARG_DESKTOP)
            set_tests_properties(${condition}/${name} PROPERTIES RESOURCE_LOCK ${condition}-input)
        endif()
    endforeach()
endfunction()

# The proof proven: under the condition on the left, the proof given the values of the one on
# its right fails on exactly these lines, one for each check whose value differs.
prove_condition(wine8 wine10 "Wine major version 8, expected 10")
prove_condition(wine10 wow64 "IsWow64Process FALSE, expected TRUE for arch win64")
prove_condition(wow64 wine10 "IsWow64Process TRUE, expected FALSE for arch win32")
prove_condition(wine10 dpi150 "a DPI-unaware program sees 1280x1024, expected 853x683 at 144 dpi" "DPI 96, expected 144")
prove_condition(wine8 left-monitor "monitors 1280x1024+0+0, expected 1280x1024+0+0,1024x768-1024+0")
prove_condition(dpi150-win64 dpi150 "IsWow64Process TRUE, expected FALSE for arch win32")
prove_condition(left-monitor-win64 left-monitor "IsWow64Process TRUE, expected FALSE for arch win32")
