# The MSVC-style consumer of clang-msvc.cmake, for x64.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(MSVC_TARGET x86_64-pc-windows-msvc)
include(${CMAKE_CURRENT_LIST_DIR}/clang-msvc.cmake)
