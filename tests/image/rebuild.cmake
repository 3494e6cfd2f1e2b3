# Builds the DLL a second time in a fresh folder and compares it byte for byte with DLL.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} --toolchain ${TOOLCHAIN}
        -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} --target Mimicor OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/bin/Mimicor.dll ${DLL} RESULT_VARIABLE differs)
file(SHA256 ${DLL} first)
file(SHA256 ${WORK_DIR}/bin/Mimicor.dll second)
message("first build:  ${first}\nsecond build: ${second}")
if(differs)
    message(FATAL_ERROR "two builds of the same sources differ")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
