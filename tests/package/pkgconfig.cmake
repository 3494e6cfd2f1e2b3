# pkg-config against the unpacked zip: MACHINE's file's flags compile and link a MinGW host
# that runs under Wine beside the tree's DLL of that machine, and they point into the tree
# wherever it lies.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
find_program(PKG_CONFIG NAMES pkg-config REQUIRED)
execute_process(COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_LIBDIR=${TREE}/lib${MACHINE_DIR}/pkgconfig
        ${PKG_CONFIG} --cflags --libs mimicor
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
message("pkg-config --cflags --libs mimicor: ${flags}")
set(prefix "${TREE}/lib/pkgconfig/../..")
if(MACHINE STREQUAL "x64")
    set(prefix "${TREE}/lib/x64/pkgconfig/../../..")
endif()
if(NOT flags STREQUAL "-I${prefix}/include -DMIMICOR_LINKED -L${prefix}/lib${MACHINE_DIR} -l:libMimicor.dll.a")
    message(FATAL_ERROR "unexpected flags: ${flags}")
endif()

separate_arguments(flags UNIX_COMMAND "${flags}")
execute_process(COMMAND ${MINGW_PREFIX}-gcc -std=c89 -pedantic -Wall -Wextra -Werror
        ${SOURCE_DIR}/tests/package/linked_host.c ${flags} -static -o ${WORK_DIR}/host.exe
    COMMAND_ERROR_IS_FATAL ANY)
file(COPY ${TREE}/bin${MACHINE_DIR}/Mimicor.dll DESTINATION ${WORK_DIR})
run_under_wine(${WORK_DIR}/host.exe)
