// The hook thread, what it saw, and its judgement of injected presses.
#include "desktop/hooks.h"

#include <string.h>

#include <initializer_list>

#include "desktop/system.h"

static CRITICAL_SECTION state_lock;
static HookEvent recorded[4096];
static uint32_t recorded_count = 0;
static uint32_t injected_moves = 0;
static uint32_t uninjected_moves = 0;
static bool user_input = false;
static HookEvent first_user_input;
// What injected input holds down: key codes as the hook reports them, and the left, right and middle buttons.
static bool key_down[256];
static bool button_down[3];
static HANDLE hook_thread = nullptr;
static DWORD hook_thread_id = 0;
static HANDLE hooks_ready = nullptr;
static bool hooks_set = false;
// What the hooks admit besides this process's windows; set from any thread at any time.
static HWND volatile admitted_window = nullptr;
static HANDLE volatile admitted_job = nullptr;
// The first injected press held back, and the window it would have reached.
static bool held_back = false;
static HookEvent first_held_back;
static HWND held_back_window = nullptr;
// Whether the hooks judge injected presses, or only watch.
static volatile bool judging = true;
// Whether the hook thread is per-monitor aware, so that WindowFromPoint takes the hooks' physical points.
static bool per_monitor_aware = false;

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

// Whether a process is in the admitted job. IsProcessInJob takes a handle with either query
// right, the limited one from Windows Vista on; Wine wants the full one.
static bool in_admitted_job(DWORD pid)
{
    HANDLE job = admitted_job;
    if (job == nullptr)
        return false;
    BOOL in = FALSE;
    for (DWORD access : {static_cast<DWORD>(PROCESS_QUERY_INFORMATION), static_cast<DWORD>(0x1000)}) {
        HANDLE process = OpenProcess(access, FALSE, pid);  // 0x1000: PROCESS_QUERY_LIMITED_INFORMATION
        const bool asked = process != nullptr && IsProcessInJob(process, job, &in);
        if (process != nullptr)
            CloseHandle(process);
        if (asked)
            break;
    }
    return in != FALSE;
}

// Whether a top-level window may take injected presses: this process's, the admitted
// window, or one of the admitted job's processes.
static bool admitted(HWND window)
{
    if (window == nullptr)
        return false;
    if (window == admitted_window)
        return true;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid == GetCurrentProcessId() || in_admitted_job(pid);
}

// The top-level window a press would reach: the one in front for a key, the one under the
// point for a button. Nothing here waits for another thread, for LowLevelHooksTimeout:
// WindowFromPoint sends WM_NCHITTEST only to the calling thread's windows, and this thread has none.
static HWND press_target(const HookEvent& event)
{
    if (event.key)
        return GetForegroundWindow();
    const HWND under = per_monitor_aware ? WindowFromPoint(event.point) : WindowFromPhysicalPoint(event.point);
    const HWND root = GetAncestor(under, GA_ROOT);
    return root != nullptr ? root : under;  // the desktop window has no root
}

// Whether an event is an injected press bound for a window that is not admitted; keeps the first.
static bool hold_back(const HookEvent& event)
{
    if (!judging || !hook_event_is_injected_press(event.key, event.message, event.flags))
        return false;
    const HWND target = press_target(event);
    if (admitted(target))
        return false;
    EnterCriticalSection(&state_lock);
    if (!held_back) {
        held_back = true;
        first_held_back = event;
        held_back_window = target;
    }
    LeaveCriticalSection(&state_lock);
    return true;
}

// Judges a key or button event and keeps it; whether it is held back. A press held back
// reaches no window and holds nothing down.
static bool judge_and_keep(const HookEvent& event)
{
    const bool held = hold_back(event);
    if (!held)
        note_state(event);
    keep(event);
    return held;
}

// Keeps every key event.
static LRESULT CALLBACK keyboard_hook(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION) {
        const KBDLLHOOKSTRUCT* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        const HookEvent event = {true, static_cast<uint32_t>(message), k->vkCode, k->scanCode, k->flags, {0, 0}, 0};
        if (judge_and_keep(event))
            return 1;
    }
    return CallNextHookEx(nullptr, code, message, data);
}

// Keeps every mouse event but moves, which it only counts, injected or not.
static LRESULT CALLBACK mouse_hook(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION) {
        const MSLLHOOKSTRUCT* m = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
        const HookEvent event = {false, static_cast<uint32_t>(message), 0, 0, m->flags, m->pt, 0};
        if (message == WM_MOUSEMOVE) {
            EnterCriticalSection(&state_lock);
            injected_moves += (m->flags & LLMHF_INJECTED) != 0;
            uninjected_moves += (m->flags & LLMHF_INJECTED) == 0;
            LeaveCriticalSection(&state_lock);
        } else if (message != WM_MOUSEWHEEL && message != WM_MOUSEHWHEEL && judge_and_keep(event)) {
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, message, data);
}

// The hook thread: sets both hooks and pumps its messages, which is when the hooks run.
static DWORD WINAPI hook_main(void*)
{
    // The hooks report physical points, which a per-monitor aware thread's WindowFromPoint takes as they are.
    auto aware = system_functions().SetThreadDpiAwarenessContext;
    per_monitor_aware = aware != nullptr && aware(per_monitor_aware_context()) != nullptr;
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
    held_back = false;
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
    uninjected_moves = 0;
    LeaveCriticalSection(&state_lock);
}

uint32_t hooks_injected_moves()
{
    EnterCriticalSection(&state_lock);
    const uint32_t n = injected_moves;
    LeaveCriticalSection(&state_lock);
    return n;
}

uint32_t hooks_uninjected_moves()
{
    EnterCriticalSection(&state_lock);
    const uint32_t n = uninjected_moves;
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

void hooks_admit_window(HWND window)
{
    admitted_window = window;
}

void hooks_admit_job(HANDLE job)
{
    admitted_job = job;
}

bool hooks_held_back(HookEvent* event, HWND* window)
{
    EnterCriticalSection(&state_lock);
    const bool held = held_back;
    *event = first_held_back;
    *window = held_back_window;
    LeaveCriticalSection(&state_lock);
    return held;
}

static_assert(KEY_SHIFT == VK_SHIFT && KEY_CONTROL == VK_CONTROL && KEY_MENU == VK_MENU, "winuser.h's codes");
static_assert(KEY_LEFT_SHIFT == VK_LSHIFT && KEY_LEFT_CONTROL == VK_LCONTROL && KEY_LEFT_MENU == VK_LMENU,
              "winuser.h's codes");

void hooks_watch_only()
{
    judging = false;
}
