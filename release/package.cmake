# Stages FILES (separated by |) in a folder NAME with the layout below, zips it
# into OUT/NAME.zip and writes OUT/SHA256SUMS for the zip, the DLL and the checker.
#   NAME/Mimicor.dll  NAME/mimicor-check.exe  NAME/include/mimicor.h  NAME/lib/*.a|*.lib
#   NAME/README.md  NAME/LICENSE.txt
string(REPLACE "|" ";" FILES "${FILES}")
set(stage ${OUT}/${NAME})
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/include ${stage}/lib)
foreach(path ${FILES})
    get_filename_component(name ${path} NAME)
    if(name MATCHES "\\.h$")
        file(COPY ${path} DESTINATION ${stage}/include)
    elseif(name MATCHES "\\.(a|lib)$")
        file(COPY ${path} DESTINATION ${stage}/lib)
    else()
        file(COPY ${path} DESTINATION ${stage})
    endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${NAME}.zip --format=zip "--mtime=2026-01-01 00:00:00 UTC" ${NAME}
    WORKING_DIRECTORY ${OUT} COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 ${OUT}/${NAME}.zip zip_sum)
file(SHA256 ${stage}/Mimicor.dll dll_sum)
file(SHA256 ${stage}/mimicor-check.exe checker_sum)
file(WRITE ${OUT}/SHA256SUMS
    "${zip_sum}  ${NAME}.zip\n${dll_sum}  ${NAME}/Mimicor.dll\n${checker_sum}  ${NAME}/mimicor-check.exe\n")
