# One row of the kit's full run, read from its JUnit XML: its verdict, time and output.
#   cmake -D XML=results.xml -D ROW=NAME -P row.cmake   passes when the row is ok
# run_check.cmake includes it for kit_row_output().
cmake_minimum_required(VERSION 3.25)

# VAR gets the value of an XPath expression in the XML file.
function(kit_xpath xml expression var)
    find_program(XMLLINT xmllint)
    if(NOT XMLLINT)
        message(FATAL_ERROR "xmllint is missing: scripts/setup test installs it")
    endif()
    execute_process(COMMAND ${XMLLINT} --xpath "${expression}" ${xml} OUTPUT_VARIABLE value ERROR_QUIET)
    # xmllint ends the value with a line end of its own.
    string(REGEX REPLACE "\n$" "" value "${value}")
    set(${var} "${value}" PARENT_SCOPE)
endfunction()

# VAR gets the output of ROW in the full run's XML, after its verdict and time are printed;
# fails with the row's reason and last lines when it is not ok.
function(kit_row_output xml row var)
    if(NOT EXISTS ${xml})
        message(FATAL_ERROR "${xml} is missing: the kit's full run wrote no results")
    endif()
    set(test "//testcase[@name='${row}']")
    kit_xpath(${xml} "count(${test})" found)
    if(NOT found EQUAL 1)
        message(FATAL_ERROR "the full run's results name ${row} ${found} times, not once")
    endif()
    kit_xpath(${xml} "string(${test}/@time)" seconds)
    kit_xpath(${xml} "string(${test}/system-out)" output)
    kit_xpath(${xml} "count(${test}/failure)" failed)
    kit_xpath(${xml} "count(${test}/skipped)" skipped)
    kit_xpath(${xml} "string(${test}/*[self::failure or self::skipped]/@message)" reason)
    if(failed)
        kit_xpath(${xml} "string(${test}/failure)" last)
        message(FATAL_ERROR "FAIL ${row} in the kit's full run, ${seconds} s: ${reason}\n${last}")
    elseif(skipped)
        message(FATAL_ERROR "skip ${row} in the kit's full run: ${reason}")
    endif()
    message("ok ${row} in the kit's full run, ${seconds} s")
    set(${var} "${output}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND ROW)
    kit_row_output(${XML} ${ROW} output)
    message("${output}")
endif()
