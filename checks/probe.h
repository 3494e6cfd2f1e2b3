// Calls a function that should follow the Win32 API calling convention and reports what
// it did to the machine: whether it removed its 16 bytes of arguments and kept EBX, ESI,
// EDI and EBP. A function that breaks the convention cannot harm the caller through it.
#pragma once

#include <stdint.h>

// probe_call(function, args, report) pushes args[3]..args[0], loads sentinels into the
// callee-saved registers and calls. report[0] is the stack pointer after the call less
// the one before the pushes (0 when the callee removed its arguments), report[1] a mask
// of the registers that changed (1 EBX, 2 ESI, 4 EDI, 8 EBP), report[2] the result.
// The stack pointer is restored whatever the callee did. One thread at a time.
extern "C" void probe_call(void* function, const int32_t* args, int32_t* report);

// Register mask bits of report[1]; on x64 the same four for RBX, RSI, RDI and RBP, and R12 to R15.
const uint32_t PROBE_EBX = 1, PROBE_ESI = 2, PROBE_EDI = 4, PROBE_EBP = 8;
const uint32_t PROBE_R12 = 16, PROBE_R13 = 32, PROBE_R14 = 64, PROBE_R15 = 128;

struct Probe {
    int32_t stackMoved;        // bytes; -16 for a cdecl callee
    uint32_t changedRegisters; // PROBE_* mask
    int32_t result;
};

// Calls function(a, b, c, d) through probe_call.
Probe probe_export(void* function, int32_t a, int32_t b, int32_t c, int32_t d);
