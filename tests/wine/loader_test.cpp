// What the Windows loader sees of the DLL: names, ordinals, its export
// directory, and a lifecycle that emits nothing.
#include <stdio.h>
#include <string.h>

#include "tests/wine/harness.h"

static const char* const EXPORTS[] = {"_kevent@16", "_mevent@16", "_mspos@16"};

// Names that must find nothing: undecorated, half decorated, wrong size, wrong case.
static const char* const WRONG_NAMES[] = {
    "kevent", "mevent", "mspos", "_kevent", "kevent@16", "_kevent@12", "_mevent@20", "_mspos@8", "_KEVENT@16",
    "DllEntry", "DllEntry@12", "_DllEntry@12", "DllMain",
};

// Every export by name and by ordinal, and nothing by any other name or ordinal.
static void check_lookups(HMODULE module)
{
    for (int i = 0; i < 3; ++i) {
        void* by_name = export_address(module, EXPORTS[i]);
        void* by_ordinal = export_address(module, MAKEINTRESOURCEA(i + 1));
        check(by_name != nullptr, "%s resolves by name", EXPORTS[i]);
        check(by_name == by_ordinal, "ordinal %d is %s", i + 1, EXPORTS[i]);
    }
    for (const char* name : WRONG_NAMES)
        check(export_address(module, name) == nullptr, "\"%s\" resolves to nothing", name);
    for (int ordinal : {0, 4, 5})
        check(export_address(module, MAKEINTRESOURCEA(ordinal)) == nullptr, "ordinal %d resolves to nothing", ordinal);
}

// The export directory of the module as loaded.
static void check_export_directory(HMODULE module)
{
    const uint8_t* base = reinterpret_cast<const uint8_t*>(module);
    const IMAGE_NT_HEADERS* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    const IMAGE_EXPORT_DIRECTORY* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
    const char* name = reinterpret_cast<const char*>(base + exports->Name);
    check(strcmp(name, "Mimicor.dll") == 0, "module name is \"%s\", expected \"Mimicor.dll\"", name);
    check(exports->Base == 1, "ordinal base is %lu", exports->Base);
    check(exports->NumberOfFunctions == 3, "%lu functions exported", exports->NumberOfFunctions);
    check(exports->NumberOfNames == 3, "%lu names exported", exports->NumberOfNames);
    const DWORD* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    const WORD* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
    const DWORD* functions = reinterpret_cast<const DWORD*>(base + exports->AddressOfFunctions);
    for (DWORD i = 0; i < exports->NumberOfNames && i < 3; ++i) {
        const char* exported = reinterpret_cast<const char*>(base + names[i]);
        check(strcmp(exported, EXPORTS[i]) == 0, "name %lu is \"%s\", expected \"%s\"", i, exported, EXPORTS[i]);
        check(ordinals[i] == i, "name %lu has ordinal index %u", i, ordinals[i]);
        // A forwarder's address would point into the export directory itself.
        const DWORD rva = functions[ordinals[i]];
        check(rva < entry.VirtualAddress || rva >= entry.VirtualAddress + entry.Size, "%s is not a forwarder",
              EXPORTS[i]);
    }
}

// A thread that does nothing, to send thread attach and detach through the entry.
static DWORD WINAPI idle(void*)
{
    return 0;
}

// Loads and unloads the module many times, with threads starting and ending meanwhile:
// the cursor, the active and the foreground window stay as they were, and the hooks see
// nothing. A key of our own afterwards proves the hooks were listening.
static void check_lifecycle_is_silent()
{
    HWND front = CreateWindowExA(0, "STATIC", "front", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(front);
    pump_for(100);
    check(move_cursor(321, 234) && GetForegroundWindow() == front && GetActiveWindow() == front,
          "could not set the scene: a window in front and active, the cursor at (321, 234)");

    hooks_clear();
    for (int i = 0; i < 200; ++i) {
        HMODULE module = LoadLibraryA("Mimicor.dll");
        check(module != nullptr, "load %d", i);
        if (i % 20 == 0) {
            HANDLE thread = CreateThread(nullptr, 0, idle, nullptr, 0, nullptr);
            WaitForSingleObject(thread, INFINITE);
            CloseHandle(thread);
        }
        check(FreeLibrary(module) != 0, "unload %d", i);
    }
    check(GetModuleHandleA("Mimicor.dll") == nullptr, "the module is gone after its last unload");
    pump_for(100);
    HookEvent events[16];
    check(hooks_events(events, 16) == 0, "loading and unloading emitted input");
    POINT at;
    GetCursorPos(&at);
    check(at.x == 321 && at.y == 234, "loading and unloading moved the cursor to (%ld, %ld)", at.x, at.y);
    check(GetActiveWindow() == front, "loading and unloading changed the active window");
    check(GetForegroundWindow() == front, "loading and unloading changed the foreground window");

    guard_batch(nullptr, "before its own F13 press");
    keybd_event(VK_F13, 0, 0, 0);
    keybd_event(VK_F13, 0, KEYEVENTF_KEYUP, 0);
    Sleep(100);
    const uint32_t seen = hooks_events(events, 16);
    check(seen == 2 && events[0].code == VK_F13, "the hooks saw %u events of a key pressed to test them", seen);
    DestroyWindow(front);
}

int main()
{
    HMODULE module = LoadLibraryA("Mimicor.dll");
    check(module != nullptr, "LoadLibrary(\"Mimicor.dll\"), error %lu", GetLastError());
    if (module == nullptr)
        return finish();
    check_lookups(module);
    check_export_directory(module);
    FreeLibrary(module);
    start_input();
    check_lifecycle_is_silent();
    return finish();
}
