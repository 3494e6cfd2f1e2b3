// Records in awkward memory: a null record, a page that cannot be read, a record
// that ends where readable memory ends, every alignment, and a read-only page.
// Every call must make exactly its calls and leave every byte of the record as it was.
#include <stdio.h>

#include "tests/cases/recorder.h"
#include "tests/wine/harness.h"

static Mimicor mimicor;
const uint32_t WINDOW = 0x20040;
// The calls of a relative placement at (0, 0) from a window whose corner is (100, 200).
static const Call RELATIVE_CALLS[] = {activate(WINDOW), rect(WINDOW), cursor(103, 221)};

// Calls mspos on record and compares result, calls and the bytes record..record+size with before.
static void place(const char* what, const uint8_t* record, uint32_t size, int32_t mode, int32_t expectedResult,
                  const Call* expected, uint32_t expectedCount)
{
    uint8_t before[RECORD_SIZE] = {};
    if (record != nullptr)
        memcpy(before, record, size);
    recorder.count = 0;
    const int32_t result = mimicor.mspos(record, 0, 0, mode);
    char why[256];
    check(same_calls(expected, expectedCount, expectedResult, result, what, why, sizeof why), "%s", why);
    check(record == nullptr || memcmp(before, record, size) == 0, "%s: the record was written", what);
}

int main()
{
    mimicor = load_mimicor();
    record_imports(mimicor.module);
    recorder.desktop = {0x10020, 100, 200, false};
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const uint32_t page = system.dwPageSize;

    // Two pages: readable, then no access at all.
    uint8_t* pages = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old;
    check(VirtualProtect(pages + page, page, PAGE_NOACCESS, &old) != 0, "the second page made unreadable");
    uint8_t* unreadable = pages + page;

    // A null record in relative mode is refused without a platform call.
    place("null record, relative", nullptr, 0, 0, -1, nullptr, 0);

    // In absolute mode the record is never touched, so an unreadable one is harmless.
    recorder.count = 0;
    const Call absolute[] = {cursor(10, 20)};
    const int32_t result = mimicor.mspos(unreadable, 10, 20, 1);
    char why[256];
    check(same_calls(absolute, 1, 0, result, "unreadable record, absolute", why, sizeof why), "%s", why);

    // A record whose handle field is its last readable bytes: only those four are read.
    const uint32_t tail = MIMICOR_RECORD_HANDLE_OFFSET + 4;
    uint8_t* at_end = unreadable - tail;
    memset(at_end, RECORD_GARBAGE, tail);
    memcpy(at_end + MIMICOR_RECORD_HANDLE_OFFSET, &WINDOW, 4);
    place("record ending at unreadable memory", at_end, tail, 0, 0, RELATIVE_CALLS, 3);

    // The same at every alignment, with garbage all around.
    for (uint32_t shift = 0; shift < 4; ++shift) {
        char what[64];
        snprintf(what, sizeof what, "record at alignment %u", shift);
        memset(pages, RECORD_GARBAGE, RECORD_SIZE + 4);
        fill_record(pages + shift, WINDOW);
        place(what, pages + shift, RECORD_SIZE, 0, 0, RELATIVE_CALLS, 3);
    }

    // A record in read-only memory: reading it is all a placement does, so the call succeeds.
    fill_record(pages, WINDOW);
    check(VirtualProtect(pages, page, PAGE_READONLY, &old) != 0, "the first page made read-only");
    place("read-only record, relative", pages, RECORD_SIZE, 0, 0, RELATIVE_CALLS, 3);
    place("read-only record, mode 7", pages, RECORD_SIZE, 7, 0, RELATIVE_CALLS, 3);
    VirtualFree(pages, 0, MEM_RELEASE);
    return finish();
}
