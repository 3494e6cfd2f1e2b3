# Runs the Node package's tests under a condition, in one node.exe run: prepare.cmake installs
# the package from its .tgz into an empty folder, as a user would (offline, koffi from the
# project's npm cache, for Windows on ARCH), with the tests beside it; node.exe --test runs there.
# Run with -D ARCH= (ia32 or x64) -D NODE_EXE= -D NPM= -D NPM_CACHE= -D PACKAGE= -D WORK_DIR=
# -D TESTS= -D GUIDE= -D WATCHER= -D NEGATIVE= -D WINE_DESKTOP= -D STATE=.
cmake_minimum_required(VERSION 3.25)
# The package's os and cpu fields name Windows: npm installs it here for a Windows Node only
# when forced. Wine maps the root of this machine's file system to Z:.
set(NPM_ARGS "--offline --force --os=win32 --cpu=${ARCH} --cache ${NPM_CACHE}")
set(FOLDER Z:${WORK_DIR})
set(WATCHER Z:${WATCHER})
include(${CMAKE_CURRENT_LIST_DIR}/prepare.cmake)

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
