// The hook thread and what it saw.
#include "check/hooks.h"

#include <string.h>

static CRITICAL_SECTION seen_lock;
static HookEvent seen[4096];
static uint32_t seen_count = 0;
static HANDLE hook_thread = nullptr;
static DWORD hook_thread_id = 0;
static HANDLE hooks_ready = nullptr;
static bool hooks_set = false;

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

// Keeps every key event.
static LRESULT CALLBACK keyboard_hook(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION) {
        const KBDLLHOOKSTRUCT* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        keep({true, static_cast<uint32_t>(message), k->vkCode, k->scanCode, k->flags, {0, 0}, 0});
    }
    return CallNextHookEx(nullptr, code, message, data);
}

// Keeps every mouse event but moves.
static LRESULT CALLBACK mouse_hook(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION && message != WM_MOUSEMOVE) {
        const MSLLHOOKSTRUCT* m = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
        keep({false, static_cast<uint32_t>(message), 0, 0, m->flags, m->pt, 0});
    }
    return CallNextHookEx(nullptr, code, message, data);
}

// The hook thread: sets both hooks and pumps its messages, which is when the hooks run.
static DWORD WINAPI hook_main(void*)
{
    HHOOK keyboard = SetWindowsHookExA(WH_KEYBOARD_LL, keyboard_hook, GetModuleHandleA(nullptr), 0);
    HHOOK mouse = SetWindowsHookExA(WH_MOUSE_LL, mouse_hook, GetModuleHandleA(nullptr), 0);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue that hooks_stop posts to
    hooks_set = keyboard != nullptr && mouse != nullptr;
    SetEvent(hooks_ready);
    while (hooks_set && GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    if (keyboard != nullptr)
        UnhookWindowsHookEx(keyboard);
    if (mouse != nullptr)
        UnhookWindowsHookEx(mouse);
    return 0;
}

bool hooks_start()
{
    InitializeCriticalSection(&seen_lock);
    hooks_ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    hook_thread = CreateThread(nullptr, 0, hook_main, nullptr, 0, &hook_thread_id);
    WaitForSingleObject(hooks_ready, INFINITE);
    return hooks_set;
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

bool hook_key_is(uint32_t reported, uint32_t sent)
{
    const uint32_t left = sent == VK_SHIFT ? VK_LSHIFT : sent == VK_CONTROL ? VK_LCONTROL : sent == VK_MENU ? VK_LMENU : sent;
    return reported == sent || reported == left;
}

// A window of this thread that is never shown and covers the virtual screen, for the
// point conversions that need a window holding the point.
static HWND virtual_screen_window()
{
    static HWND window = nullptr;
    if (window == nullptr)
        window = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "STATIC", "", WS_POPUP,
                                 GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                                 GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    return window;
}

POINT hook_point(POINT point)
{
    typedef BOOL(WINAPI * ConvertFn)(HWND, POINT*);
    HMODULE user32 = GetModuleHandleA("user32.dll");
    // Windows 8.1 and later; before, LogicalToPhysicalPoint did the same, and does nothing since.
    ConvertFn convert = reinterpret_cast<ConvertFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "LogicalToPhysicalPointForPerMonitorDPI")));
    if (convert == nullptr)
        convert = reinterpret_cast<ConvertFn>(reinterpret_cast<void*>(GetProcAddress(user32, "LogicalToPhysicalPoint")));
    POINT physical = point;
    if (convert == nullptr || !convert(virtual_screen_window(), &physical))
        return point;
    return physical;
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
