# Runs the unzipped test kit under Wine once, as a Windows user would, cmd /c mimicor-tests.exe
# in the kit's folder with nothing on its input, and checks what it said.
#   KIT        the kit's folder, unzipped from the kit's zip
#   MAKE       a copy of the kit to run instead, unzipped from ZIP into the run's folder:
#              dll:FILE with FILE as its Mimicor.dll, or no-dll without one
#   ARGS       the runner's arguments, separated by commas
#   EXIT       the exit code it must end with
#   RESULTS    verdict:name of each test, in order, as its lines must say; then the summary
#              must count them
#   CONDITION  the condition it runs under, which its report of the machine must show
#   LIST       the names --list must print, in order, with a * after each that types or clicks
#   JUNIT      its JUnit XML must parse, as xmllint (XMLLINT) reads it, and hold exactly the RESULTS
#   DRIVE      the driver (DRIVER) runs it: watch, and nothing may type, click, or move the cursor or
#              the front; ctrl-c, in a console of its own, with Ctrl+C there while a key is down; or
#              front, while a window of the driver's keeps the front
#   KEYS_UP    after the run no key or button is down, as console_test (CONSOLE_TEST) sees
#   LINE       a regular expression that a line of its output must match
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# A copy of the kit, made as a user would unzip it, with another DLL or none.
if(MAKE)
    file(MAKE_DIRECTORY ${WORK_DIR}/unzipped)
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${WORK_DIR}/unzipped
        COMMAND_ERROR_IS_FATAL ANY)
    get_filename_component(name ${KIT} NAME)
    set(KIT ${WORK_DIR}/unzipped/${name})
    file(REMOVE ${KIT}/Mimicor.dll)
    if(MAKE MATCHES "^dll:(.+)$")
        file(COPY_FILE ${CMAKE_MATCH_1} ${KIT}/Mimicor.dll)
    endif()
endif()

string(REPLACE "," ";" args "${ARGS}")
if(JUNIT)
    # The file through Wine's drive Z:.
    list(APPEND args --junit Z:${WORK_DIR}/results.xml)
endif()
# Ctrl+C reaches every program of the console, and what cmd does with it is its own affair:
# that run starts the runner itself, as a console's window or a double-click does.
set(command cmd /c mimicor-tests.exe ${args})
if(DRIVE STREQUAL "watch" OR DRIVE STREQUAL "front")
    set(command ${DRIVER} ${DRIVE} ${command})
elseif(DRIVE STREQUAL "ctrl-c")
    set(command ${DRIVER} ctrl-c mimicor-tests.exe ${args})
endif()
set(quoted)
foreach(arg ${WINE_DESKTOP} exec ${STATE} ${command})
    string(APPEND quoted " '${arg}'")
endforeach()
file(WRITE ${WORK_DIR}/run.sh "cd '${KIT}'\nexec${quoted} </dev/null\n")
# Into files, not pipes: a Wine process that the first program starts (its desktop's
# explorer) inherits them and would keep a pipe open until the last test ends.
execute_process(COMMAND sh ${WORK_DIR}/run.sh OUTPUT_FILE ${WORK_DIR}/output.txt ERROR_FILE ${WORK_DIR}/errors.txt
    RESULT_VARIABLE code TIMEOUT 140)
file(READ ${WORK_DIR}/output.txt out)
string(REPLACE "\r\n" "\n" out "${out}")
message("${out}")
if(NOT "${code}" STREQUAL "${EXIT}")
    message(FATAL_ERROR "exit code ${code}, expected ${EXIT}")
endif()
if(LINE AND NOT out MATCHES "(^|\n)${LINE}(\n|$)")
    message(FATAL_ERROR "no line of the output matches\n  ${LINE}")
endif()

# --list: the names, and which of them type and click.
if(LIST)
    string(REPLACE "," "\n" expected "${LIST}")
    string(REPLACE "*" "  (types and clicks)" expected "${expected}")
    if(NOT out STREQUAL "${expected}\n")
        message(FATAL_ERROR "--list printed\n${out}\nexpected\n${expected}")
    endif()
endif()

# The machine as the condition made it: Wine's version, WOW64, the scaling and the monitors,
# in the words of mimicor-check's environment checks.
if(CONDITION)
    execute_process(COMMAND ${WINE_DESKTOP} fields ${CONDITION} OUTPUT_VARIABLE line
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[a-z]+=[^ ]*" fields "${line}")
    foreach(field ${fields})
        string(REGEX MATCH "^([a-z]+)=(.*)$" matched "${field}")
        set(condition_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    endforeach()
    set(architecture "32-bit Windows")
    if(condition_arch STREQUAL "win64")
        set(architecture "WOW64")
    endif()
    math(EXPR scale "(${condition_dpi} * 100 + 48) / 96")
    set(scaling "every monitor is at 100%")
    if(NOT scale EQUAL 100)
        set(scaling "scaled to ${scale}% on monitor 1")
    endif()
    string(REPLACE "," ";" heads "${condition_monitors}")
    list(LENGTH heads count)
    set(places "")
    set(number 0)
    foreach(head ${heads})
        string(REGEX MATCH "^([0-9]+)x([0-9]+)([+-][0-9]+)([+-][0-9]+)$" matched "${head}")
        math(EXPR number "${number} + 1")
        math(EXPR left "${CMAKE_MATCH_3}")
        math(EXPR top "${CMAKE_MATCH_4}")
        math(EXPR right "${left} + ${CMAKE_MATCH_1}")
        math(EXPR bottom "${top} + ${CMAKE_MATCH_2}")
        string(APPEND places ", ${number} at \\(${left}, ${top}\\) to \\(${right}, ${bottom}\\)")
        if(number EQUAL 1)
            string(APPEND places " primary")
        endif()
    endforeach()
    string(REGEX REPLACE "^, " ": " places "${places}")
    set(plural "s")
    if(count EQUAL 1)
        set(plural "")
    endif()
    foreach(expected "wine +Wine ${condition_wine}\\." "architecture +${architecture}" "dpi +.*${scaling}"
            "monitors +${count} monitor${plural}${places};")
        if(NOT out MATCHES "\nok +${expected}")
            message(FATAL_ERROR "the report of the machine does not show the condition ${CONDITION}: no line matches\n"
                "  ok  ${expected}")
        endif()
    endforeach()
endif()

# One line a test, in order, and the summary that counts them.
if(RESULTS)
    string(FIND "${out}" "\nThe tests\n" at)
    string(SUBSTRING "${out}" ${at} -1 tests)
    string(REGEX MATCHALL "\n(ok|FAIL|skip) +[a-z0-9._-]+" lines "${tests}")
    string(REGEX REPLACE "\n(ok|FAIL|skip) +" "\\1:" lines "${lines}")
    string(REPLACE "," ";" expected "${RESULTS}")
    if(NOT "${lines}" STREQUAL "${expected}")
        message(FATAL_ERROR "the tests' lines say\n  ${lines}\nexpected\n  ${expected}")
    endif()
    list(FILTER expected INCLUDE REGEX "^ok:")
    list(LENGTH expected passed)
    string(REPLACE "," ";" expected "${RESULTS}")
    list(FILTER expected INCLUDE REGEX "^FAIL:")
    list(LENGTH expected failed)
    string(REPLACE "," ";" expected "${RESULTS}")
    list(FILTER expected INCLUDE REGEX "^skip:")
    list(LENGTH expected skipped)
    if(NOT out MATCHES "\n${passed} passed, ${failed} failed, ${skipped} skipped\n")
        message(FATAL_ERROR "no summary \"${passed} passed, ${failed} failed, ${skipped} skipped\"")
    endif()
endif()

# What the driver saw: no input at all, or no key left down after Ctrl+C.
set(seen "")
if(DRIVE STREQUAL "watch")
    set(seen "driver: 0 injected key and button events, 0 injected mouse moves; the cursor stayed, the front stayed")
elseif(DRIVE STREQUAL "ctrl-c")
    set(seen "driver: Ctrl\\+C sent while key 0x[0-9a-f]+ was down; after the run no key is down")
elseif(DRIVE STREQUAL "front")
    set(seen "driver: the front stayed with the driver's window")
endif()
if(seen AND NOT out MATCHES "\n${seen}\n")
    message(FATAL_ERROR "the driver did not see what it must:\n  ${seen}")
endif()
if(KEYS_UP)
    execute_process(COMMAND ${WINE_DESKTOP} exec ${STATE} ${CONSOLE_TEST} keys-up
        OUTPUT_VARIABLE keys ERROR_VARIABLE keys RESULT_VARIABLE keys_code TIMEOUT 60)
    if(NOT keys_code EQUAL 0)
        message(FATAL_ERROR "after the run: ${keys}")
    endif()
endif()

# The JUnit XML parses and names each test once, in order, with the element its verdict calls for.
if(JUNIT)
    if(NOT XMLLINT)
        message(FATAL_ERROR "xmllint is missing: scripts/setup test installs it")
    endif()
    set(xml ${WORK_DIR}/results.xml)
    execute_process(COMMAND ${XMLLINT} --noout ${xml} RESULT_VARIABLE bad ERROR_VARIABLE why)
    if(bad)
        message(FATAL_ERROR "the JUnit XML does not parse:\n${why}")
    endif()
    # An XPath expression's value in the XML.
    function(xpath expression out)
        execute_process(COMMAND ${XMLLINT} --xpath "${expression}" ${xml} OUTPUT_VARIABLE value ERROR_QUIET)
        string(STRIP "${value}" value)
        set(${out} "${value}" PARENT_SCOPE)
    endfunction()
    string(REPLACE "," ";" expected "${RESULTS}")
    set(names)
    foreach(result ${expected})
        string(REGEX REPLACE "^[a-zA-Z]+:" "" name "${result}")
        list(APPEND names ${name})
        xpath("count(//testcase[@name='${name}']/failure)" failures)
        xpath("count(//testcase[@name='${name}']/skipped)" skips)
        set(wanted "0 0")
        if(result MATCHES "^FAIL:")
            set(wanted "1 0")
        elseif(result MATCHES "^skip:")
            set(wanted "0 1")
        endif()
        if(NOT "${failures} ${skips}" STREQUAL wanted)
            message(FATAL_ERROR "the JUnit XML's ${name} has ${failures} failure and ${skips} skipped elements")
        endif()
    endforeach()
    xpath("//testsuite/testcase/@name" listed)
    string(REGEX MATCHALL "name=\"[^\"]*\"" listed "${listed}")
    string(REGEX REPLACE "name=\"([^\"]*)\"" "\\1" listed "${listed}")
    if(NOT "${listed}" STREQUAL "${names}")
        message(FATAL_ERROR "the JUnit XML names\n  ${listed}\nexpected\n  ${names}")
    endif()
    xpath("concat(//testsuite/@tests, ' ', //testsuite/@failures, ' ', //testsuite/@skipped)" totals)
    list(LENGTH names tests)
    if(NOT totals STREQUAL "${tests} ${failed} ${skipped}")
        message(FATAL_ERROR "the JUnit XML counts ${totals} tests, failures and skips, not ${tests} ${failed} ${skipped}")
    endif()
endif()
