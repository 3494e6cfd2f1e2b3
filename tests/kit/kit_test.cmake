# The tests of the Windows test kit, which mimicor-tests.exe runs on any Windows: kit_row()
# adds one to the kit, kit_test() also makes it a CTest test under every condition, whose
# result comes from the kit's one full run there (a line of commands.txt, which tests/kit/
# runs in a fresh unzip as a Windows user would). kit/ makes the kit from the rows, and
# tests/kit/ tests the runner itself.
set(KIT_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

# kit_row(NAME TARGET [INPUT] [X64] [EXIT CODE] [ARGS ARG...] [TARGETS TARGET...])
# A test of the kit: the program that TARGET builds, run with ARGS (<kit> at the start of one
# stands for the kit's folder), which passes when it exits with CODE (default 0). INPUT: it
# types or clicks. X64: TARGET is a program of the 64-bit side (x64_program()), which the kit
# holds in its folder x64/ beside the 64-bit DLL. TARGETS: more built files the kit holds for
# it, beside the programs.
function(kit_row name target)
    cmake_parse_arguments(ARG "INPUT;X64" "EXIT" "ARGS;TARGETS" ${ARGN})
    if(NOT DEFINED ARG_EXIT)
        set(ARG_EXIT 0)
    endif()
    if(ARG_INPUT)
        set(input true)
    else()
        set(input false)
    endif()
    # The kit's programs hold no time stamp and no symbols, so that two builds give the same kit;
    # the 64-bit side links its own so (tests/wine/).
    if(ARG_X64)
        set(x64 true)
        set_property(GLOBAL APPEND PROPERTY KIT_X64_TARGETS ${target})
    else()
        set(x64 false)
        target_link_options(${target} PRIVATE -s -Wl,--no-insert-timestamp)
        set_property(GLOBAL APPEND PROPERTY KIT_TARGETS ${target})
    endif()
    string(REPLACE ";" "|" args "${ARG_ARGS}")
    set_property(GLOBAL APPEND PROPERTY KIT_ROWS "${name}|${target}|${input}|${x64}|${ARG_EXIT}|${args}")
    set_property(GLOBAL APPEND PROPERTY KIT_TARGETS ${ARG_TARGETS})
endfunction()

# x64_program(TARGET PROGRAM): TARGET names the test program PROGRAM.exe of the 64-bit side, in
# build/x64/bin, which must be one of X64_TEST_PROGRAMS (the top-level CMakeLists.txt).
function(x64_program target program)
    if(NOT program IN_LIST X64_TEST_PROGRAMS)
        message(FATAL_ERROR "${program} is not in X64_TEST_PROGRAMS, the 64-bit side's programs the kit holds")
    endif()
    add_executable(${target} IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${X64_BIN_DIR}/${program}.exe)
    add_dependencies(${target} x64)
endfunction()

# The lines of commands.txt, which tests/kit/ runs under every condition, each as a test of
# its own, KIT_LINE_<i> named KIT_LINE_NAME_<i> (kit.cmd.PROGRAM, -2 and on for the next line
# of the same program). The first run of mimicor-tests.exe with no --only and no --list is the
# full run: it runs every row of the kit once, unzipped as users unzip it, into a folder whose
# path has spaces and letters outside ASCII (KIT_UNZIP_TO, in <work>/kit-lines/NAME), and started
# from another folder (KIT_STARTED_FROM) by its full path; the rows' tests read their results
# from its JUnit XML (KIT_RESULTS_XML) and the files it leaves in the kit (KIT_RUN_DIR).
set(KIT_COMMANDS ${KIT_TESTS_DIR}/commands.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KIT_COMMANDS})
function(read_kit_lines)
    file(STRINGS ${KIT_COMMANDS} lines REGEX "^[^#]")
    set(full "")
    set(names)
    list(LENGTH lines count)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        list(GET lines ${i} line)
        string(REGEX MATCH "^[^ ]+" program "${line}")
        string(REGEX REPLACE "\\.exe$" "" name "kit.cmd.${program}")
        string(REPLACE "\\" "-" name "${name}")
        set(number 1)
        set(unique ${name})
        while(unique IN_LIST names)
            math(EXPR number "${number} + 1")
            set(unique ${name}-${number})
        endwhile()
        list(APPEND names ${unique})
        set(KIT_LINE_${i} "${line}" PARENT_SCOPE)
        set(KIT_LINE_NAME_${i} ${unique} PARENT_SCOPE)
        if(program STREQUAL "mimicor-tests.exe" AND NOT line MATCHES " --(only|list)( |$)" AND full STREQUAL "")
            set(full ${i})
        endif()
    endforeach()
    if(full STREQUAL "")
        message(FATAL_ERROR "${KIT_COMMANDS}: no line runs mimicor-tests.exe on every test, as the rows' tests need")
    endif()
    list(GET lines ${full} line)
    if(NOT line MATCHES " --junit ([^ ]+)")
        message(FATAL_ERROR "${KIT_COMMANDS}: \"${line}\" writes no JUnit XML, which the rows' tests read")
    endif()
    set(xml ${CMAKE_MATCH_1})
    list(GET names ${full} name)
    set(unzip "<work>/kit-lines/${name}/Users/Renée Dvořák/Downloads/Mimicor ${PROJECT_VERSION} kit")
    set(from <work>/kit-lines/${name}/elsewhere)
    set(KIT_LINES "${lines}" PARENT_SCOPE)
    set(KIT_FULL_RUN ${full} PARENT_SCOPE)
    set(KIT_UNZIP_TO "${unzip}" PARENT_SCOPE)
    set(KIT_STARTED_FROM ${from} PARENT_SCOPE)
    set(KIT_RUN_DIR "${unzip}/${KIT_NAME}" PARENT_SCOPE)
    set(KIT_RESULTS_XML ${from}/${xml} PARENT_SCOPE)
endfunction()
read_kit_lines()

# kit_test(NAME TARGET [INPUT] [X64] [EXIT CODE] [ARGS ARG...] [TARGETS TARGET...])
# kit_row(), and the CTest test NAME under every condition: NAME's verdict, time and output in
# the full run of the kit, which must be ok; for an X64 row under a condition of 32-bit
# Windows, the skip that says a 64-bit DLL does not load there.
function(kit_test name target)
    kit_row(${name} ${target} ${ARGN})
    cmake_parse_arguments(ARG "X64" "" "" ${ARGN})
    windows_test(${name} COMMAND ${CMAKE_COMMAND} -D XML=${KIT_RESULTS_XML} -D ROW=${name} -D X64=${ARG_X64}
        -D ARCH=<arch> -P ${KIT_TESTS_DIR}/row.cmake REQUIRES <condition>-kit-run)
endfunction()
