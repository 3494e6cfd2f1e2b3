# expect_no_key_down(AFTER): fails when console_test keys-up finds a key or button down on the
# condition's desktop; AFTER says after what ("the run", "the checker ended"). Reads WINE_DESKTOP,
# STATE and CONSOLE_TEST.
function(expect_no_key_down after)
    execute_process(COMMAND ${WINE_DESKTOP} exec ${STATE} ${CONSOLE_TEST} keys-up
        OUTPUT_VARIABLE keys ERROR_VARIABLE keys RESULT_VARIABLE keys_code TIMEOUT 60)
    if(NOT keys_code EQUAL 0)
        message(FATAL_ERROR "after ${after}: ${keys}")
    endif()
endfunction()
