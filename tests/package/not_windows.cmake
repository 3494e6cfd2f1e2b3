# The same consumer configured for Linux with this machine's own compiler: find_package
# refuses the package with the reason its version file gives.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
configure_consumer(${SOURCE_DIR}/tests/package/consumer "" result output)

# The reason, as the version file gives it to a 64-bit Linux project.
function(refusal var)
    set(CMAKE_SIZEOF_VOID_P 8)
    set(WIN32 "")
    set(CMAKE_SYSTEM_NAME Linux)
    include(${TREE}/lib/cmake/Mimicor/MimicorConfigVersion.cmake)
    if(NOT PACKAGE_VERSION_UNSUITABLE)
        message(FATAL_ERROR "the version file accepts a Linux project")
    endif()
    set(${var} "${PACKAGE_VERSION}" PARENT_SCOPE)
endfunction()
refusal(version)
message("the version file says: ${version}")
if(NOT version MATCHES "^[0-9.]+, for 32-bit and 64-bit Windows programs only: this project builds 64-bit Linux code$")
    message(FATAL_ERROR "the version file does not say why it refuses a Linux project")
endif()

string(FIND "${output}" "MimicorConfig.cmake, version: ${version}\n" at)
if(result EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "expected configuring to fail with \"${version}\"; exit code ${result}:\n${output}")
endif()

# The guide shows the same words.
readme_block(${SOURCE_DIR}/release/guides/c-and-cpp.md cmake-blocks 2 shown)
string(FIND "${shown}" "MimicorConfig.cmake, version: ${version}\n" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the C and C++ guide's refusal is not the version file's:\n${shown}")
endif()
