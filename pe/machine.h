// The machines a PE file or Windows itself runs on, by the numbers the COFF header and
// IsWow64Process2 give, and their usual names: one list for the reader and the environment.
#pragma once

#include <stdint.h>

const uint16_t MACHINE_I386 = 0x14c;
const uint16_t MACHINE_AMD64 = 0x8664;
const uint16_t MACHINE_ARM64 = 0xaa64;

// A machine's usual name: "x86", "x64", "ARM64", or "another machine" for any other value.
inline const char* machine_name(uint16_t machine)
{
    switch (machine) {
    case MACHINE_I386: return "x86";
    case MACHINE_AMD64: return "x64";
    case MACHINE_ARM64: return "ARM64";
    }
    return "another machine";
}
