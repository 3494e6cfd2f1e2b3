// The shipped DLL's exact platform calls: its imports are pointed at recorders,
// and every case of the shared tables is run through its exports.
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

// Runs one table, with the record aligned and at an odd address.
static void run_table(const Case* cases, size_t count)
{
    char why[256] = "";
    for (size_t i = 0; i < count; ++i)
        for (uint32_t shift : {0u, 1u})
            check(check_case(cases[i], shift, invoke, why, sizeof why), "%s (record at byte %u)", why, shift);
}

int main()
{
    mimicor = load_mimicor();
    record_imports(mimicor.module);
    run_table(KEY_CASES, sizeof KEY_CASES / sizeof KEY_CASES[0]);
    run_table(MOUSE_CASES, sizeof MOUSE_CASES / sizeof MOUSE_CASES[0]);
    run_table(CURSOR_CASES, sizeof CURSOR_CASES / sizeof CURSOR_CASES[0]);
    return finish();
}
