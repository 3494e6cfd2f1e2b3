# Compiles a host for the MSVC target of MACHINE (x86 or x64) with CLANG, links it with LLD_LINK
# against LIBRARY, the bare import library, and checks that it imports the three
# decorated names from Mimicor.dll (on x64 their ordinals, 1 to 3, which the 64-bit
# Mimicor.lib binds the C names to).
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
if(MACHINE STREQUAL "x64")
    set(target x86_64-pc-windows-msvc)
    set(prefix x86_64-w64-mingw32)
else()
    set(target i686-pc-windows-msvc)
    set(prefix i686-w64-mingw32)
endif()
find_program(OBJDUMP NAMES ${prefix}-objdump REQUIRED)
separate_arguments(WARNINGS)
execute_process(COMMAND ${CLANG} --target=${target} -std=c89 -pedantic ${WARNINGS}
        -I${SOURCE_DIR}/include -c ${SOURCE_DIR}/tests/image/msvc_host.c -o ${WORK_DIR}/host.obj
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${LLD_LINK} -nodefaultlib -entry:mainCRTStartup -subsystem:console -machine:${MACHINE}
        ${WORK_DIR}/host.obj ${LIBRARY} -out:${WORK_DIR}/host.exe
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${OBJDUMP} -p ${WORK_DIR}/host.exe OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "DLL Name: Mimicor.dll[^\n]*\n[^\n]*\n([^\n]*\n[^\n]*\n[^\n]*\n)" block "${dump}")
set(imports "${CMAKE_MATCH_1}")
message("imports of the MSVC-linked host:\n${imports}")
set(ordinal 0)
foreach(name _kevent@16 _mevent@16 _mspos@16)
    math(EXPR ordinal "${ordinal} + 1")
    if(MACHINE STREQUAL "x64" AND NOT imports MATCHES "8000000000000+${ordinal}[ \t]+0+${ordinal}[ \t]+<none>\n")
        message(FATAL_ERROR "the MSVC-linked host does not import ${name}'s ordinal, ${ordinal}, from Mimicor.dll")
    elseif(NOT MACHINE STREQUAL "x64" AND NOT imports MATCHES " ${name}\n")
        message(FATAL_ERROR "the MSVC-linked host does not import ${name} from Mimicor.dll")
    endif()
endforeach()
