# The Windows workflow's job summary for one runner, in Markdown: the kit's counts and every
# test that is not ok, with its reason, from the kit's JUnit XML; the end of the kit's output
# when it wrote none (it could not run, or was stopped); the checker's last lines; then the last
# lines of each step that MORE names, in its order. A job that ran no kit gives no TESTS and
# CHECK, and its summary is its steps'.
#   cmake -D RUNNER=LABEL [-D TESTS=OUTCOME -D CHECK=OUTCOME] -D KIT=DIR -D SUMMARY=FILE
#         [-D "MORE=TITLE|OUTCOME|FILE;..."] -P kit-summary.cmake
# MORE: a step's title, its outcome, and the file of its output, in KIT.
# KIT is the folder the kit ran in, with results.xml, tests.txt and check.txt as the workflow
# leaves them; the summary is appended to SUMMARY. CMake runs it, as it is on the hosted runners.
cmake_minimum_required(VERSION 3.25)

# How many lines of a program's output the summary shows when nothing better is there.
set(TAIL_LINES 4)

# The text of an attribute value of the kit's XML, as Markdown: its &lt;, &gt; and &amp; are
# Markdown's too, so only the other entities are undone, and the value stays on one line.
function(markdown_text var xml)
    string(REPLACE "&quot;" "\"" text "${xml}")
    string(REPLACE "&apos;" "'" text "${text}")
    string(REPLACE "&#13;" "" text "${text}")
    string(REPLACE "\n" " " text "${text}")
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

# VAR gets the last TAIL_LINES lines of FILE in a code block, or a line that says there is none.
function(file_tail var file)
    if(NOT EXISTS ${file})
        get_filename_component(name ${file} NAME)
        set(${var} "(no ${name})\n" PARENT_SCOPE)
        return()
    endif()
    file(STRINGS ${file} lines)
    list(LENGTH lines count)
    set(first 0)
    if(count GREATER TAIL_LINES)
        math(EXPR first "${count} - ${TAIL_LINES}")
    endif()
    list(SUBLIST lines ${first} -1 lines)
    list(JOIN lines "\n" text)
    set(${var} "```\n${text}\n```\n" PARENT_SCOPE)
endfunction()

# VAR gets the value of the attribute NAME of the XML's testsuite element, "" where it has none.
function(suite_count var xml name)
    string(REGEX MATCH "<testsuite [^>]* ${name}=\"([0-9]+)\"" found "${xml}")
    set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# VAR gets the counts of the kit's XML, and a list line for each test that failed or was skipped.
function(kit_results var xml)
    suite_count(tests "${xml}" tests)
    suite_count(failed "${xml}" failures)
    suite_count(skipped "${xml}" skipped)
    if(tests STREQUAL "" OR failed STREQUAL "" OR skipped STREQUAL "")
        set(${var} "results.xml holds no counts of a run\n" PARENT_SCOPE)
        return()
    endif()
    math(EXPR passed "${tests} - ${failed} - ${skipped}")
    set(text "${passed} passed, ${failed} failed, ${skipped} skipped\n")
    # Each testcase element that is not ok has a failure or skipped element first.
    set(pattern "<testcase name=\"([^\"]*)\"[^>]*>[ \r\n]*<(failure|skipped) message=\"([^\"]*)\"")
    set(rest "${xml}")
    set(rows "")
    while(rest MATCHES "${pattern}")
        set(element "${CMAKE_MATCH_0}")
        markdown_text(name "${CMAKE_MATCH_1}")
        markdown_text(reason "${CMAKE_MATCH_3}")
        set(verdict skip)
        if(CMAKE_MATCH_2 STREQUAL "failure")
            set(verdict FAIL)
        endif()
        string(APPEND rows "- ${verdict} `${name}`: ${reason}\n")
        string(FIND "${rest}" "${element}" at)
        string(LENGTH "${element}" length)
        math(EXPR at "${at} + ${length}")
        string(SUBSTRING "${rest}" ${at} -1 rest)
    endwhile()
    if(rows)
        string(APPEND text "\n${rows}")
    endif()
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

foreach(name RUNNER KIT SUMMARY)
    if(NOT DEFINED ${name})
        message(FATAL_ERROR "usage: cmake -D RUNNER=LABEL [-D TESTS=OUTCOME -D CHECK=OUTCOME] -D KIT=DIR -D SUMMARY=FILE [-D MORE=...] -P kit-summary.cmake")
    endif()
endforeach()

set(summary "### ${RUNNER}\n\n")
# The kit's part, for a job that ran the kit.
if(DEFINED TESTS)
    string(APPEND summary "The kit's tests, ${TESTS}: ")
    if(EXISTS ${KIT}/results.xml)
        file(READ ${KIT}/results.xml xml)
        kit_results(results "${xml}")
        string(APPEND summary "${results}")
    else()
        file_tail(tail ${KIT}/tests.txt)
        string(APPEND summary "no results.xml; the end of its output:\n\n${tail}")
    endif()
    file_tail(tail ${KIT}/check.txt)
    string(APPEND summary "\nmimicor-check --live, ${CHECK}:\n\n${tail}\n")
endif()
foreach(step ${MORE})
    string(REPLACE "|" ";" fields "${step}")
    list(LENGTH fields count)
    if(NOT count EQUAL 3)
        message(FATAL_ERROR "MORE: \"${step}\" is not TITLE|OUTCOME|FILE")
    endif()
    list(GET fields 0 title)
    list(GET fields 1 outcome)
    list(GET fields 2 file)
    file_tail(tail ${KIT}/${file})
    string(APPEND summary "${title}, ${outcome}:\n\n${tail}\n")
endforeach()
file(APPEND ${SUMMARY} "${summary}")
