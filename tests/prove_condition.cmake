# Runs the proof of a condition (PROOF, tests/wine/condition_test.cpp) under the condition that
# scripts/wine-desktop started in STATE, with the values of CONDITION's line of conditions.txt.
# Passes when the checks that fail are exactly the lines of FAILURES ("|" between them), in any
# order, and the exit code says whether any failed: none under the condition's own values, one
# for each value that differs under another condition's.
#   cmake -D WINE_DESKTOP=... -D STATE=... -D PROOF=... -D CONDITION=... -D FAILURES=... -P prove_condition.cmake
execute_process(COMMAND ${WINE_DESKTOP} fields ${CONDITION} RESULT_VARIABLE failed OUTPUT_VARIABLE fields
    OUTPUT_STRIP_TRAILING_WHITESPACE)
if(failed)
    message(FATAL_ERROR "scripts/wine-desktop fields ${CONDITION}: ${fields}")
endif()
separate_arguments(fields)
# Into a file, not a pipe: a Wine process that the proof starts (the prefix's explorer, when
# the Wine server had gone quiet and starts again) inherits it and would keep a pipe open
# until the condition stops.
get_filename_component(folder ${STATE} DIRECTORY)
set(output ${folder}/proof-against-${CONDITION}.txt)
execute_process(COMMAND ${WINE_DESKTOP} exec ${STATE} ${PROOF} ${fields} RESULT_VARIABLE code OUTPUT_FILE ${output}
    ERROR_FILE ${output})
file(READ ${output} out)
string(REPLACE "\r" "" out "${out}")
message("${out}")

# The failed checks as the proof names them, without the file and line they stand at.
string(REGEX MATCHALL "FAILED: [^\n]*" lines "${out}")
set(seen)
foreach(line ${lines})
    string(REGEX REPLACE "^FAILED: [^ ]*:[0-9]+: " "" line "${line}")
    list(APPEND seen "${line}")
endforeach()
string(REPLACE "|" ";" expected "${FAILURES}")
list(SORT seen)
list(SORT expected)
if(NOT "${seen}" STREQUAL "${expected}")
    string(REPLACE ";" "\n  " seen "${seen}")
    string(REPLACE ";" "\n  " expected "${expected}")
    message(FATAL_ERROR "the proof with ${CONDITION}'s values failed on:\n  ${seen}\nexpected:\n  ${expected}")
endif()
list(LENGTH expected count)
if(count EQUAL 0 AND code EQUAL 0)
    message("the proof with ${CONDITION}'s values passed every check")
    return()
elseif(count EQUAL 0)
    message(FATAL_ERROR "the proof with ${CONDITION}'s values failed no check but exited with ${code}")
elseif(code EQUAL 0)
    message(FATAL_ERROR "the proof with ${CONDITION}'s values failed ${count} checks but exited with 0")
endif()
message("the proof with ${CONDITION}'s values failed on exactly the ${count} expected checks")
