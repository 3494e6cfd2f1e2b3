# What the scripts that run a Windows program beside others under a condition share. They read
# WINE_DESKTOP, STATE and WORK_DIR.

# write_run_script(SCRIPT COMMAND...): writes WORK_DIR/run.sh, which runs SCRIPT (what starts in
# the background beside it), then COMMAND under the condition's Wine, waits for the rest and
# exits with COMMAND's code.
function(write_run_script script)
    set(quoted)
    foreach(arg ${WINE_DESKTOP} exec ${STATE} ${ARGN})
        string(APPEND quoted " '${arg}'")
    endforeach()
    file(WRITE ${WORK_DIR}/run.sh "${script}${quoted}\ncode=$?\nwait\nexit $code\n")
endfunction()

# expect_no_key_down(CONSOLE_DRIVER AFTER): fails when CONSOLE_DRIVER keys-up finds a key or button
# down on the condition's desktop; AFTER says after what ("the run", "the checker ended").
function(expect_no_key_down console_driver after)
    execute_process(COMMAND ${WINE_DESKTOP} exec ${STATE} ${console_driver} keys-up
        OUTPUT_VARIABLE keys ERROR_VARIABLE keys RESULT_VARIABLE keys_code TIMEOUT 60)
    if(NOT keys_code EQUAL 0)
        message(FATAL_ERROR "after ${after}: ${keys}")
    endif()
endfunction()
