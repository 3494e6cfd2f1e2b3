# What every build of ours compiles with: the Windows programs, the DLLs' own build and the
# native tests. Warnings are errors (WARNINGS also goes to the test scripts that compile a
# file themselves), and no program holds a path of the machine that built it.
cmake_path(GET CMAKE_CURRENT_LIST_DIR PARENT_PATH MIMICOR_ROOT)
set(WARNINGS -Wall -Wextra -Werror)
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${WARNINGS};-ffile-prefix-map=${MIMICOR_ROOT}/=>")
