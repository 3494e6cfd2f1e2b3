# The Go module's build steps and native tests, run with -D GO= -D MODULE= -D GO_DIR= and:
#   -D GOARCH= -D OUT=          the module's test binary for windows/GOARCH, at OUT
#   -D STEP=vet                 go vet for windows/386 and windows/amd64
#   -D STEP=values              values.go against the header (the generator's own test)
#   -D STEP=guide -D GUIDE= -D READMEBLOCK= -D ZIP_MODULE=
#                               the host guide's go.mod and program, built for both targets
#                               against the module's folder of the release zip (ZIP_MODULE)
#   -D STEP=other-release -D DEBIAN_ROOT= -D SHARE=
#                               go vet and the test binaries by the Go of the other Debian release
cmake_minimum_required(VERSION 3.25)

# go(ARCH DIR ARGS...): runs go with ARGS in DIR for windows/ARCH ("" for this machine), offline,
# with its cache in the build folder; fails with go's output.
function(go arch dir)
    set(target)
    if(arch)
        set(target GOOS=windows GOARCH=${arch})
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${target} CGO_ENABLED=0 GOFLAGS=-buildvcs=false GOPROXY=off
            GOTOOLCHAIN=local GOTELEMETRY=off GOCACHE=${GO_DIR}/cache GOPATH=${GO_DIR}/path ${GO} ${ARGN}
        WORKING_DIRECTORY ${dir} RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(failed)
        message(FATAL_ERROR "go ${ARGN} for windows/${arch} in ${dir}:\n${output}")
    endif()
endfunction()

if(DEFINED GOARCH)
    go(${GOARCH} ${MODULE} test -c -o ${OUT} .)
elseif(STEP STREQUAL vet)
    foreach(arch 386 amd64)
        go(${arch} ${MODULE} vet ./...)
    endforeach()
elseif(STEP STREQUAL values)
    go("" ${MODULE} test ./internal/mkvalues)
elseif(STEP STREQUAL guide)
    include(${READMEBLOCK})
    set(work ${GO_DIR}/guide)
    file(REMOVE_RECURSE ${work})
    # The guide's layout: the zip's module folder copied beside the host's own.
    file(COPY ${ZIP_MODULE}/ DESTINATION ${work}/mimicor-go)
    readme_block(${GUIDE} go-host 0 go_mod)
    readme_block(${GUIDE} go-host 1 main_go)
    file(WRITE ${work}/host/go.mod "${go_mod}")
    file(WRITE ${work}/host/main.go "${main_go}")
    foreach(arch 386 amd64)
        go(${arch} ${work}/host vet .)
        go(${arch} ${work}/host build -o host-${arch}.exe .)
    endforeach()
elseif(STEP STREQUAL other-release)
    file(STRINGS /etc/os-release codename REGEX "^VERSION_CODENAME=")
    if(codename STREQUAL "VERSION_CODENAME=bookworm")
        set(release trixie)
    else()
        set(release bookworm)
    endif()
    execute_process(COMMAND ${DEBIAN_ROOT} why-not ${release} OUTPUT_VARIABLE reason OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE cannot)
    if(cannot)
        message("not run: ${reason}")
        return()
    endif()
    # Installs what the root lacks, Go among it.
    execute_process(COMMAND ${DEBIAN_ROOT} path ${release} RESULT_VARIABLE failed ERROR_VARIABLE output)
    if(failed)
        message(FATAL_ERROR "the Debian ${release} root: ${output}")
    endif()
    # The root sees only the build folder: the module goes there.
    set(work ${GO_DIR}/${release})
    file(REMOVE_RECURSE ${work}/module)
    file(COPY ${MODULE}/ DESTINATION ${work}/module)
    set(GO_DIR ${work})
    set(GO ${DEBIAN_ROOT} run ${release} ${SHARE} /usr/bin/go)
    foreach(arch 386 amd64)
        go(${arch} ${work}/module vet ./...)
        go(${arch} ${work}/module test -c -o ${work}/${arch}/mimicor.test.exe .)
    endforeach()
    execute_process(COMMAND ${GO} version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE)
    message("built and vetted by ${version} in the Debian ${release} root")
else()
    message(FATAL_ERROR "go.cmake: no GOARCH or STEP given")
endif()
