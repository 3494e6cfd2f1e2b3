// Bad record pointers: a null record, a pointer to a page that cannot be read,
// and a record that ends where readable memory ends.
#include <stdio.h>

#include "tests/cases/recorder.h"
#include "tests/wine/harness.h"

int main()
{
    Mimicor mimicor = load_mimicor();
    record_imports(mimicor.module);
    recorder.desktop = {0x10020, 100, 200, false};
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const uint32_t page = system.dwPageSize;

    // Two pages: readable, then no access at all.
    uint8_t* pages = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old;
    VirtualProtect(pages + page, page, PAGE_NOACCESS, &old);
    uint8_t* unreadable = pages + page;

    // A null record in relative mode is refused without a platform call.
    recorder.count = 0;
    check(mimicor.mspos(nullptr, 10, 20, 0) == -1 && recorder.count == 0, "null record, relative: -1 and no call");

    // In absolute mode the record is never touched, so an unreadable one is harmless.
    recorder.count = 0;
    const int32_t absolute = mimicor.mspos(unreadable, 10, 20, 1);
    check(absolute == 0 && recorder.count == 1 && recorder.calls[0] == cursor(10, 20),
          "unreadable record, absolute: the cursor placed and nothing read");

    // A record whose handle field is its last readable bytes: only those four are read.
    uint8_t* record = unreadable - (RECORD_HANDLE_AT + 4);
    make_record(pages, nullptr);
    const uint32_t handle = 0x20040;
    memcpy(record + RECORD_HANDLE_AT, &handle, 4);
    recorder.count = 0;
    const int32_t relative = mimicor.mspos(record, 0, 0, 0);
    check(relative == 0 && recorder.count == 3 && recorder.calls[0] == activate(handle) &&
              recorder.calls[2] == cursor(103, 221),
          "record ending at unreadable memory: handle read, cursor at (103, 221)");

    // The same at every alignment.
    for (uint32_t shift = 1; shift < 4; ++shift) {
        uint8_t* odd = pages + shift;
        memcpy(odd + RECORD_HANDLE_AT, &handle, 4);
        recorder.count = 0;
        mimicor.mspos(odd, 1, 1, 0);
        check(recorder.count == 3 && recorder.calls[0] == activate(handle), "record at alignment %u", shift);
    }
    VirtualFree(pages, 0, MEM_RELEASE);
    return finish();
}
