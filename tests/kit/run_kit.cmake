# Runs the unzipped test kit under Wine once, as a Windows user would, cmd /c mimicor-tests.exe
# in the kit's folder with nothing on its input, and checks what it said.
#   KIT        the kit's folder, unzipped from the kit's zip
#   MAKE       a copy of the kit to run instead, unzipped from ZIP into UNZIP_TO (the run's
#              folder's unzipped, unless given), with changes separated by commas: fresh, as
#              it is; dll:FILE, with FILE as its Mimicor.dll; no-dll, without one; missing:NAME,
#              without the file NAME; text:NAME, NAME a text file, which no Windows starts;
#              program:NAME=FILE, with FILE in place of NAME
#   FROM       the folder it is started from, by the runner's full path; else the kit's folder,
#              by the runner's name
#   ARGS       the runner's arguments, separated by commas
#   TYPED      instead of ARGS, a line of commands.txt as typed, run as cmd /c TYPED; its
#              --junit FILE lies in the folder it is started from
#   SECONDS    how long the run may take, 140 unless given
#   EXIT       the exit code it must end with
#   RESULTS    verdict:name of each test, in order, as its lines must say; then the summary
#              must count them
#   NAMES      instead of EXIT and RESULTS, the name of each test, in order, whatever its verdict:
#              the exit code must be 1 when a line says FAIL and 0 when none does (each test's
#              own test then reads its verdict)
#   CONDITION  the condition it runs under, which its report of the machine must show
#   LIST       the names --list must print, in order, with a * after each that types or clicks
#   JUNIT      its JUnit XML must parse, as xmllint (XMLLINT) reads it, and hold exactly the RESULTS
#   DRIVE      the driver (DRIVER) runs it: watch, and nothing may type, click, or move the cursor or
#              the front; ctrl-c, in a console of its own, with Ctrl+C there while a key is down;
#              front, while a window of the driver's keeps the front; steal, while it takes the
#              front between two tests and keeps it until a click; or kill, killed while a
#              key is down, after which its program must be gone and no key down. Or
#              other-desktop: OTHER_DESKTOP starts it on a desktop of its own
#   THIEF      the thief, started beside it with the arguments THIEF_ARGS (separated by commas)
#   KEYS_UP    after the run no key or button is down, as console_driver (CONSOLE_DRIVER) sees
#   KEEP       with --keep: the work folder of each test that ran, passed or not, is kept, with
#              its output, and none of a test that did not run
#   LINE       a regular expression that a line of its output must match
#   LINES      a file of such regular expressions, one a line, each of which a line must match
#   PROPERTIES name:property=value of tests, each also in the test's JUnit testcase
#   JUNIT_SCHEMA  the schema the JUnit XML must be valid against
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

# A copy of the kit, made as a user would unzip it, as it is, with another DLL or none.
if(MAKE)
    if(NOT UNZIP_TO)
        set(UNZIP_TO ${WORK_DIR}/unzipped)
    endif()
    file(MAKE_DIRECTORY "${UNZIP_TO}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY "${UNZIP_TO}"
        COMMAND_ERROR_IS_FATAL ANY)
    get_filename_component(name ${KIT} NAME)
    set(KIT "${UNZIP_TO}/${name}")
    string(REPLACE "," ";" changes "${MAKE}")
    foreach(change ${changes})
        if(change MATCHES "^dll:(.+)$")
            file(COPY_FILE ${CMAKE_MATCH_1} "${KIT}/Mimicor.dll")
        elseif(change STREQUAL "no-dll")
            file(REMOVE "${KIT}/Mimicor.dll")
        elseif(change MATCHES "^missing:(.+)$")
            file(REMOVE "${KIT}/${CMAKE_MATCH_1}")
        elseif(change MATCHES "^text:(.+)$")
            file(WRITE "${KIT}/${CMAKE_MATCH_1}" "not a program\n")
        elseif(change MATCHES "^program:(.+)=(.+)$")
            file(COPY_FILE ${CMAKE_MATCH_2} "${KIT}/${CMAKE_MATCH_1}")
        elseif(NOT change STREQUAL "fresh")
            message(FATAL_ERROR "MAKE: no such change to the kit: ${change}")
        endif()
    endforeach()
endif()
# The runner, by name in the kit's folder, or by its full Windows path from another folder.
# A program that starts it takes the full path: CreateProcess looks in that program's own folder first.
string(REPLACE "/" "\\" runner_path "Z:${KIT}/mimicor-tests.exe")
set(runner mimicor-tests.exe)
set(start_in "${KIT}")
if(FROM)
    file(MAKE_DIRECTORY "${FROM}")
    set(start_in "${FROM}")
    set(runner "${runner_path}")
endif()

string(REPLACE "," ";" args "${ARGS}")
set(xml ${WORK_DIR}/results.xml)
if(TYPED)
    separate_arguments(args UNIX_COMMAND "${TYPED}")
    list(POP_FRONT args program)
    if(NOT program STREQUAL "mimicor-tests.exe")
        message(FATAL_ERROR "\"${TYPED}\" does not start mimicor-tests.exe")
    endif()
    if(TYPED MATCHES " --junit ([^ ]+)")
        set(JUNIT ON)
        set(xml "${start_in}/${CMAKE_MATCH_1}")
    endif()
elseif(JUNIT)
    # The file through Wine's drive Z:.
    list(APPEND args --junit Z:${xml})
endif()
if(KEEP)
    list(APPEND args --keep Z:${WORK_DIR}/kept)
endif()
if(NOT SECONDS)
    set(SECONDS 140)
endif()
# Ctrl+C reaches every program of the console, and what cmd does with it is its own affair:
# that run starts the runner itself, as a console's window or a double-click does.
set(command cmd /c "${runner}" ${args})
if(DRIVE MATCHES "^(watch|front|steal)$")
    set(command ${DRIVER} ${DRIVE} ${command})
elseif(DRIVE STREQUAL "ctrl-c" OR DRIVE STREQUAL "kill")
    set(command ${DRIVER} ${DRIVE} "${runner_path}" ${args})
elseif(DRIVE STREQUAL "other-desktop")
    set(command ${OTHER_DESKTOP} "${runner_path}" ${args})
endif()
set(script "cd '${start_in}'\n")
if(THIEF)
    string(REPLACE "/" "\\" result "Z:${WORK_DIR}/thief.txt")
    string(REPLACE "," "' '" thief_args "${THIEF_ARGS}")
    string(APPEND script "'${WINE_DESKTOP}' exec '${STATE}' '${THIEF}' '${result}' '${thief_args}' </dev/null "
        ">'${WORK_DIR}/thief.log' 2>&1 &\n")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../run_helpers.cmake)
write_run_script("${script}" ${command})
# Into files, not pipes: a Wine process that the first program starts (its desktop's
# explorer) inherits them and would keep a pipe open until the last test ends.
execute_process(COMMAND sh ${WORK_DIR}/run.sh INPUT_FILE /dev/null OUTPUT_FILE ${WORK_DIR}/output.txt
    ERROR_FILE ${WORK_DIR}/errors.txt RESULT_VARIABLE code TIMEOUT ${SECONDS})
file(READ ${WORK_DIR}/output.txt out)
string(REPLACE "\r\n" "\n" out "${out}")
message("${out}")
# The tests' lines, "verdict:name" in order.
function(result_lines var)
    string(FIND "${out}" "\nThe tests\n" at)
    if(at LESS 0)
        set(${var} "" PARENT_SCOPE)
        return()
    endif()
    string(SUBSTRING "${out}" ${at} -1 tests)
    string(REGEX MATCHALL "\n(ok|FAIL|skip) +[a-z0-9._-]+" lines "${tests}")
    string(REGEX REPLACE "\n(ok|FAIL|skip) +" "\\1:" lines "${lines}")
    set(${var} "${lines}" PARENT_SCOPE)
endfunction()
if(NAMES)
    result_lines(RESULTS)
    string(REGEX REPLACE "(^|;)[a-zA-Z]+:" "\\1" names "${RESULTS}")
    string(REPLACE "," ";" expected "${NAMES}")
    if(NOT "${names}" STREQUAL "${expected}")
        message(FATAL_ERROR "the run's lines name\n  ${names}\nnot every test of the kit, in order:\n  ${expected}")
    endif()
    set(EXIT 0)
    if(RESULTS MATCHES "(^|;)FAIL:")
        set(EXIT 1)
        message("Tests of the kit failed in this run; each one's own test says which, and why.")
    endif()
    string(REPLACE ";" "," RESULTS "${RESULTS}")
endif()
if(NOT "${code}" STREQUAL "${EXIT}")
    message(FATAL_ERROR "exit code ${code}, expected ${EXIT}")
endif()
if(LINE AND NOT out MATCHES "(^|\n)${LINE}(\n|$)")
    message(FATAL_ERROR "no line of the output matches\n  ${LINE}")
endif()
if(LINES)
    file(STRINGS ${LINES} expressions)
    foreach(expression ${expressions})
        if(NOT out MATCHES "(^|\n)${expression}(\n|$)")
            message(FATAL_ERROR "no line of the output matches\n  ${expression}")
        endif()
    endforeach()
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
    result_lines(lines)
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

# --keep kept the work folder of each test that ran.
if(KEEP)
    string(REPLACE "," ";" expected "${RESULTS}")
    foreach(result ${expected})
        string(REGEX REPLACE "^[a-zA-Z]+:" "" name "${result}")
        if(result MATCHES "^skip:" AND EXISTS ${WORK_DIR}/kept/${name})
            message(FATAL_ERROR "--keep made a work folder for ${name}, which did not run")
        elseif(NOT result MATCHES "^skip:" AND NOT EXISTS ${WORK_DIR}/kept/${name}/output.txt)
            message(FATAL_ERROR "--keep did not keep the work folder of ${name} with its output.txt")
        endif()
    endforeach()
endif()

# What the driver saw: no input at all, or no key left down after Ctrl+C.
set(seen "")
if(DRIVE STREQUAL "watch")
    set(seen "driver: 0 injected key and button events, 0 injected mouse moves; the cursor stayed, the front stayed")
elseif(DRIVE STREQUAL "ctrl-c")
    set(seen "driver: Ctrl\\+C sent while key 0x[0-9a-f]+ was down; after the run no key is down")
elseif(DRIVE STREQUAL "front")
    set(seen "driver: the front stayed with the driver's window")
elseif(DRIVE STREQUAL "steal")
    set(seen "driver: the driver's window took the front until a click")
elseif(DRIVE STREQUAL "kill")
    string(CONCAT seen "driver: the runner was killed while its program held Shift down; its program [^ ]+ ended "
        "with it, and no key is down")
endif()
if(seen AND NOT out MATCHES "\n${seen}\n")
    message(FATAL_ERROR "the driver did not see what it must:\n  ${seen}")
endif()
if(KEYS_UP)
    expect_no_key_down(${CONSOLE_DRIVER} "the run")
endif()

# The JUnit XML parses and names each test once, in order, with the element its verdict calls for.
if(JUNIT)
    if(NOT XMLLINT)
        message(FATAL_ERROR "xmllint is missing: scripts/setup test installs it")
    endif()
    execute_process(COMMAND ${XMLLINT} --noout ${xml} RESULT_VARIABLE bad ERROR_VARIABLE why)
    if(bad)
        message(FATAL_ERROR "the JUnit XML does not parse:\n${why}")
    endif()
    if(JUNIT_SCHEMA)
        execute_process(COMMAND ${XMLLINT} --noout --schema ${JUNIT_SCHEMA} ${xml} RESULT_VARIABLE bad
            ERROR_VARIABLE why)
        if(bad)
            message(FATAL_ERROR "the JUnit XML is not valid against ${JUNIT_SCHEMA}:\n${why}")
        endif()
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
    # A test's property, as its testcase holds it.
    string(REPLACE "," ";" expected "${PROPERTIES}")
    foreach(property ${expected})
        string(REGEX MATCH "^([^:]+):([^=]+)=(.*)$" matched "${property}")
        set(test ${CMAKE_MATCH_1})
        set(key ${CMAKE_MATCH_2})
        set(wanted "${CMAKE_MATCH_3}")
        xpath("string(//testcase[@name='${test}']/properties/property[@name='${key}']/@value)" value)
        if(NOT value STREQUAL wanted)
            message(FATAL_ERROR "the JUnit XML's ${test} has the property ${key}=\"${value}\", expected \"${wanted}\"")
        endif()
    endforeach()
    xpath("concat(//testsuite/@tests, ' ', //testsuite/@failures, ' ', //testsuite/@skipped)" totals)
    list(LENGTH names tests)
    if(NOT totals STREQUAL "${tests} ${failed} ${skipped}")
        message(FATAL_ERROR "the JUnit XML counts ${totals} tests, failures and skips, not ${tests} ${failed} ${skipped}")
    endif()
endif()
