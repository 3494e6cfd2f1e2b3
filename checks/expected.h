// What Mimicor.dll declares in its file: module name, the three exports with their
// ordinals, and the seven imports. The file checks of mimicor-check and the image
// tests both compare against these; the export names come from mimicor.h.
#pragma once

#include <stdint.h>

#include "include/mimicor.h"
#include "pe/machine.h"

struct ExpectedExport {
    const char* name;
    uint32_t ordinal;
};

struct ExpectedImport {
    const char* dll;
    const char* function;
};

// The machine of the DLL a checker of this build checks, which is the one a host of its own
// bitness loads; and the other one's, which the other checker checks.
#if defined(_WIN64)
inline constexpr uint16_t EXPECTED_MACHINE = MACHINE_AMD64;
inline constexpr const char* EXPECTED_KIND = "64-bit x64 PE32+ DLL";
inline constexpr const char* EXPECTED_BITS = "64-bit";
inline constexpr uint16_t OTHER_MACHINE = MACHINE_I386;
inline constexpr const char* OTHER_BITS = "32-bit";
#else
inline constexpr uint16_t EXPECTED_MACHINE = MACHINE_I386;
inline constexpr const char* EXPECTED_KIND = "32-bit x86 PE DLL";
inline constexpr const char* EXPECTED_BITS = "32-bit";
inline constexpr uint16_t OTHER_MACHINE = MACHINE_AMD64;
inline constexpr const char* OTHER_BITS = "64-bit";
#endif

// The name in the export table, which the loader reports as the module's own.
inline constexpr const char* EXPECTED_MODULE_NAME = "Mimicor.dll";

// Ordinals start at 1 and there are no unnamed ones.
inline constexpr uint32_t EXPECTED_ORDINAL_BASE = 1;

// In the export name table's order, which is also the order of the ordinals.
inline constexpr ExpectedExport EXPECTED_EXPORTS[] = {
    {MIMICOR_KEVENT_NAME, 1},
    {MIMICOR_MEVENT_NAME, 2},
    {MIMICOR_MSPOS_NAME, 3},
};
inline constexpr uint32_t EXPECTED_EXPORT_COUNT = sizeof EXPECTED_EXPORTS / sizeof EXPECTED_EXPORTS[0];

// By DLL, then by function name in byte order.
inline constexpr ExpectedImport EXPECTED_IMPORTS[] = {
    {"KERNEL32.dll", "Sleep"},
    {"USER32.dll", "GetForegroundWindow"},
    {"USER32.dll", "GetWindowRect"},
    {"USER32.dll", "SetActiveWindow"},
    {"USER32.dll", "SetCursorPos"},
    {"USER32.dll", "keybd_event"},
    {"USER32.dll", "mouse_event"},
};
inline constexpr uint32_t EXPECTED_IMPORT_COUNT = sizeof EXPECTED_IMPORTS / sizeof EXPECTED_IMPORTS[0];
static_assert(EXPECTED_IMPORT_COUNT == 7, "the DLL imports seven system services");

// Whether the ordinals run from the base without a gap, as the export table's function list does.
constexpr bool ordinals_run_from_base()
{
    for (uint32_t i = 0; i < EXPECTED_EXPORT_COUNT; ++i)
        if (EXPECTED_EXPORTS[i].ordinal != EXPECTED_ORDINAL_BASE + i)
            return false;
    return true;
}
static_assert(ordinals_run_from_base(), "ordinals 1, 2, 3 in name order");
