// Shared parts of the Windows test programs.
#include "tests/wine/harness.h"

#include <tlhelp32.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "checks/expected.h"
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

[[noreturn]] static void stop_input(const std::string& line, UINT code);

// Whether start_input set the hooks.
static bool input_started = false;

int finish()
{
    // A press the hooks held back after the last guard stops the program all the same.
    const std::string held = input_started ? held_back_reason() : "";
    if (!held.empty())
        stop_input(held, INPUT_STOPPED_EXIT);
    printf("%ld passed, %ld failed\n", passed, failed);
    fflush(stdout);
    return failed == 0 && passed > 0 ? 0 : 1;
}

// The id of the process that started this one, 0 when it cannot be found.
static DWORD parent_process_id()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    DWORD parent = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && parent == 0; more = Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == GetCurrentProcessId())
            parent = entry.th32ParentProcessID;
    CloseHandle(snapshot);
    return parent;
}

// Lets the process that started this one, the kit's runner, take the front back: the
// foreground lock refuses it to a process in the background unless the one in front allows it.
static void hand_front_back()
{
    const DWORD parent = parent_process_id();
    if (parent != 0)
        AllowSetForegroundWindow(parent);
}

// Set once a thread stops the program; every other thread that sends input waits at its next guard.
static volatile LONG stopping = 0;

// Stops the program: lets a press under way end (the longest the tests make is a 60 ms held
// click), releases what injected input still holds down, prints the line and exits.
[[noreturn]] static void stop_input(const std::string& line, UINT code)
{
    if (InterlockedExchange(&stopping, 1) != 0)
        Sleep(INFINITE);  // another thread is stopping the program
    Sleep(100);
    release_input();
    Sleep(50);  // the releases reach the hooks and the windows before the process goes
    hand_front_back();
    fflush(stdout);
    printf("%s%s\n", INPUT_STOPPED_LINE, line.c_str());
    fflush(stdout);
    ExitProcess(code);
}

// Ctrl+C, Ctrl+Break, the console closing, a logoff or shutdown: stops the program.
static BOOL WINAPI console_event(DWORD event)
{
    const char* what = event == CTRL_C_EVENT ? "Ctrl+C" : event == CTRL_BREAK_EVENT ? "Ctrl+Break"
                     : event == CTRL_CLOSE_EVENT ? "the console closing" : "the session ending";
    stop_input(std::string(what) + " stopped the program; every key and button it pressed was released",
               INPUT_STOPPED_EXIT);
}

// A crash anywhere in the program: releases what is down, and exits with the exception's code.
static LONG WINAPI crashed(EXCEPTION_POINTERS* exception)
{
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    char line[160];
    snprintf(line, sizeof line, "exception 0x%08lx at %p; every key and button it pressed was released",
             static_cast<unsigned long>(code), exception->ExceptionRecord->ExceptionAddress);
    stop_input(line, code);
}

// An exit through the C runtime: releases what is down, unless a thread is already stopping the program.
static void release_at_exit()
{
    if (stopping != 0)
        Sleep(INFINITE);
    release_input();
    Sleep(50);
    hand_front_back();
}

void start_input()
{
    SetConsoleCtrlHandler(console_event, TRUE);
    SetUnhandledExceptionFilter(crashed);
    atexit(release_at_exit);
    input_started = hooks_start();
    check(input_started, "the low-level hooks are set");
}

void guard_batch(const POINT* at, const char* before)
{
    if (stopping != 0)
        Sleep(INFINITE);  // the thread that stops the program ends it
    const InputGuard guard = guard_input(nullptr, true, at, before);
    if (guard.obstacle != Obstacle::None)
        stop_input(guard.reason, INPUT_STOPPED_EXIT);
}

void register_class(const char* name, WNDPROC procedure, UINT style)
{
    WNDCLASSA window_class = {};
    window_class.style = style;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = name;
    RegisterClassA(&window_class);
}

bool take_front(HWND window)
{
    for (int i = 0; i < 40 && GetForegroundWindow() != window; ++i) {
        SetForegroundWindow(window);
        pump_for(50);
    }
    pump_for(50);
    return GetForegroundWindow() == window;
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

// The recording stand-ins for the seven imports, with the imports' own signatures, on x86
// and x64 alike: a handle is pointer-wide, and the extra information ULONG_PTR.
// When the desktop is scripted to fail, every answer is a failure.

// Calls into the system made with the stack misaligned, from any thread.
static volatile LONG misaligned_calls = 0;

// On x64 the stack is 16-byte aligned at every call, so at a callee's entry RSP % 16 is 8:
// the frame an import's stand-in sets up, right below the return address, is 16-byte aligned.
// (Windows' own functions may rely on it, with aligned SSE stores.) x86 asks for 4 bytes only.
static void check_alignment(const char* import, const void* frame)
{
#if defined(_WIN64)
    if (reinterpret_cast<uintptr_t>(frame) % 16 != 0 && InterlockedIncrement(&misaligned_calls) <= 5)
        check(false, "%s called with the stack misaligned: RSP %% 16 is %u at its entry", import,
              static_cast<unsigned>((reinterpret_cast<uintptr_t>(frame) + 8) % 16));
#else
    (void)import;
    (void)frame;
#endif
}

// The input code has no say in the extra information and data; the binding must pass 0.
static VOID WINAPI recorded_keybd_event(BYTE key, BYTE scan, DWORD flags, ULONG_PTR extra)
{
    check_alignment("keybd_event", __builtin_frame_address(0));
    if (extra != 0)
        check(false, "keybd_event with extra information %lu", static_cast<unsigned long>(extra));
    record({Op::Key, key, scan, static_cast<int32_t>(flags)});
}

static VOID WINAPI recorded_mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extra)
{
    check_alignment("mouse_event", __builtin_frame_address(0));
    if (data != 0 || extra != 0)
        check(false, "mouse_event with data %lu, extra information %lu", static_cast<unsigned long>(data),
              static_cast<unsigned long>(extra));
    record({Op::Mouse, static_cast<int32_t>(flags), static_cast<int32_t>(dx), static_cast<int32_t>(dy)});
}

static BOOL WINAPI recorded_SetCursorPos(int x, int y)
{
    check_alignment("SetCursorPos", __builtin_frame_address(0));
    record({Op::Cursor, x, y, 0});
    return !recorder.desktop.rectFails;
}

// The scripted foreground window, widened as Windows widens a handle: by the sign of its 32 bits.
static HWND WINAPI recorded_GetForegroundWindow()
{
    check_alignment("GetForegroundWindow", __builtin_frame_address(0));
    return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(answer_foreground())));
}

// A handle as the DLL passed it: its lower 32 bits, and the bits of its upper 32 that are not
// their sign, which are 0 whenever it was widened as Windows widens a handle (none on x86).
static void handle_parts(HWND window, int32_t* low, int32_t* beyond)
{
    const int64_t value = reinterpret_cast<intptr_t>(window);
    *low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
    *beyond = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32)) ^ (*low < 0 ? -1 : 0);
}

static BOOL WINAPI recorded_GetWindowRect(HWND window, RECT* rect)
{
    check_alignment("GetWindowRect", __builtin_frame_address(0));
    int32_t fields[4], low, beyond;
    handle_parts(window, &low, &beyond);
    if (!answer_rect(static_cast<uint32_t>(low), beyond, fields))
        return FALSE;
    *rect = {fields[0], fields[1], fields[2], fields[3]};
    return TRUE;
}

static HWND WINAPI recorded_SetActiveWindow(HWND window)
{
    check_alignment("SetActiveWindow", __builtin_frame_address(0));
    int32_t low, beyond;
    handle_parts(window, &low, &beyond);
    record({Op::Activate, low, beyond, 0});
    return nullptr;
}

static VOID WINAPI recorded_Sleep(DWORD milliseconds)
{
    check_alignment("Sleep", __builtin_frame_address(0));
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
static_assert(sizeof REPLACEMENTS / sizeof REPLACEMENTS[0] == EXPECTED_IMPORT_COUNT, "a stand-in for every import");

// Finds the stand-in for an import, or nullptr.
static void* replacement_for(const char* dll, const char* name)
{
    for (const Replacement& r : REPLACEMENTS)
        if (_stricmp(r.dll, dll) == 0 && strcmp(r.name, name) == 0)
            return r.function;
    return nullptr;
}

void set_import(uintptr_t* slot, void* function)
{
    DWORD old;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
    *slot = reinterpret_cast<uintptr_t>(function);
    VirtualProtect(slot, sizeof *slot, old, &old);
}

void record_imports(HMODULE module)
{
    int replaced = 0;
    for_each_import(module, [&replaced](const char* dll, const char* name, uintptr_t* slot) {
        void* function = name != nullptr ? replacement_for(dll, name) : nullptr;
        check(function != nullptr, "unexpected import %s!%s", dll, name != nullptr ? name : "(by ordinal)");
        if (function != nullptr) {
            set_import(slot, function);
            replaced++;
        }
    });
    if (replaced != static_cast<int>(EXPECTED_IMPORT_COUNT)) {
        printf("FAILED: %d of the %u imports could be recorded\n", replaced, EXPECTED_IMPORT_COUNT);
        exit(1);
    }
}

bool skipped(const Case& c, const char* why)
{
    printf("skipped \"%s\": %s\n", c.name, why);
    return false;
}

// Whether a point lies on a monitor; if not, prints the case as skipped, naming what the point is.
static bool on_monitor(const Case& c, const char* what, int32_t x, int32_t y)
{
    if (MonitorFromPoint({x, y}, MONITOR_DEFAULTTONULL) != nullptr)
        return true;
    char why[96];
    snprintf(why, sizeof why, "%s(%ld, %ld) lies on no monitor", what, static_cast<long>(x), static_cast<long>(y));
    return skipped(c, why);
}

bool on_screen(const Case& c, bool with_corner)
{
    if (with_corner && !on_monitor(c, "the window's corner ", c.desktop.left, c.desktop.top))
        return false;
    for (const Call& call : c.calls)
        if (call.op == Op::Cursor && !on_monitor(c, "the cursor's point ", call.a, call.b))
            return false;
    return true;
}

bool points_off_primary(const Case& c)
{
    for (const Call& call : c.calls)
        if (call.op == Op::Cursor && (call.a < 0 || call.b < 0))
            return true;
    return false;
}

POINT parking_point()
{
    return {GetSystemMetrics(SM_CXSCREEN) - 60, GetSystemMetrics(SM_CYSCREEN) - 60};
}

void make_record(uint8_t* record, HWND window)
{
    fill_record(record, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
}
