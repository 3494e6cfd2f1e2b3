# A consumer built the MSVC way without Visual Studio: clang for the MSVC target, linked
# by lld-link. There is no MSVC runtime here, so CMake's compiler check makes a library.
# For x86, unless clang-msvc-x64.cmake set the x64 target first.
set(CMAKE_SYSTEM_NAME Windows)
if(NOT MSVC_TARGET)
    set(CMAKE_SYSTEM_PROCESSOR x86)
    set(MSVC_TARGET i686-pc-windows-msvc)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/llvm.cmake)
find_program(CMAKE_C_COMPILER clang-${LLVM_MAJOR} REQUIRED)
# CMake asks for a resource compiler on Windows even where no resource is compiled.
find_program(CMAKE_RC_COMPILER llvm-rc-${LLVM_MAJOR} REQUIRED)
set(CMAKE_C_COMPILER_TARGET ${MSVC_TARGET})
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "No system libraries: the host imports only from Mimicor.dll")
