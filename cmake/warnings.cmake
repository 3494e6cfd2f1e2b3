# The warnings every program of ours is compiled with, as errors: the Windows build,
# the native tests, and the single files the test scripts compile.
set(WARNINGS -Wall -Wextra -Werror)
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${WARNINGS}>")
