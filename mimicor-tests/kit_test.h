// One of the kit's tests, as kit_row() in tests/ describes it; the build writes the table of
// them all, KIT_TESTS, into kit_table.h.
#pragma once

#include <stdint.h>

// The most arguments a test's program takes.
const int KIT_ARGS = 8;

struct KitTest {
    const char* name;
    const char* program;           // the program's file in the kit's folder
    bool input;                    // it types or clicks
    bool x64;                      // a 64-bit program, in the kit's folder x64 beside the 64-bit DLL
    int32_t exit;                  // the exit code that passes
    const char* args[KIT_ARGS];    // nullptr after the last; "<kit>" at the start of one stands for the kit's folder
};
