// A host linked against the MinGW import library, calling kevent, mevent and
// mspos by their C names from mimicor.h: the program imports the decorated
// exports, and each call reaches the DLL.
#define MIMICOR_LINKED
#include "include/mimicor.h"

#include <stdio.h>
#include <string.h>

#include <set>
#include <string>

#include "tests/cases/recorder.h"
#include "tests/wine/harness.h"

// The names this program imports from Mimicor.dll, in its own import table, sorted.
static std::string imported_names()
{
    std::set<std::string> names;
    for_each_import(GetModuleHandleA(nullptr), [&names](const char* dll, const char* name, DWORD*) {
        if (_stricmp(dll, "Mimicor.dll") == 0)
            names.insert(name != nullptr ? name : "(by ordinal)");
    });
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : " ") + name;
    return list;
}

int main()
{
    const std::string names = imported_names();
    check(names == "_kevent@16 _mevent@16 _mspos@16", "imports from Mimicor.dll: %s", names.c_str());

    record_imports(GetModuleHandleA("Mimicor.dll"));
    recorder.desktop = {0x10020, 100, 200, false};
    check(kevent('A', 0, 0, MIMICOR_ONE_KEY) == MIMICOR_OK && recorder.count == 3 && recorder.calls[0] == key_down('A', 0),
          "kevent through the import library");
    recorder.count = 0;
    check(mevent(MIMICOR_LEFT_CLICK, 10, 20, 0) == MIMICOR_OK && recorder.count == 5 &&
              recorder.calls[2] == cursor(110, 220),
          "mevent through the import library");
    check(mevent(10, 0, 0, 0) == MIMICOR_REFUSED, "mevent refuses action 10");
    recorder.count = 0;
    uint8_t record[64];
    make_record(record, reinterpret_cast<HWND>(0x20040));
    check(mspos(record, 0, 0, MIMICOR_RELATIVE) == MIMICOR_OK && recorder.count == 3 &&
              recorder.calls[0] == activate(0x20040) && recorder.calls[2] == cursor(103, 221),
          "mspos through the import library");
    return finish();
}
