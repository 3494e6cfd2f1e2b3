# check_list(VAR): runs mimicor-check --list-checks under the condition's Wine (WINE_DESKTOP,
# STATE, CHECKER, WORK_DIR) and sets VAR_sections to its sections in order, and VAR_SECTION
# to the names of each section's checks in order ("file sha256" lines give VAR_file).
function(check_list var)
    # Into a file, not a pipe: a Wine process that the program starts could keep a pipe open.
    execute_process(COMMAND ${WINE_DESKTOP} exec ${STATE} ${CHECKER} --list-checks
        OUTPUT_FILE ${WORK_DIR}/list-checks.txt ERROR_FILE ${WORK_DIR}/list-checks-errors.txt
        RESULT_VARIABLE code TIMEOUT 60)
    file(STRINGS ${WORK_DIR}/list-checks.txt lines)
    if(NOT code EQUAL 0 OR NOT lines)
        message(FATAL_ERROR "mimicor-check --list-checks exited with ${code} and printed: ${lines}")
    endif()
    set(sections)
    set(last)
    foreach(line ${lines})
        if(NOT line MATCHES "^([a-z]+) ([a-z0-9-]+)$")
            message(FATAL_ERROR "mimicor-check --list-checks printed \"${line}\", not a section and a name")
        endif()
        if(NOT "${CMAKE_MATCH_1}" STREQUAL "${last}")
            if(CMAKE_MATCH_1 IN_LIST sections)
                message(FATAL_ERROR "mimicor-check --list-checks lists the ${CMAKE_MATCH_1} section twice")
            endif()
            set(last ${CMAKE_MATCH_1})
            list(APPEND sections ${last})
            set(names_${last})
        endif()
        list(APPEND names_${last} ${CMAKE_MATCH_2})
    endforeach()
    set(${var}_sections ${sections} PARENT_SCOPE)
    foreach(section ${sections})
        set(${var}_${section} ${names_${section}} PARENT_SCOPE)
    endforeach()
endfunction()
