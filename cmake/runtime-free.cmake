# DLLs without a C or C++ runtime, built by clang and lld with Control Flow Guard and a PDB:
# Mimicor.dll, and the benchmark's empty DLLs that its load time is compared with, so all are
# built alike.

# How the code that goes into such a DLL is compiled: small, with no exceptions or stack
# protector (each would need the runtime), and every object instrumented for CFG: lld takes an
# object without it to take the address of every function it references, and would list them
# all in the guard table. On x86 without unwind tables, which it does not use; on x64 with them
# (.pdata and .xdata, plain data): Windows unwinds through every x64 frame by them, so that an
# exception raised below an export, in a host's callback or the system, reaches the host's handler.
add_library(runtime_free_code INTERFACE)
target_compile_options(runtime_free_code INTERFACE
    $<$<COMPILE_LANGUAGE:C,CXX>:-Os -mguard=cf -fno-stack-protector -fno-ident>
    $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_compile_options(runtime_free_code INTERFACE $<$<COMPILE_LANGUAGE:C,CXX>:-fno-asynchronous-unwind-tables>)
endif()

# Adds name.dll from SOURCES and the load configuration, with the entry DllEntry, hardened,
# CFG-aware, reproducible and loadable from Windows XP (XP x64) on, and writes name.pdb beside it; DEF
# names the exports. Every path the link sees is relative to the build folder: lld records its
# command line in the PDB, and the PDB's hash names it in the DLL. When BIN_DIR is set, the DLL
# and its PDB are copied there.
function(add_runtime_free_dll name)
    cmake_parse_arguments(ARG "" "DEF" "SOURCES" ${ARGN})
    add_library(${name} SHARED ${ARG_SOURCES} ${MIMICOR_ROOT}/library/load_config.c)
    # x86: the entry's stdcall name, no SEH handlers (NO_SEH), Windows XP (5.1). x64: the plain
    # name, exceptions by the unwind tables, Windows XP x64 (5.2), and 64-bit address space layout.
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
        set(entry DllEntry)
        set(machine_flags ",--high-entropy-va")
        set(minor 2)
    else()
        set(entry _DllEntry@12)
        set(machine_flags ",--no-seh")
        set(minor 1)
    endif()
    # lld names the export directory after the file it writes.
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
    target_link_libraries(${name} PRIVATE runtime_free_code)
    target_link_options(${name} PRIVATE
        -nostdlib
        -Wl,--entry=${entry}
        # Only what a .def names is exported; without one lld would export every symbol.
        -Wl,--exclude-all-symbols
        -Wl,--dynamicbase,--nxcompat${machine_flags}
        -Wl,--no-insert-timestamp
        -Wl,--major-os-version=5,--minor-os-version=${minor}
        -Wl,--major-subsystem-version=5,--minor-subsystem-version=${minor}
        # Without the load configuration lld only warns, and marks a DLL that has no guard table.
        -Wl,--guard-cf -Wl,--no-guard-longjmp -Wl,--fatal-warnings
        # The debug directory names the PDB by file name, and sits in .rdata, not in a section of its own.
        -Wl,--pdb=${name}.pdb -Wl,--Xlink=-pdbaltpath:${name}.pdb -Wl,--Xlink=-pdbsourcepath:.
        -Wl,--Xlink=-merge:.buildid=.rdata)
    if(ARG_DEF)
        configure_file(${ARG_DEF} ${CMAKE_CURRENT_BINARY_DIR}/${name}.def COPYONLY)
        target_link_options(${name} PRIVATE -Wl,${name}.def)
        set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${name}.def)
    endif()
    if(BIN_DIR)
        add_custom_command(TARGET ${name} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${name}>
                $<TARGET_FILE_DIR:${name}>/${name}.pdb ${BIN_DIR}
            VERBATIM)
    endif()
endfunction()
