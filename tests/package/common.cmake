# What the package tests share: configuring and building a consumer against TREE,
# reading what Mimicor::Mimicor became there, and running a program under Wine.
# MACHINE is x86 (the default) or x64; MACHINE_DIR is where that machine's files lie in the
# tree's bin/ and lib/: "" or "/x64".
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/ReadmeBlock.cmake)
if(NOT MACHINE)
    set(MACHINE x86)
endif()
if(MACHINE STREQUAL "x64")
    set(MACHINE_DIR /x64)
    set(MINGW_PREFIX x86_64-w64-mingw32)
elseif(MACHINE STREQUAL "x86")
    set(MACHINE_DIR "")
    set(MINGW_PREFIX i686-w64-mingw32)
else()
    message(FATAL_ERROR "MACHINE is x86 or x64, not ${MACHINE}")
endif()

# Configures the consumer project in SOURCE with TOOLCHAIN ("" for this machine's own compiler)
# into WORK_DIR; RESULT and OUTPUT receive the exit code and everything cmake printed. Extra
# arguments go to cmake.
function(configure_consumer source toolchain result output)
    file(REMOVE_RECURSE ${WORK_DIR})
    if(toolchain)
        set(toolchain --toolchain ${toolchain})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -S ${source} -B ${WORK_DIR} ${toolchain}
            -DCMAKE_PREFIX_PATH=${TREE} -DCMAKE_PROJECT_INCLUDE=${SOURCE_DIR}/tests/package/print_target.cmake
            ${ARGN}
        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(${result} ${code} PARENT_SCOPE)
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

# Fails unless OUTPUT says Mimicor::Mimicor is the tree's DLL with the import library LIBRARY.
function(expect_target output library)
    set(expected "Mimicor::Mimicor: location ${TREE}/bin${MACHINE_DIR}/Mimicor.dll, import library ${TREE}/lib${MACHINE_DIR}/${library}")
    string(FIND "${output}" "${expected}\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "expected \"${expected}\" in:\n${output}")
    endif()
endfunction()

# Builds WORK_DIR; fails when the build does.
function(build_consumer)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "the consumer does not build:\n${out}")
    endif()
endfunction()

# Runs PROGRAM under Wine in its own folder and fails unless it exits with 0.
function(run_under_wine program)
    get_filename_component(folder ${program} DIRECTORY)
    execute_process(COMMAND ${WINE_DESKTOP} exec ${WINE_STATE} ${program} WORKING_DIRECTORY ${folder}
        RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE out)
    message("${out}")
    if(NOT code EQUAL 0)
        message(FATAL_ERROR "${program} exited with ${code} under Wine")
    endif()
endfunction()
