# Runs the Node package's tests under a condition, in one node.exe run: installs the package
# from its .tgz into an empty folder, as a user would (offline, koffi from the project's npm
# cache, for Windows on ARCH), puts the tests and the guide's snippet beside it, and runs
# node.exe --test there. Run with -D ARCH= (ia32 or x64) -D NODE_EXE= -D NPM= -D NPM_CACHE=
# -D PACKAGE= -D WORK_DIR= -D TESTS= -D GUIDE= -D WATCHER= -D NEGATIVE= -D WINE_DESKTOP= -D STATE=.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/ReadmeBlock.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/tests)
file(COPY ${PACKAGE} DESTINATION ${WORK_DIR})
get_filename_component(tgz ${PACKAGE} NAME)
# The package's os and cpu fields name Windows: npm installs it here for a Windows Node only
# when forced.
execute_process(COMMAND ${NPM} install --offline --force --os=win32 --cpu=${ARCH} --ignore-scripts --no-audit
        --no-fund --loglevel=error --cache ${NPM_CACHE} --logs-dir ${WORK_DIR}/npm-logs ./${tgz}
    WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
    message(FATAL_ERROR "npm install ./${tgz} failed:\n${out}")
endif()

file(COPY ${TESTS}/mimicor.test.js ${TESTS}/desktop.js DESTINATION ${WORK_DIR}/tests)
readme_block(${GUIDE} node-snippets 0 snippet)
file(WRITE ${WORK_DIR}/tests/guide-snippet.js "${snippet}")
# Wine maps the root of this machine's file system to Z:.
set(negative false)
if(NEGATIVE)
    set(negative true)
endif()
file(WRITE ${WORK_DIR}/tests/config.json
    "{ \"watcher\": \"Z:${WATCHER}\", \"folder\": \"Z:${WORK_DIR}\", \"negativeMonitor\": ${negative} }\n")

# Node 22 starts only where Windows reports version 10 or later: node.exe, and only it, is told
# Windows 10 by Wine's per-program setting, with the condition's display, monitors and scaling.
set(key "HKCU\\Software\\Wine\\AppDefaults\\node.exe")
execute_process(COMMAND ${WINE_DESKTOP} exec ${STATE} reg add ${key} /v Version /t REG_SZ /d win10 /f
    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "could not set ${key}")
endif()
# node.exe's standard output must be a file: with a pipe it fails with EBADF.
execute_process(COMMAND ${WINE_DESKTOP} exec ${STATE} ${NODE_EXE} --test --experimental-test-isolation=none
        --test-reporter=spec tests/mimicor.test.js
    WORKING_DIRECTORY ${WORK_DIR} OUTPUT_FILE ${WORK_DIR}/out.txt ERROR_FILE ${WORK_DIR}/err.txt
    RESULT_VARIABLE result)
execute_process(COMMAND ${WINE_DESKTOP} exec ${STATE} reg delete ${key} /f OUTPUT_QUIET ERROR_QUIET)
file(READ ${WORK_DIR}/out.txt out)
file(READ ${WORK_DIR}/err.txt err)
message("${out}${err}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "node.exe --test (${ARCH}) exited with ${result}")
endif()
