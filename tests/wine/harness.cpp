// Shared parts of the Windows test programs.
#include "tests/wine/harness.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/cases/recorder.h"

// Counted from any thread.
static volatile LONG passed = 0;
static volatile LONG failed = 0;

void check_at(const char* file, int line, bool ok, const char* format, ...)
{
    if (ok) {
        InterlockedIncrement(&passed);
        return;
    }
    InterlockedIncrement(&failed);
    va_list args;
    va_start(args, format);
    printf("FAILED: %s:%d: ", file, line);
    vprintf(format, args);
    printf("\n");
    va_end(args);
    fflush(stdout);
}

int finish()
{
    printf("%ld passed, %ld failed\n", passed, failed);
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
    m.kevent = reinterpret_cast<MimicorKeventFn>(export_address(m.module, MIMICOR_KEVENT_NAME));
    m.mevent = reinterpret_cast<MimicorMeventFn>(export_address(m.module, MIMICOR_MEVENT_NAME));
    m.mspos = reinterpret_cast<MimicorMsposFn>(export_address(m.module, MIMICOR_MSPOS_NAME));
    if (m.kevent == nullptr || m.mevent == nullptr || m.mspos == nullptr) {
        printf("FAILED: an export is missing\n");
        exit(1);
    }
    return m;
}

int32_t invoke_export(const Mimicor& mimicor, Export fn, const void* record, const int32_t* args)
{
    switch (fn) {
    case Export::Kevent:
        return mimicor.kevent(args[0], args[1], args[2], args[3]);
    case Export::Mevent:
        return mimicor.mevent(args[0], args[1], args[2], args[3]);
    default:
        return mimicor.mspos(record, args[1], args[2], args[3]);
    }
}

// The recording stand-ins for the seven imports, with the imports' own signatures.
// When the desktop is scripted to fail, every answer is a failure.

// The input code has no say in the extra information and data; the binding must pass 0.
static VOID WINAPI recorded_keybd_event(BYTE key, BYTE scan, DWORD flags, ULONG_PTR extra)
{
    if (extra != 0)
        check(false, "keybd_event with extra information %lu", static_cast<unsigned long>(extra));
    record({Op::Key, key, scan, static_cast<int32_t>(flags)});
}

static VOID WINAPI recorded_mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra)
{
    if (data != 0 || extra != 0)
        check(false, "mouse_event with data %lu, extra information %lu", static_cast<unsigned long>(data),
              static_cast<unsigned long>(extra));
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

// The hook thread and what it saw.
static CRITICAL_SECTION seen_lock;
static HookEvent seen[4096];
static uint32_t seen_count = 0;
static HANDLE hook_thread = nullptr;
static DWORD hook_thread_id = 0;
static HANDLE hooks_ready = nullptr;

// Keeps one event, stamped with the time the hook saw it.
static void keep(HookEvent event)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    event.ticks = now.QuadPart;
    EnterCriticalSection(&seen_lock);
    if (seen_count < sizeof seen / sizeof seen[0])
        seen[seen_count++] = event;
    LeaveCriticalSection(&seen_lock);
}

static LRESULT CALLBACK keyboard_hook(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION) {
        const KBDLLHOOKSTRUCT* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        keep({true, static_cast<uint32_t>(message), k->vkCode, k->scanCode, k->flags, {0, 0}, 0});
    }
    return CallNextHookEx(nullptr, code, message, data);
}

static LRESULT CALLBACK mouse_hook(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION && message != WM_MOUSEMOVE) {
        const MSLLHOOKSTRUCT* m = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
        keep({false, static_cast<uint32_t>(message), 0, 0, m->flags, m->pt, 0});
    }
    return CallNextHookEx(nullptr, code, message, data);
}

static DWORD WINAPI hook_main(void*)
{
    HHOOK keyboard = SetWindowsHookExA(WH_KEYBOARD_LL, keyboard_hook, GetModuleHandleA(nullptr), 0);
    HHOOK mouse = SetWindowsHookExA(WH_MOUSE_LL, mouse_hook, GetModuleHandleA(nullptr), 0);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue that hooks_stop posts to
    SetEvent(hooks_ready);
    if (keyboard == nullptr || mouse == nullptr) {
        printf("FAILED: low-level hooks, error %lu\n", GetLastError());
        exit(1);
    }
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    UnhookWindowsHookEx(keyboard);
    UnhookWindowsHookEx(mouse);
    return 0;
}

void hooks_start()
{
    InitializeCriticalSection(&seen_lock);
    hooks_ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    hook_thread = CreateThread(nullptr, 0, hook_main, nullptr, 0, &hook_thread_id);
    WaitForSingleObject(hooks_ready, INFINITE);
}

void hooks_stop()
{
    PostThreadMessageA(hook_thread_id, WM_QUIT, 0, 0);
    WaitForSingleObject(hook_thread, INFINITE);
    CloseHandle(hook_thread);
    CloseHandle(hooks_ready);
}

uint32_t hooks_events(HookEvent* events, uint32_t max)
{
    EnterCriticalSection(&seen_lock);
    const uint32_t n = seen_count < max ? seen_count : max;
    memcpy(events, seen, n * sizeof(HookEvent));
    LeaveCriticalSection(&seen_lock);
    return n;
}

void hooks_clear()
{
    EnterCriticalSection(&seen_lock);
    seen_count = 0;
    LeaveCriticalSection(&seen_lock);
}

void pump_for(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        const DWORD spent = GetTickCount() - start;
        if (spent >= milliseconds)
            return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - spent, QS_ALLINPUT);
    }
}

bool move_cursor(int32_t x, int32_t y)
{
    SetCursorPos(x, y);
    pump_for(20);
    POINT at;
    GetCursorPos(&at);
    return at.x == x && at.y == y;
}

double ticks_to_ms(LONGLONG ticks)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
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
    fill_record(record, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
}
