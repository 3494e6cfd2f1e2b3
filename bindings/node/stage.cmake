# Puts the package's files in STAGE with the same permissions whatever the umask, so that
# npm pack gives the same bytes on every build. Run with -D STAGE= -D FILES= (alternating
# source and path in the package, separated by |) -D HEADER= -D CONSTANTS_SCRIPT=.
string(REPLACE "|" ";" FILES "${FILES}")
set(mode FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(folder_mode DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)
file(REMOVE_RECURSE ${STAGE}/generated)
set(OUT_DIR ${STAGE}/generated)
file(MAKE_DIRECTORY ${OUT_DIR})
include(${CONSTANTS_SCRIPT})
list(APPEND FILES ${OUT_DIR}/constants.js constants.js ${OUT_DIR}/constants.d.ts constants.d.ts)
while(FILES)
    list(POP_FRONT FILES source path)
    get_filename_component(folder ${STAGE}/package/${path} DIRECTORY)
    get_filename_component(name ${path} NAME)
    file(MAKE_DIRECTORY ${folder})
    file(INSTALL ${source} DESTINATION ${folder} ${mode} ${folder_mode} RENAME ${name} MESSAGE_NEVER)
endwhile()
