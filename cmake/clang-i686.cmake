# Cross-compiles for 32-bit Windows with Debian's clang and lld of cmake/llvm.cmake: the
# runtime-free DLLs, which lld can make CFG-aware (GNU ld writes no load configuration or guard table).
include(${CMAKE_CURRENT_LIST_DIR}/llvm.cmake)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER clang-${LLVM_MAJOR})
set(CMAKE_CXX_COMPILER clang++-${LLVM_MAJOR})
set(CMAKE_C_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_CXX_COMPILER_TARGET i686-w64-mingw32)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
# Named in full: plain ld.lld may be lld 14, which rejects --guard-cf and writes export base 0.
find_program(LLD ld.lld-${LLVM_MAJOR} REQUIRED)
# The MinGW folder as the link's root: else clang adds the library folder of the installed GCC,
# whose version the PDB then records in the linker's command line.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-fuse-ld=lld --ld-path=${LLD} --sysroot=/usr/i686-w64-mingw32")
# Nothing here links a C runtime, so the compiler checks do not link at all.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
