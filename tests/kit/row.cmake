# One row of the kit's full run, read from its JUnit XML: its verdict, time and output.
#   cmake -D XML=results.xml -D ROW=NAME [-D X64=ON -D ARCH=win32|win64] -P row.cmake
# passes when the row is ok, or for a 64-bit row under win32, when it is the skip that says why.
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

# The reason the runner gives for a 64-bit row on 32-bit Windows (mimicor-tests/test_run.cpp).
set(KIT_X64_ON_WIN32 "not run: a 64-bit DLL does not load on 32-bit Windows")

# Passes when ROW of the full run's XML is the skip a 64-bit row is on 32-bit Windows, and
# names it as not run, as scripts/test lists a test that cannot run here.
function(kit_row_x64_skipped xml row)
    set(test "//testcase[@name='${row}']")
    kit_xpath(${xml} "count(${test})" found)
    kit_xpath(${xml} "string(${test}/skipped/@message)" reason)
    if(NOT found EQUAL 1 OR NOT reason STREQUAL KIT_X64_ON_WIN32)
        kit_xpath(${xml} "string(${test}/*[self::failure or self::skipped]/@message)" got)
        message(FATAL_ERROR "${row} under a condition of 32-bit Windows: found ${found} times, \"${got}\", "
            "expected one skip \"${KIT_X64_ON_WIN32}\"")
    endif()
    message("${row} ${KIT_X64_ON_WIN32}")
endfunction()

# X64 (a 64-bit row) and ARCH (the condition's, win32 or win64) say which of the two it must be.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND ROW)
    if(X64 AND ARCH STREQUAL "win32")
        kit_row_x64_skipped(${XML} ${ROW})
    else()
        kit_row_output(${XML} ${ROW} output)
        message("${output}")
    endif()
endif()
