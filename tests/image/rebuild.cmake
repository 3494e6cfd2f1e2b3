# Builds the DLLs and mimicor-checks of both machines (the x64 ones in X64_BIN_DIR), the release
# zip and the test kit's zip a second time, from a
# copy of the sources in another folder, with another time zone and umask, and compares DLL,
# PDB, checker, zips and sums byte for byte with the first build's. Neither program may hold the source folder's or a
# build folder's path. Also checks that the zip's entries are in sorted order, which no file
# system's order can change.
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SOURCE_DIR}/ DESTINATION ${WORK_DIR}/source PATTERN .git EXCLUDE PATTERN build EXCLUDE)
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/source -B ${WORK_DIR}/build --toolchain ${TOOLCHAIN}
        -DCMAKE_BUILD_TYPE=MinSizeRel
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
# The sums need both zips, and so build what they hold, but none of the tests beyond the kit.
execute_process(COMMAND sh -c "umask 077 && exec env TZ=XST-14 \"$@\"" sh
        ${CMAKE_COMMAND} --build ${WORK_DIR}/build --target sums --parallel 4
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(zip_name ${ZIP} NAME)
get_filename_component(zip_folder ${ZIP} DIRECTORY)
get_filename_component(kit_name ${KIT_ZIP} NAME)
set(pairs "${DLL}|${WORK_DIR}/build/bin/Mimicor.dll" "${PDB}|${WORK_DIR}/build/bin/Mimicor.pdb"
    "${CHECKER}|${WORK_DIR}/build/bin/mimicor-check.exe"
    "${X64_BIN_DIR}/Mimicor.dll|${WORK_DIR}/build/x64/bin/Mimicor.dll"
    "${X64_BIN_DIR}/Mimicor.pdb|${WORK_DIR}/build/x64/bin/Mimicor.pdb"
    "${X64_BIN_DIR}/mimicor-check.exe|${WORK_DIR}/build/x64/bin/mimicor-check.exe"
    "${ZIP}|${WORK_DIR}/build/package/${zip_name}" "${KIT_ZIP}|${WORK_DIR}/build/package/${kit_name}"
    "${zip_folder}/SHA256SUMS|${WORK_DIR}/build/package/SHA256SUMS")
set(failed "")
foreach(pair ${pairs})
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 first)
    list(GET pair 1 second)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${first} ${second} RESULT_VARIABLE differs)
    file(SHA256 ${first} first_sum)
    file(SHA256 ${second} second_sum)
    file(RELATIVE_PATH name ${WORK_DIR}/build ${second})
    message("${name}\n  first build:  ${first_sum}\n  second build: ${second_sum}")
    if(differs)
        string(APPEND failed " ${name}")
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "two builds of the same sources differ in${failed}")
endif()

get_filename_component(first_build ${DLL} DIRECTORY)
get_filename_component(first_build ${first_build} DIRECTORY)
foreach(built ${DLL} ${CHECKER} ${X64_BIN_DIR}/Mimicor.dll ${X64_BIN_DIR}/mimicor-check.exe)
    foreach(path ${SOURCE_DIR} ${first_build} ${WORK_DIR})
        file(STRINGS ${built} found LIMIT_COUNT 1 REGEX "${path}")
        if(found)
            message(FATAL_ERROR "${built} holds the path ${path}")
        endif()
    endforeach()
endforeach()

foreach(zip ${ZIP} ${KIT_ZIP})
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX REPLACE "/\n" "\n" listing "${listing}")
    string(STRIP "${listing}" listing)
    string(REPLACE "\n" ";" entries "${listing}")
    set(sorted ${entries})
    list(SORT sorted)
    if(NOT entries STREQUAL sorted)
        message(FATAL_ERROR "the entries of ${zip} are not in sorted order:\n  ${entries}")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
