// The shipped DLL's exact platform calls: its imports are pointed at recorders,
// and every case of the shared tables is run through its exports, with the host's record
// on the stack and, for a 64-bit DLL, above 4 GiB.
#include <stdio.h>

#include "tests/cases/cursor.h"
#include "tests/cases/key.h"
#include "tests/cases/mouse.h"
#include "tests/wine/harness.h"

static Mimicor mimicor;

// Calls an export of the DLL as a host does.
static int32_t invoke(Export fn, const void* record, const int32_t* args)
{
    return invoke_export(mimicor, fn, record, args);
}

// A record's buffer at the top of the address space: above 4 GiB in a 64-bit process, so a
// pointer cut to 32 bits misses it. nullptr when it cannot be had.
static uint8_t* high_buffer()
{
    void* at = VirtualAlloc(nullptr, RECORD_BUFFER_SIZE, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE);
    const bool high = sizeof(void*) == 4 || reinterpret_cast<uintptr_t>(at) > UINT32_MAX;
    check(at != nullptr && high, "a record above 4 GiB: VirtualAlloc gave %p", at);
    return high ? static_cast<uint8_t*>(at) : nullptr;
}

// Runs one table, with the record aligned and at an odd address, on the stack and high up.
static void run_table(const Case* cases, size_t count, uint8_t* high)
{
    char why[256] = "";
    alignas(8) uint8_t stack[RECORD_BUFFER_SIZE];
    for (size_t i = 0; i < count; ++i)
        for (uint8_t* buffer : {stack, high})
            for (uint32_t shift : {0u, 1u})
                if (buffer != nullptr)
                    check(check_case_in(buffer, cases[i], shift, invoke, why, sizeof why), "%s (record at %p)", why,
                          static_cast<void*>(buffer + shift));
}

int main()
{
    mimicor = load_mimicor();
    record_imports(mimicor.module);
    uint8_t* high = high_buffer();
    run_table(KEY_CASES, sizeof KEY_CASES / sizeof KEY_CASES[0], high);
    run_table(MOUSE_CASES, sizeof MOUSE_CASES / sizeof MOUSE_CASES[0], high);
    run_table(CURSOR_CASES, sizeof CURSOR_CASES / sizeof CURSOR_CASES[0], high);
    return finish();
}
