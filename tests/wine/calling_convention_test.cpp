// The calling contract of every export, seen from the machine: the callee
// removes its 16 bytes of arguments and keeps EBX, ESI, EDI and EBP.
#include <stdio.h>

#include "checks/probe.h"
#include "tests/cases/cursor.h"
#include "tests/cases/key.h"
#include "tests/cases/mouse.h"
#include "tests/wine/harness.h"

// Calls one export a million times, cycling through every case's arguments.
static void probe(const char* name, void* function, const Case* cases, size_t count, const void* record)
{
    const uint32_t calls = 1000000;
    uint32_t drifted = 0, clobbered = 0;
    for (uint32_t n = 0; n < calls; ++n) {
        const Case& c = cases[n % count];
        int32_t args[4] = {c.args[0], c.args[1], c.args[2], c.args[3]};
        if (record != nullptr)
            args[0] = static_cast<int32_t>(reinterpret_cast<uintptr_t>(record));
        int32_t report[3];
        probe_call(function, args, report);
        drifted += report[0] != 0;
        clobbered += report[1] != 0;
        if (n < count && (report[0] != 0 || report[1] != 0))
            printf("%s(%s): stack moved by %ld bytes, register mask %lx\n", name, c.name, static_cast<long>(report[0]),
                   static_cast<unsigned long>(report[1]));
    }
    printf("figure: %s: %u calls, %u moved the stack pointer, %u changed a callee-saved register\n", name, calls, drifted,
           clobbered);
    check(drifted == 0, "%s: %u of %u calls left the stack pointer elsewhere", name, drifted, calls);
    check(clobbered == 0, "%s: %u of %u calls changed EBX, ESI, EDI or EBP", name, clobbered, calls);
}

int main()
{
    Mimicor mimicor = load_mimicor();
    record_imports(mimicor.module);
    uint8_t record[RECORD_SIZE];
    make_record(record, reinterpret_cast<HWND>(static_cast<uintptr_t>(HOST)));
    probe("_kevent@16", reinterpret_cast<void*>(mimicor.kevent), KEY_CASES, sizeof KEY_CASES / sizeof KEY_CASES[0],
          nullptr);
    probe("_mevent@16", reinterpret_cast<void*>(mimicor.mevent), MOUSE_CASES,
          sizeof MOUSE_CASES / sizeof MOUSE_CASES[0], nullptr);
    probe("_mspos@16", reinterpret_cast<void*>(mimicor.mspos), CURSOR_CASES,
          sizeof CURSOR_CASES / sizeof CURSOR_CASES[0], record);
    return finish();
}
