// Calls a function that should follow the Win32 API calling convention and reports what
// it did to the machine: on x86 whether it removed its 16 bytes of arguments and kept EBX,
// ESI, EDI and EBP; on x64 whether it left the stack pointer as it was and kept RBX, RBP, RSI,
// RDI, R12 to R15 and XMM6 to XMM15. A function that breaks the convention cannot harm the
// caller through it.
#pragma once

#include <stdint.h>

// probe_call(function, args, report) passes args[0]..args[3] (pushed on x86, in rcx, rdx, r8
// and r9 whole on x64), loads sentinels into the callee-saved registers and calls. report[0] is
// the stack pointer after the call less the one before the arguments (0 when the callee left it
// as the convention says), report[1] a mask of the registers that changed (PROBE_*), report[2]
// the result. The stack pointer is restored whatever the callee did. One thread at a time.
extern "C" void probe_call(void* function, const uintptr_t* args, int32_t* report);

// Register mask bits of report[1]; on x64 the first four stand for RBX, RSI, RDI and RBP.
const uint32_t PROBE_EBX = 1, PROBE_ESI = 2, PROBE_EDI = 4, PROBE_EBP = 8;
const uint32_t PROBE_R12 = 16, PROBE_R13 = 32, PROBE_R14 = 64, PROBE_R15 = 128;
const uint32_t PROBE_XMM6 = 256;  // XMM6 to XMM15 are this bit and the nine above it

// The callee-saved registers by name, in the mask's bit order.
#if defined(_WIN64)
inline constexpr const char* PROBE_REGISTER_NAMES[] = {"RBX", "RSI", "RDI", "RBP", "R12", "R13", "R14",
                                                       "R15", "XMM6", "XMM7", "XMM8", "XMM9", "XMM10", "XMM11",
                                                       "XMM12", "XMM13", "XMM14", "XMM15"};
#else
inline constexpr const char* PROBE_REGISTER_NAMES[] = {"EBX", "ESI", "EDI", "EBP"};
#endif

struct Probe {
    int32_t stackMoved;        // bytes; -16 for a cdecl callee on x86
    uint32_t changedRegisters; // PROBE_* mask
    int32_t result;
};

// Calls function(a, b, c, d) through probe_call; a is the first argument whole, a pointer or
// a 32-bit integer widened by its sign.
Probe probe_export(void* function, uintptr_t a, int32_t b, int32_t c, int32_t d);
