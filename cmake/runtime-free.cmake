# DLLs without a C or C++ runtime: Mimicor.dll, and the benchmark's empty DLL that its
# load time is compared with, so both are built alike.

# How the code that goes into such a DLL is compiled: small, no exceptions, no unwind
# tables, no stack protector (each would need the runtime).
add_library(runtime_free_code INTERFACE)
target_compile_options(runtime_free_code INTERFACE $<$<COMPILE_LANGUAGE:CXX>:
    -Os -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-stack-protector -fno-ident
>)

# Adds a runtime-free DLL named name.dll from the sources given, with the entry
# DllEntry, hardened, reproducible, and loadable from Windows XP on.
function(add_runtime_free_dll name)
    add_library(${name} SHARED ${ARGN})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
    target_link_libraries(${name} PRIVATE runtime_free_code)
    target_link_options(${name} PRIVATE
        -nostdlib -s
        -Wl,--entry=_DllEntry@12
        -Wl,--dynamicbase,--nxcompat,--no-seh
        -Wl,--no-insert-timestamp
        -Wl,--major-os-version=5,--minor-os-version=1
        -Wl,--major-subsystem-version=5,--minor-subsystem-version=1
    )
    # The linker's own import library would name the symbols after the exports
    # (__kevent@16); it is kept out of the way of the ones that hosts use.
    set_target_properties(${name} PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/ld-import)
endfunction()
