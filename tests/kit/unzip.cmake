# Unzips the test kit into FOLDER, which is emptied first, as a user would unzip it.
file(REMOVE_RECURSE ${FOLDER})
file(MAKE_DIRECTORY ${FOLDER})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${FOLDER} COMMAND_ERROR_IS_FATAL ANY)
