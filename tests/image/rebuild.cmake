# Builds the DLL and mimicor-check a second time in a fresh folder and compares each byte
# for byte with DLL and CHECKER. Neither may hold the source folder's or a build folder's
# path: both builds share the source folder, so only a search shows that one.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} --toolchain ${TOOLCHAIN}
        -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} --target Mimicor mimicor-check
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(first_build ${DLL} DIRECTORY)
get_filename_component(first_build ${first_build} DIRECTORY)
foreach(pair "${DLL}|${WORK_DIR}/bin/Mimicor.dll" "${CHECKER}|${WORK_DIR}/bin/mimicor-check.exe")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 built)
    list(GET pair 1 rebuilt)
    get_filename_component(name ${built} NAME)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${built} ${rebuilt} RESULT_VARIABLE differs)
    file(SHA256 ${built} first)
    file(SHA256 ${rebuilt} second)
    message("${name}\n  first build:  ${first}\n  second build: ${second}")
    if(differs)
        message(FATAL_ERROR "two builds of the same sources give two ${name}")
    endif()
    foreach(path ${SOURCE_DIR} ${first_build} ${WORK_DIR})
        file(STRINGS ${built} found LIMIT_COUNT 1 REGEX "${path}")
        if(found)
            message(FATAL_ERROR "${name} holds the path ${path}")
        endif()
    endforeach()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
