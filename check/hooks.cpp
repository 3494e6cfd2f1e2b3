// The hook thread and what it saw.
#include "check/hooks.h"

#include <string.h>

#include "check/system.h"

static CRITICAL_SECTION seen_lock;
static HookEvent seen[4096];
static uint32_t seen_count = 0;
static uint32_t injected_moves = 0;
// Stays set until the next hooks_start; hooks_clear leaves it alone, so a press between two
// batches of input is not forgotten.
static bool user_input = false;
static HookEvent first_user_input;
// What injected input holds down: key codes as the hook reports them, and the left, right and middle buttons.
static bool key_down[256];
static bool button_down[3];
static HANDLE hook_thread = nullptr;
static DWORD hook_thread_id = 0;
static HANDLE hooks_ready = nullptr;
// Written by the hook thread before it signals hooks_ready and read by hooks_start after waiting
// for that, which orders the two without the lock.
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

static_assert(HOOK_KEY_UP == LLKHF_UP && HOOK_KEY_INJECTED == LLKHF_INJECTED && HOOK_MOUSE_INJECTED == LLMHF_INJECTED,
              "the hooks' flags as winuser.h numbers them");
static_assert(MESSAGE_LEFT_DOWN == WM_LBUTTONDOWN && MESSAGE_RIGHT_DOWN == WM_RBUTTONDOWN &&
                  MESSAGE_MIDDLE_DOWN == WM_MBUTTONDOWN,
              "the button messages as winuser.h numbers them");

// Notes what a key or button event says about the keyboard and mouse: what injected input
// holds down, and the first press no program sent.
static void note_state(const HookEvent& event)
{
    const bool injected = (event.flags & (event.key ? LLKHF_INJECTED : LLMHF_INJECTED)) != 0;
    EnterCriticalSection(&seen_lock);
    if (!user_input && hook_event_is_user_press(event.key, event.message, event.flags)) {
        user_input = true;
        first_user_input = event;
    }
    if (event.key) {
        key_down[event.code & 0xff] = injected && (event.flags & LLKHF_UP) == 0;
    } else {
        const uint32_t m = event.message;
        const int button = m == WM_LBUTTONDOWN || m == WM_LBUTTONUP ? 0 : m == WM_RBUTTONDOWN || m == WM_RBUTTONUP ? 1
                         : m == WM_MBUTTONDOWN || m == WM_MBUTTONUP ? 2 : -1;
        if (button >= 0)
            button_down[button] = injected && (m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN);
    }
    LeaveCriticalSection(&seen_lock);
}

// Keeps every key event.
static LRESULT CALLBACK keyboard_hook(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION) {
        const KBDLLHOOKSTRUCT* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        const HookEvent event = {true, static_cast<uint32_t>(message), k->vkCode, k->scanCode, k->flags, {0, 0}, 0};
        // The two calls lock separately, so a reader can see the new held state a moment before
        // the event is in the recording.
        note_state(event);
        keep(event);
    }
    return CallNextHookEx(nullptr, code, message, data);
}

// Keeps every mouse event but moves, which it only counts when injected.
static LRESULT CALLBACK mouse_hook(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION) {
        const MSLLHOOKSTRUCT* m = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
        const HookEvent event = {false, static_cast<uint32_t>(message), 0, 0, m->flags, m->pt, 0};
        if (message == WM_MOUSEMOVE) {
            EnterCriticalSection(&seen_lock);
            injected_moves += (m->flags & LLMHF_INJECTED) != 0;
            LeaveCriticalSection(&seen_lock);
        } else if (message != WM_MOUSEWHEEL && message != WM_MOUSEHWHEEL) {
            note_state(event);
            keep(event);
        }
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
    // If either hook failed, the loop is skipped and the one that was set is removed below.
    // WM_QUIT makes GetMessageA return 0, which ends the loop.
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
    seen_count = injected_moves = 0;
    user_input = false;
    memset(key_down, 0, sizeof key_down);
    memset(button_down, 0, sizeof button_down);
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
    injected_moves = 0;
    LeaveCriticalSection(&seen_lock);
}

uint32_t hooks_injected_moves()
{
    EnterCriticalSection(&seen_lock);
    const uint32_t n = injected_moves;
    LeaveCriticalSection(&seen_lock);
    return n;
}

bool hooks_user_input(HookEvent* event)
{
    EnterCriticalSection(&seen_lock);
    const bool seen_input = user_input;
    *event = first_user_input;
    LeaveCriticalSection(&seen_lock);
    return seen_input;
}

void hooks_release()
{
    bool keys[256], buttons[3];
    EnterCriticalSection(&seen_lock);
    memcpy(keys, key_down, sizeof keys);
    memcpy(buttons, button_down, sizeof buttons);
    LeaveCriticalSection(&seen_lock);
    for (uint32_t key = 0; key < 256; ++key)
        if (keys[key])
            keybd_event(static_cast<BYTE>(key), 0, KEYEVENTF_KEYUP, 0);
    const DWORD ups[3] = {MOUSEEVENTF_LEFTUP, MOUSEEVENTF_RIGHTUP, MOUSEEVENTF_MIDDLEUP};
    for (uint32_t button = 0; button < 3; ++button)
        if (buttons[button])
            mouse_event(ups[button], 0, 0, 0, 0);
}

static_assert(KEY_SHIFT == VK_SHIFT && KEY_CONTROL == VK_CONTROL && KEY_MENU == VK_MENU, "winuser.h's codes");
static_assert(KEY_LEFT_SHIFT == VK_LSHIFT && KEY_LEFT_CONTROL == VK_LCONTROL && KEY_LEFT_MENU == VK_LMENU,
              "winuser.h's codes");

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
    // Windows 8.1 and later; before, LogicalToPhysicalPoint did the same, and does nothing since.
    auto convert = system_functions().LogicalToPhysicalPointForPerMonitorDPI;
    if (convert == nullptr)
        convert = system_functions().LogicalToPhysicalPoint;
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
