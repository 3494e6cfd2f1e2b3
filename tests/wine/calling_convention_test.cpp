// The calling contract of every export, seen from the machine. On x86 the callee removes its
// 16 bytes of arguments and keeps EBX, ESI, EDI and EBP. On x64 it leaves the stack pointer as
// it was, keeps RBX, RBP, RSI, RDI, R12 to R15 and XMM6 to XMM15, and reads only the low half of
// each 32-bit argument: the probe fills the high halves with garbage, as a caller may. Every
// call still makes its case's calls and result, and the recording imports check the stack's
// alignment at each of the DLL's calls into the system.
#include <stdio.h>

#include "checks/loading.h"
#include "checks/probe.h"
#include "tests/cases/cursor.h"
#include "tests/cases/key.h"
#include "tests/cases/mouse.h"
#include "tests/wine/harness.h"

// A 32-bit argument as a register holds it; on x64 the high half is whatever the caller left there.
static uintptr_t argument(int32_t value)
{
#if defined(_WIN64)
    return 0xA5A5A5A500000000ull | static_cast<uint32_t>(value);
#else
    return static_cast<uint32_t>(value);
#endif
}

// What the probe saw over one export's calls.
struct Tally {
    uint32_t calls, drifted, clobbered;
    uint32_t changed;  // the registers any call changed
};

// Calls one export through the probe, as check_case invokes it, and counts what the probe saw.
// A cursor case's first argument is the record's address, whole.
static int32_t probed(void* function, bool cursor, const void* record, const int32_t* args, Tally& tally)
{
    uintptr_t passed[4] = {argument(args[0]), argument(args[1]), argument(args[2]), argument(args[3])};
    if (cursor)
        passed[0] = reinterpret_cast<uintptr_t>(record);
    int32_t report[3];
    probe_call(function, passed, report);
    tally.calls++;
    tally.drifted += report[0] != 0;
    tally.clobbered += report[1] != 0;
    tally.changed |= static_cast<uint32_t>(report[1]);
    return report[2];
}

// Plays every case of one export through the probe until it made a million calls.
static void probe(const char* name, void* function, const Case* cases, size_t count, bool cursor)
{
    Tally tally = {};
    uint32_t wrong = 0;
    char why[256];
    for (uint32_t n = 0; tally.calls < 1000000; ++n) {
        const Case& c = cases[n % count];
        const bool ok = check_case(c, n % 4, [&](Export, const void* record, const int32_t* args) {
            return probed(function, cursor, record, args, tally);
        }, why, sizeof why);
        if (!ok && ++wrong <= 5)
            check(false, "%s: %s", name, why);
    }
    printf("figure: %s: %u calls, %u moved the stack pointer, %u changed a callee-saved register\n", name, tally.calls,
           tally.drifted, tally.clobbered);
    fflush(stdout);
    check(tally.drifted == 0, "%s: %u of %u calls left the stack pointer elsewhere", name, tally.drifted, tally.calls);
    check(tally.clobbered == 0, "%s: %u of %u calls changed%s", name, tally.clobbered, tally.calls,
          changed_registers(tally.changed).c_str());
    check(wrong == 0, "%s: %u cases went wrong through the probe", name, wrong);
}

int main()
{
    Mimicor mimicor = load_mimicor();
    record_imports(mimicor.module);
    probe("_kevent@16", reinterpret_cast<void*>(mimicor.kevent), KEY_CASES, sizeof KEY_CASES / sizeof KEY_CASES[0],
          false);
    probe("_mevent@16", reinterpret_cast<void*>(mimicor.mevent), MOUSE_CASES,
          sizeof MOUSE_CASES / sizeof MOUSE_CASES[0], false);
    probe("_mspos@16", reinterpret_cast<void*>(mimicor.mspos), CURSOR_CASES,
          sizeof CURSOR_CASES / sizeof CURSOR_CASES[0], true);
    return finish();
}
