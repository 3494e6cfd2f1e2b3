# Builds the runtime-free DLLs a second time, from a copy of their sources in another folder,
# and compares Mimicor.dll and Mimicor.pdb byte for byte with DLL and PDB.
file(REMOVE_RECURSE ${WORK_DIR})
foreach(folder cmake include library input platform)
    file(COPY ${SOURCE_DIR}/${folder} DESTINATION ${WORK_DIR}/source)
endforeach()
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/source/library -B ${WORK_DIR}/build
        --toolchain ${WORK_DIR}/source/cmake/clang-i686.cmake -DCMAKE_BUILD_TYPE=MinSizeRel -DMIMICOR_VERSION=${VERSION}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build --target Mimicor OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
set(differ "")
foreach(built ${DLL} ${PDB})
    get_filename_component(file ${built} NAME)
    file(SHA256 ${built} first)
    file(SHA256 ${WORK_DIR}/build/${file} second)
    message("${file} first build:  ${first}\n${file} second build: ${second}")
    if(NOT first STREQUAL second)
        list(APPEND differ ${file})
    endif()
endforeach()
if(differ)
    message(FATAL_ERROR "two builds of the same sources differ: ${differ}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
