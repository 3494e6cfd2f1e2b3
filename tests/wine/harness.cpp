// Shared parts of the Windows test programs.
#include "tests/wine/harness.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/cases/recorder.h"

static int passed = 0;
static int failed = 0;

void check(bool ok, const char* format, ...)
{
    if (ok) {
        passed++;
        return;
    }
    failed++;
    va_list args;
    va_start(args, format);
    printf("FAILED: ");
    vprintf(format, args);
    printf("\n");
    va_end(args);
    fflush(stdout);
}

int finish()
{
    printf("%d passed, %d failed\n", passed, failed);
    fflush(stdout);
    return failed == 0 && passed > 0 ? 0 : 1;
}

void* export_address(HMODULE module, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(module, name));
}

Mimicor load_mimicor()
{
    Mimicor m = {};
    m.module = LoadLibraryA("Mimicor.dll");
    if (m.module == nullptr) {
        printf("FAILED: LoadLibrary(\"Mimicor.dll\"), error %lu\n", GetLastError());
        exit(1);
    }
    m.kevent = reinterpret_cast<KeventFn>(export_address(m.module, "_kevent@16"));
    m.mevent = reinterpret_cast<MeventFn>(export_address(m.module, "_mevent@16"));
    m.mspos = reinterpret_cast<MsposFn>(export_address(m.module, "_mspos@16"));
    if (m.kevent == nullptr || m.mevent == nullptr || m.mspos == nullptr) {
        printf("FAILED: an export is missing\n");
        exit(1);
    }
    return m;
}

// The recording stand-ins for the seven imports, with the imports' own signatures.
// When the desktop is scripted to fail, every answer is a failure.

static VOID WINAPI recorded_keybd_event(BYTE key, BYTE scan, DWORD flags, ULONG_PTR extra)
{
    recorder.strayArguments += extra != 0;
    record({Op::Key, key, scan, static_cast<int32_t>(flags)});
}

static VOID WINAPI recorded_mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra)
{
    recorder.strayArguments += data != 0 || extra != 0;
    record({Op::Mouse, static_cast<int32_t>(flags), static_cast<int32_t>(dx), static_cast<int32_t>(dy)});
}

static BOOL WINAPI recorded_SetCursorPos(int x, int y)
{
    record({Op::Cursor, x, y, 0});
    return !recorder.desktop.rectFails;
}

static HWND WINAPI recorded_GetForegroundWindow()
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(answer_foreground()));
}

static BOOL WINAPI recorded_GetWindowRect(HWND window, RECT* rect)
{
    int32_t fields[4];
    if (!answer_rect(reinterpret_cast<uintptr_t>(window), fields))
        return FALSE;
    *rect = {fields[0], fields[1], fields[2], fields[3]};
    return TRUE;
}

static HWND WINAPI recorded_SetActiveWindow(HWND window)
{
    record({Op::Activate, static_cast<int32_t>(reinterpret_cast<uintptr_t>(window)), 0, 0});
    return nullptr;
}

static VOID WINAPI recorded_Sleep(DWORD milliseconds)
{
    record({Op::Sleep, static_cast<int32_t>(milliseconds), 0, 0});
}

struct Replacement {
    const char* dll;
    const char* name;
    void* function;
};

static const Replacement REPLACEMENTS[] = {
    {"KERNEL32.dll", "Sleep", reinterpret_cast<void*>(recorded_Sleep)},
    {"USER32.dll", "keybd_event", reinterpret_cast<void*>(recorded_keybd_event)},
    {"USER32.dll", "mouse_event", reinterpret_cast<void*>(recorded_mouse_event)},
    {"USER32.dll", "SetCursorPos", reinterpret_cast<void*>(recorded_SetCursorPos)},
    {"USER32.dll", "GetForegroundWindow", reinterpret_cast<void*>(recorded_GetForegroundWindow)},
    {"USER32.dll", "GetWindowRect", reinterpret_cast<void*>(recorded_GetWindowRect)},
    {"USER32.dll", "SetActiveWindow", reinterpret_cast<void*>(recorded_SetActiveWindow)},
};

// Finds the stand-in for an import, or nullptr.
static void* replacement_for(const char* dll, const char* name)
{
    for (const Replacement& r : REPLACEMENTS)
        if (_stricmp(r.dll, dll) == 0 && strcmp(r.name, name) == 0)
            return r.function;
    return nullptr;
}

void set_import(DWORD* slot, void* function)
{
    DWORD old;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
    *slot = reinterpret_cast<uintptr_t>(function);
    VirtualProtect(slot, sizeof *slot, old, &old);
}

void record_imports(HMODULE module)
{
    int replaced = 0;
    for_each_import(module, [&replaced](const char* dll, const char* name, DWORD* slot) {
        void* function = name != nullptr ? replacement_for(dll, name) : nullptr;
        check(function != nullptr, "unexpected import %s!%s", dll, name != nullptr ? name : "(by ordinal)");
        if (function != nullptr) {
            set_import(slot, function);
            replaced++;
        }
    });
    if (replaced != 7) {
        printf("FAILED: %d of the 7 imports could be recorded\n", replaced);
        exit(1);
    }
}

bool points_on_screen(const Case& c)
{
    const int32_t width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    for (const Call& call : c.calls)
        if (call.op == Op::Cursor && (call.a < 0 || call.b < 0 || call.a >= width || call.b >= height))
            return false;
    return true;
}

void make_record(uint8_t* record, HWND window)
{
    memset(record, 0xA5, RECORD_SIZE);
    const uint32_t handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    memcpy(record + RECORD_HANDLE_AT, &handle, sizeof handle);
}
