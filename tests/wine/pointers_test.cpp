// Records in awkward memory: a null record, a page that cannot be read, a record
// that ends where readable memory ends, every alignment, a read-only page, a handle with
// its high bit set, and on x64 a record above 4 GiB.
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

#if defined(_WIN64)
// A page of its own at an address, or nullptr when that is taken.
static uint8_t* page_at(uint64_t address, uint32_t page)
{
    return static_cast<uint8_t*>(VirtualAlloc(reinterpret_cast<void*>(address), page, MEM_COMMIT | MEM_RESERVE,
                                              PAGE_READWRITE));
}

// A record above 4 GiB, with a decoy where its address cut to 32 bits points: a DLL that cuts
// the pointer reads the decoy's handle (or faults, when no decoy could be placed), never the record's.
static void check_record_above_4gib(uint32_t page)
{
    const uint32_t decoyWindow = 0x30050;
    const uint64_t four_gib = 0x100000000ull;
    uint8_t* decoy = nullptr;
    uint8_t* high = nullptr;
    for (uint64_t low = 0x10000000; low < 0x80000000 && high == nullptr; low += 0x01000000) {
        decoy = page_at(low, page);
        for (uint64_t k = 1; k < 256 && decoy != nullptr && high == nullptr; ++k)
            high = page_at(k * four_gib + low, page);
        if (high == nullptr && decoy != nullptr)
            VirtualFree(decoy, 0, MEM_RELEASE);
    }
    if (high == nullptr) {
        decoy = nullptr;
        high = static_cast<uint8_t*>(VirtualAlloc(nullptr, page, MEM_COMMIT | MEM_RESERVE | MEM_TOP_DOWN, PAGE_READWRITE));
    }
    check(high != nullptr && reinterpret_cast<uintptr_t>(high) >= four_gib, "a page above 4 GiB, got %p", high);
    if (high == nullptr)
        return;
    if (decoy != nullptr)
        fill_record(decoy, decoyWindow);
    printf("figure: a record at %p, a decoy where its address cut to 32 bits points: %s\n", high,
           decoy != nullptr ? "yes" : "no");
    fill_record(high, WINDOW);
    place("record above 4 GiB", high, RECORD_SIZE, 0, 0, RELATIVE_CALLS, 3);
    VirtualFree(high, 0, MEM_RELEASE);
    if (decoy != nullptr)
        VirtualFree(decoy, 0, MEM_RELEASE);
}
#endif

// A handle with its high bit set reaches the system widened by its sign, at every alignment
// (the recording imports check the widening).
static void check_high_bit_handle()
{
    const uint32_t window = 0x80001234;
    const Call calls[] = {activate(window), rect(window), cursor(103, 221)};
    alignas(8) uint8_t buffer[RECORD_SIZE + 4];
    for (uint32_t shift = 0; shift < 4; ++shift) {
        char what[64];
        snprintf(what, sizeof what, "handle 0x80001234 at alignment %u", shift);
        memset(buffer, RECORD_GARBAGE, sizeof buffer);
        fill_record(buffer + shift, window);
        place(what, buffer + shift, RECORD_SIZE, 0, 0, calls, 3);
    }
}

int main()
{
    mimicor = load_mimicor();
    record_imports(mimicor.module);
    recorder.desktop = {0x10020, 100, 200, false};
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const uint32_t page = system.dwPageSize;
#if defined(_WIN64)
    // First: a DLL that cuts the pointer may fault on the records below, which the stack may hold.
    check_record_above_4gib(page);
#endif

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

    check_high_bit_handle();
    return finish();
}
