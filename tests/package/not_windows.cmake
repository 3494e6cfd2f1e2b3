# The same consumer configured for 64-bit Windows: find_package refuses the package
# with the reason its version file gives.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
configure_consumer(${SOURCE_DIR}/tests/package/consumer ${SOURCE_DIR}/tests/package/mingw-x86_64.cmake result output)

# The reason, as the version file gives it to a 64-bit Windows project.
function(refusal var)
    set(CMAKE_SIZEOF_VOID_P 8)
    set(WIN32 1)
    set(CMAKE_SYSTEM_NAME Windows)
    include(${TREE}/lib/cmake/Mimicor/MimicorConfigVersion.cmake)
    if(NOT PACKAGE_VERSION_UNSUITABLE)
        message(FATAL_ERROR "the version file accepts a 64-bit project")
    endif()
    set(${var} "${PACKAGE_VERSION}" PARENT_SCOPE)
endfunction()
refusal(version)
message("the version file says: ${version}")
if(NOT version MATCHES "^[0-9.]+, for 32-bit Windows programs only: this project builds 64-bit Windows code$")
    message(FATAL_ERROR "the version file does not say why it refuses a 64-bit project")
endif()

string(FIND "${output}" "MimicorConfig.cmake, version: ${version}\n" at)
if(result EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "expected configuring to fail with \"${version}\"; exit code ${result}:\n${output}")
endif()

# The zip README shows the same words.
readme_block(${SOURCE_DIR}/release/README.md cmake-blocks 2 shown)
string(FIND "${shown}" "MimicorConfig.cmake, version: ${version}\n" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the zip README's refusal is not the version file's:\n${shown}")
endif()
