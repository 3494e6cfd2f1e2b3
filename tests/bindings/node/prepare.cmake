# Puts the Node package's tests in an empty folder as a user would have them: the package
# installed from its .tgz, the tests and the guide's snippet beside it, and config.json, which
# says where the input watcher is, the folder as the tests see it, and whether a monitor lies
# left of the primary one. Under Wine (run.cmake) and on Windows itself (the workflow) alike.
#   cmake -D PACKAGE=TGZ -D WORK_DIR=DIR -D TESTS=DIR -D GUIDE=FILE -D WATCHER=PATH -D FOLDER=PATH
#         -D NEGATIVE=yes|no [-D NPM=npm] [-D "NPM_ARGS=..."] -P prepare.cmake
# WATCHER and FOLDER as the tests see them; NPM_ARGS for an offline install for another system.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ReadmeBlock.cmake)
if(NOT NPM)
    find_program(NPM NAMES npm.cmd npm REQUIRED)
endif()
separate_arguments(npm_args NATIVE_COMMAND "${NPM_ARGS}")
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/tests)
file(COPY ${PACKAGE} DESTINATION ${WORK_DIR})
get_filename_component(tgz ${PACKAGE} NAME)
execute_process(COMMAND ${NPM} install ${npm_args} --ignore-scripts --no-audit --no-fund --loglevel=error
        --logs-dir ${WORK_DIR}/npm-logs ./${tgz}
    WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
    message(FATAL_ERROR "npm install ./${tgz} failed:\n${out}")
endif()

file(COPY ${TESTS}/mimicor.test.js ${TESTS}/desktop.js DESTINATION ${WORK_DIR}/tests)
readme_block(${GUIDE} node-snippets 0 snippet)
file(WRITE ${WORK_DIR}/tests/guide-snippet.js "${snippet}")
set(negative false)
if(NEGATIVE)
    set(negative true)
endif()
# JSON strings: a Windows path's backslashes doubled.
string(REPLACE "\\" "\\\\" watcher "${WATCHER}")
string(REPLACE "\\" "\\\\" folder "${FOLDER}")
file(WRITE ${WORK_DIR}/tests/config.json
    "{ \"watcher\": \"${watcher}\", \"folder\": \"${folder}\", \"negativeMonitor\": ${negative} }\n")
