# The checks' names against mimicor-check --list-checks, the one source of them: the
# troubleshooting guide's table of checks names each section's checks in order, and check_test's rows
# (ROWS, written by CMakeLists.txt) expect only checks that exist, and skip the live ones
# as the checker does.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/check_list.cmake)
include(${SOURCE_DIR}/cmake/ReadmeBlock.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
check_list(listed)
set(every)
foreach(section ${listed_sections})
    list(APPEND every ${listed_${section}})
    message("${section}: ${listed_${section}}")
endforeach()

# The troubleshooting guide's table of checks: a row a section, in the list's order,
# whose second column names the section's checks in backquotes, in order.
readme_table(${SOURCE_DIR}/release/guides/troubleshooting.md checks-table text)
string(REGEX MATCHALL "\n\\| [^|\n]+ \\| [^|\n]*`[^|\n]+ \\|" rows "${text}")
set(readme_sections)
foreach(row ${rows})
    string(REGEX MATCH "^\n\\| ([^|]+) \\| ([^|]+) \\|$" matched "${row}")
    set(title "${CMAKE_MATCH_1}")
    string(REGEX MATCHALL "`[a-z0-9-]+`" names "${CMAKE_MATCH_2}")
    string(REPLACE "`" "" names "${names}")
    list(LENGTH readme_sections index)
    list(APPEND readme_sections "${title}")
    list(LENGTH listed_sections count)
    if(index LESS count)
        list(GET listed_sections ${index} section)
        if(NOT "${names}" STREQUAL "${listed_${section}}")
            message(FATAL_ERROR "the troubleshooting guide's row \"${title}\" names\n  ${names}\n"
                "mimicor-check --list-checks names the ${section} checks\n  ${listed_${section}}")
        endif()
    endif()
endforeach()
list(LENGTH readme_sections count)
list(LENGTH listed_sections expected)
if(NOT count EQUAL expected)
    message(FATAL_ERROR "the troubleshooting guide's table of checks has the rows ${readme_sections}, "
        "mimicor-check --list-checks the sections ${listed_sections}")
endif()
message("the troubleshooting guide's table of checks names those of mimicor-check --list-checks")

# check_test's rows. A check is skipped or warns only under its own name, so every name a row
# expects to be skipped or to warn is a listed check. Live checks are reported only with --live,
# and a row names none of them as skipped: it says LIVE_SKIPPED or LIVE_STOPS_AT, which take
# the names from the checker's list, so a new live check needs no row changed.
string(REPLACE ";" "|" live_names "${listed_live}")
include(${ROWS})
foreach(row ${CHECK_ROWS})
    foreach(name ${${row}_SKIPS} ${${row}_WARNS})
        if(NOT name IN_LIST every)
            message(FATAL_ERROR "check_test(${row}) expects ${name}, which mimicor-check --list-checks does not name")
        endif()
    endforeach()
    set(live_skips ${${row}_SKIPS})
    list(FILTER live_skips INCLUDE REGEX "^(${live_names})$")
    if(live_skips)
        message(FATAL_ERROR "check_test(${row}) names the live checks ${live_skips} as skipped: "
            "LIVE_SKIPPED or LIVE_STOPS_AT says which, from mimicor-check --list-checks")
    endif()
    set(stops_at ${${row}_LIVE_STOPS_AT})
    if(stops_at AND NOT stops_at IN_LIST listed_live)
        message(FATAL_ERROR "check_test(${row}) stops at ${stops_at}, which mimicor-check --list-checks does not name")
    endif()
endforeach()
message("check_test's rows expect the checks of mimicor-check --list-checks")
