# Runs the PE fuzzer for SECONDS from fresh seeds: the DLL and the crafted files of crafted_version.h.
# A crash, a leak, or an input slower than TIMEOUT seconds fails the run, and libFuzzer leaves that
# input in WORK_DIR/artifacts, where this names it.
#   FUZZER MAKE_CRAFTED DLL WORK_DIR SECONDS TIMEOUT MAX_LEN
cmake_minimum_required(VERSION 3.25)
set(seeds ${WORK_DIR}/seeds)
set(corpus ${WORK_DIR}/corpus)
set(artifacts ${WORK_DIR}/artifacts)
file(REMOVE_RECURSE ${seeds} ${corpus})
file(MAKE_DIRECTORY ${seeds} ${corpus} ${artifacts})
foreach(kind zero-length-version version-nodes)
    execute_process(COMMAND ${MAKE_CRAFTED} ${kind} 1048576 ${seeds}/${kind}.dll COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(GLOB before ${artifacts}/*)
execute_process(COMMAND ${FUZZER} -max_len=${MAX_LEN} -max_total_time=${SECONDS} -timeout=${TIMEOUT}
        -artifact_prefix=${artifacts}/ -print_final_stats=1
        -seed_inputs=${DLL},${seeds}/zero-length-version.dll,${seeds}/version-nodes.dll ${corpus}
    OUTPUT_FILE ${WORK_DIR}/fuzz.log ERROR_FILE ${WORK_DIR}/fuzz.log RESULT_VARIABLE code)
file(GLOB after ${artifacts}/*)
file(READ ${WORK_DIR}/fuzz.log log)
string(REGEX MATCH "stat::number_of_executed_units: *([0-9]+)" runs "${log}")
if(NOT code EQUAL 0)
    execute_process(COMMAND tail -n 60 ${WORK_DIR}/fuzz.log OUTPUT_VARIABLE tail)
    if(before)
        list(REMOVE_ITEM after ${before})
    endif()
    message(FATAL_ERROR "${tail}\nthe fuzzer stopped with ${code}; the input that stopped it: ${after}")
endif()
message("figure: PE fuzzer: ${CMAKE_MATCH_1} inputs in ${SECONDS} s, none crashed or took over ${TIMEOUT} s")
