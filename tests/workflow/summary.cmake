# The Windows jobs' summary, scripts/kit-summary.cmake, on kit folders as the workflow leaves
# them: each case's summary must be exactly the one expected, appended to what was there.
#   cmake -D SOURCE_DIR=... -D WORK_DIR=... -P summary.cmake
cmake_minimum_required(VERSION 3.25)
set(SCRIPT ${SOURCE_DIR}/scripts/kit-summary.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
set(WRONG "")

# summary_case(NAME [XML text] [TESTS text] [CHECK text] [MORE steps] [MORE_TXT text] EXPECT text):
# the kit's folder with results.xml, tests.txt, check.txt and more.txt holding the texts given (a
# file not given is absent) gives the summary EXPECT, for a kit whose tests failed and whose
# checker passed; MORE is the script's MORE. NO_KIT: a job that ran no kit, the bindings'.
function(summary_case name)
    cmake_parse_arguments(PARSE_ARGV 1 case "NO_KIT" "XML;TESTS;CHECK;MORE;MORE_TXT;EXPECT" "")
    string(MAKE_C_IDENTIFIER "${name}" folder)
    set(kit ${WORK_DIR}/${folder})
    file(MAKE_DIRECTORY ${kit})
    foreach(file XML:results.xml TESTS:tests.txt CHECK:check.txt MORE_TXT:more.txt)
        string(REGEX REPLACE ":.*" "" key ${file})
        string(REGEX REPLACE ".*:" "" file ${file})
        if(DEFINED case_${key})
            file(WRITE ${kit}/${file} "${case_${key}}")
        endif()
    endforeach()
    # The summary file of a step already holds what earlier steps wrote.
    set(earlier "An earlier step's line.\n")
    file(WRITE ${kit}/summary.md "${earlier}")
    set(outcomes -D TESTS=failure -D CHECK=success)
    if(case_NO_KIT)
        set(outcomes)
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -D RUNNER=windows-2025 ${outcomes}
        "-D MORE=${case_MORE}" -D KIT=${kit} -D SUMMARY=${kit}/summary.md -P ${SCRIPT} RESULT_VARIABLE failed ERROR_VARIABLE error)
    file(READ ${kit}/summary.md summary)
    if(failed)
        string(APPEND WRONG "${name}: the script failed: ${error}\n")
    elseif(NOT summary STREQUAL "${earlier}${case_EXPECT}")
        string(APPEND WRONG "${name}: the summary is\n${summary}\nand should be\n${earlier}${case_EXPECT}\n")
    else()
        message("as expected: ${name}")
    endif()
    set(WRONG "${WRONG}" PARENT_SCOPE)
endfunction()

set(CHECK_TXT "mimicor-check 1.0.0: Mimicor.dll\nok  load\nok  calling\nok  live-keys\nok  live-mouse\n20 passed, 0 failed, 0 skipped\n")
set(CHECK_END "mimicor-check --live, success:

```
ok  calling
ok  live-keys
ok  live-mouse
20 passed, 0 failed, 0 skipped
```

")

# Written as the kit writes it: one testcase a line, its failure or skipped element next.
set(XML [[<?xml version="1.0" encoding="UTF-8"?>
<testsuites name="mimicor-tests" tests="5" failures="1" errors="0" skipped="2" time="9.250">
  <testsuite name="mimicor-tests" tests="5" failures="1" errors="0" skipped="2" time="9.250">
    <properties>
      <property name="windows" value="10.0.26100"/>
    </properties>
    <testcase name="wine.keys_test" classname="mimicor-tests" time="2.000">
      <system-out>ok
</system-out>
    </testcase>
    <testcase name="wine.mouse_test" classname="mimicor-tests" time="3.000">
      <failure message="exit code 1, not 0: &quot;left&quot; &lt;up&gt; &amp; 3;4&#13;">expected a click
got none</failure>
      <system-out>expected a click
got none</system-out>
    </testcase>
    <testcase name="wine.text_test" classname="mimicor-tests" time="0.250">
      <skipped message="no interactive desktop: session 0"/>
    </testcase>
    <testcase name="wine.cursor_test" classname="mimicor-tests" time="4.000">
    </testcase>
    <testcase name="wine.pointers_test" classname="mimicor-tests" time="0.000">
      <skipped message="the front was refused"/>
    </testcase>
  </testsuite>
</testsuites>
]])
summary_case("a failed and two skipped tests, each with its reason" XML "${XML}" CHECK "${CHECK_TXT}" EXPECT "### windows-2025

The kit's tests, failure: 2 passed, 1 failed, 2 skipped

- FAIL `wine.mouse_test`: exit code 1, not 0: \"left\" &lt;up&gt; &amp; 3;4
- skip `wine.text_test`: no interactive desktop: session 0
- skip `wine.pointers_test`: the front was refused

${CHECK_END}")

set(XML [[<?xml version="1.0" encoding="UTF-8"?>
<testsuites name="mimicor-tests" tests="2" failures="0" errors="0" skipped="0" time="5.000">
  <testsuite name="mimicor-tests" tests="2" failures="0" errors="0" skipped="0" time="5.000">
    <testcase name="wine.keys_test" classname="mimicor-tests" time="2.000">
    </testcase>
    <testcase name="wine.mouse_test" classname="mimicor-tests" time="3.000">
    </testcase>
  </testsuite>
</testsuites>
]])
summary_case("every test passed" XML "${XML}" CHECK "${CHECK_TXT}" EXPECT "### windows-2025

The kit's tests, failure: 2 passed, 0 failed, 0 skipped

${CHECK_END}")

summary_case("two more steps, one of which left no output" XML "${XML}" CHECK "${CHECK_TXT}"
    MORE "64-bit mimicor-check --live|failure|more.txt;Go tests, 386|skipped|go-386.txt"
    MORE_TXT "line 1\nline 2\nline 3\nline 4\nFAIL live-keys\n"
    EXPECT "### windows-2025

The kit's tests, failure: 2 passed, 0 failed, 0 skipped

${CHECK_END}64-bit mimicor-check --live, failure:

```
line 2
line 3
line 4
FAIL live-keys
```

Go tests, 386, skipped:

(no go-386.txt)

")

summary_case("a job that ran no kit: its steps alone" NO_KIT
    MORE "Node tests, 32-bit Node|success|more.txt;Go tests, amd64|cancelled|go-amd64.txt"
    MORE_TXT "# pass 41\n# fail 0\n"
    EXPECT "### windows-2025

Node tests, 32-bit Node, success:

```
# pass 41
# fail 0
```

Go tests, amd64, cancelled:

(no go-amd64.txt)

")

summary_case("the kit stopped before it wrote results.xml, and the checker left no output"
    TESTS "mimicor-tests 1.0.0\nWindows 10.0.20348\nok   wine.keys_test  2.1 s\nok   wine.mouse_test  3.0 s\nrunning wine.text_test\nwaiting for the front\n"
    EXPECT "### windows-2025

The kit's tests, failure: no results.xml; the end of its output:

```
ok   wine.keys_test  2.1 s
ok   wine.mouse_test  3.0 s
running wine.text_test
waiting for the front
```

mimicor-check --live, success:

(no check.txt)

")

summary_case("the kit left nothing" EXPECT "### windows-2025

The kit's tests, failure: no results.xml; the end of its output:

(no tests.txt)

mimicor-check --live, success:

(no check.txt)

")

summary_case("results.xml cut off before its counts" XML "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"mimicor-tests\" tests=\"4\""
    CHECK "${CHECK_TXT}" EXPECT "### windows-2025

The kit's tests, failure: results.xml holds no counts of a run

${CHECK_END}")

if(WRONG)
    message(FATAL_ERROR "summaries that are not as expected:\n${WRONG}")
endif()
