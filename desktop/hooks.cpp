// The hook thread and what it saw.
#include "desktop/hooks.h"

#include <string.h>

static CRITICAL_SECTION state_lock;
static HookEvent recorded[4096];
static uint32_t recorded_count = 0;
static uint32_t injected_moves = 0;
static bool user_input = false;
static HookEvent first_user_input;
// What injected input holds down: key codes as the hook reports them, and the left, right and middle buttons.
static bool key_down[256];
static bool button_down[3];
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
    EnterCriticalSection(&state_lock);
    if (recorded_count < sizeof recorded / sizeof recorded[0])
        recorded[recorded_count++] = event;
    LeaveCriticalSection(&state_lock);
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
    EnterCriticalSection(&state_lock);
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
    LeaveCriticalSection(&state_lock);
}

// Keeps every key event.
static LRESULT CALLBACK keyboard_hook(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION) {
        const KBDLLHOOKSTRUCT* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        const HookEvent event = {true, static_cast<uint32_t>(message), k->vkCode, k->scanCode, k->flags, {0, 0}, 0};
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
            EnterCriticalSection(&state_lock);
            injected_moves += (m->flags & LLMHF_INJECTED) != 0;
            LeaveCriticalSection(&state_lock);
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
    InitializeCriticalSection(&state_lock);
    recorded_count = injected_moves = 0;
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
    EnterCriticalSection(&state_lock);
    const uint32_t n = recorded_count < max ? recorded_count : max;
    memcpy(events, recorded, n * sizeof(HookEvent));
    LeaveCriticalSection(&state_lock);
    return n;
}

void hooks_clear()
{
    EnterCriticalSection(&state_lock);
    recorded_count = 0;
    injected_moves = 0;
    LeaveCriticalSection(&state_lock);
}

uint32_t hooks_injected_moves()
{
    EnterCriticalSection(&state_lock);
    const uint32_t n = injected_moves;
    LeaveCriticalSection(&state_lock);
    return n;
}

bool hooks_user_input(HookEvent* event)
{
    EnterCriticalSection(&state_lock);
    const bool touched = user_input;
    *event = first_user_input;
    LeaveCriticalSection(&state_lock);
    return touched;
}

void hooks_held(bool keys[256], bool buttons[3])
{
    EnterCriticalSection(&state_lock);
    memcpy(keys, key_down, sizeof key_down);
    memcpy(buttons, button_down, sizeof button_down);
    LeaveCriticalSection(&state_lock);
}

static_assert(KEY_SHIFT == VK_SHIFT && KEY_CONTROL == VK_CONTROL && KEY_MENU == VK_MENU, "winuser.h's codes");
static_assert(KEY_LEFT_SHIFT == VK_LSHIFT && KEY_LEFT_CONTROL == VK_LCONTROL && KEY_LEFT_MENU == VK_LMENU,
              "winuser.h's codes");
