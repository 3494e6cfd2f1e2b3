# The parts of a README or a guide that a test reads each stand after a marker line that names
# them and says what they are, "<!-- KEY: ... -->", so that headings can change freely.

# readme_after(README KEY VAR): README's text after the marker line of KEY; fails when there is none.
function(readme_after readme key var)
    file(READ ${readme} text)
    string(FIND "${text}" "\n<!-- ${key}: " at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${readme} has no marker \"<!-- ${key}: ... -->\"")
    endif()
    string(SUBSTRING "${text}" ${at} -1 text)
    string(FIND "${text}" "-->\n" end)
    math(EXPR end "${end} + 3")
    string(SUBSTRING "${text}" ${end} -1 text)
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

# readme_table(README KEY VAR): the table after the marker of KEY, its lines each after a newline.
function(readme_table readme key var)
    readme_after(${readme} "${key}" text)
    string(REGEX MATCH "^\n*(\\|[^\n]*\n)+" table "${text}")
    if(table STREQUAL "")
        message(FATAL_ERROR "${readme} has no table after the marker of ${key}")
    endif()
    string(STRIP "${table}" table)
    set(table "\n${table}\n")
    set(${var} "${table}" PARENT_SCOPE)
endfunction()

# readme_next_block(TEXT_VAR FOUND_VAR INFO_VAR BLOCK_VAR): takes the first code block out
# of the text in TEXT_VAR. FOUND_VAR is false when there is none; otherwise INFO_VAR gets what
# follows the opening fence, BLOCK_VAR the lines up to the closing one (each ending in a
# newline), and TEXT_VAR keeps what follows the closing fence.
function(readme_next_block text_var found_var info_var block_var)
    set(text "${${text_var}}")
    string(FIND "${text}" "\n```" open)
    if(open EQUAL -1)
        set(${found_var} FALSE PARENT_SCOPE)
        return()
    endif()
    math(EXPR open "${open} + 4")
    string(SUBSTRING "${text}" ${open} -1 text)
    string(FIND "${text}" "\n" line_end)
    string(SUBSTRING "${text}" 0 ${line_end} info)
    math(EXPR line_end "${line_end} + 1")
    string(SUBSTRING "${text}" ${line_end} -1 text)
    string(FIND "${text}" "```" close)
    string(SUBSTRING "${text}" 0 ${close} block)
    math(EXPR close "${close} + 3")
    string(SUBSTRING "${text}" ${close} -1 text)
    set(${found_var} TRUE PARENT_SCOPE)
    set(${info_var} "${info}" PARENT_SCOPE)
    set(${block_var} "${block}" PARENT_SCOPE)
    set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# readme_block(README KEY INDEX VAR): the lines of code block INDEX (0 is the first) after
# the marker of KEY in README, without the fences, each ending in a newline.
# Run as a script with -D README= -D KEY= -D INDEX= -D OUT=, writes that block to OUT.
function(readme_block readme key index var)
    readme_after(${readme} "${key}" text)
    foreach(skip RANGE ${index})
        readme_next_block(text found info block)
        if(NOT found)
            message(FATAL_ERROR "${readme} has no code block ${index} after the marker of ${key}")
        endif()
    endforeach()
    set(${var} "${block}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    readme_block(${README} "${KEY}" ${INDEX} block)
    file(WRITE ${OUT}.new "${block}")
    configure_file(${OUT}.new ${OUT} COPYONLY)
    file(REMOVE ${OUT}.new)
endif()
