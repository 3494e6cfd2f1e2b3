# A consumer built the MSVC way without Visual Studio: clang for the MSVC target, linked
# by lld-link. There is no MSVC runtime here, so CMake's compiler check makes a library.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/llvm.cmake)
find_program(CMAKE_C_COMPILER clang-${LLVM_MAJOR} REQUIRED)
# CMake asks for a resource compiler on Windows even where no resource is compiled.
find_program(CMAKE_RC_COMPILER llvm-rc-${LLVM_MAJOR} REQUIRED)
set(CMAKE_C_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "No system libraries: the host imports only from Mimicor.dll")
