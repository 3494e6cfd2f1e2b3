// The guard before input, the release after it, the monitors and the desktop helpers.
#include "desktop/desktop.h"

#include <stdio.h>
#include <string.h>

#include "text/format.h"
#include "desktop/integrity.h"
#include "desktop/system.h"
#include "text/utf16.h"

// The name of the program a process runs, or "process N".
static std::string program_name(HANDLE process, DWORD pid)
{
    wchar_t path[MAX_PATH] = L"";
    DWORD size = MAX_PATH;
    auto query = system_functions().QueryFullProcessImageNameW;
    if (query == nullptr || !query(process, 0, path, &size))
        return "process " + std::to_string(pid);
    const wchar_t* name = wcsrchr(path, L'\\');
    return utf8(name != nullptr ? name + 1 : path);
}

WindowName name_window(HWND window)
{
    WindowName named = {window, "no window", 0, false};
    if (window == nullptr)
        return named;
    wchar_t title[64] = L"";
    GetWindowTextW(window, title, 64);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    std::string program = "process " + std::to_string(pid);
    HANDLE process = OpenProcess(0x1000 /* PROCESS_QUERY_LIMITED_INFORMATION */, FALSE, pid);
    if (process == nullptr)
        process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    if (process == nullptr) {
        named.denied = GetLastError() == ERROR_ACCESS_DENIED;
    } else {
        program = program_name(process, pid);
        named.integrity = process_integrity(process);
        CloseHandle(process);
    }
    const std::string level = named.integrity != 0 ? std::string(", ") + integrity_name(named.integrity) + " integrity" : "";
    if (title[0] == 0) {
        wchar_t name[64] = L"";
        GetClassNameW(window, name, 64);
        named.text = "of class " + utf8(name) + " (" + program + level + ")";
    } else {
        named.text = "\"" + utf8(title) + "\" (" + program + level + ")";
    }
    return named;
}

// Whether a window comes to the front within FRONT_WAIT_MS and stays there for FRONT_STAYS_MS.
static bool comes_to_front(HWND window)
{
    const DWORD start = GetTickCount();
    while (GetForegroundWindow() != window && GetTickCount() - start < FRONT_WAIT_MS)
        pump_for(10);
    pump_for(FRONT_STAYS_MS);
    return GetForegroundWindow() == window;
}

FrontClick click_to_front(HWND window, POINT at, SendClick send, void* context, const char* before)
{
    const InputGuard guard = guard_input(window, false, &at, before);
    if (guard.obstacle != Obstacle::None)
        return {guard, -1, false};
    const int32_t seen = send(at, context);
    return {guard, seen, seen >= 0 && comes_to_front(window)};
}

uint32_t own_moves_seen()
{
    POINT at;
    GetCursorPos(&at);
    hooks_clear();
    mouse_event(MOUSEEVENTF_MOVE, 1, 0, 0, 0);
    mouse_event(MOUSEEVENTF_MOVE, static_cast<DWORD>(-1), 0, 0, 0);
    const DWORD start = GetTickCount();
    while (hooks_injected_moves() < 2 && GetTickCount() - start < 500)
        pump_for(10);
    SetCursorPos(at.x, at.y);
    return hooks_injected_moves();
}

// A key code as its name and hex, "VK_LSHIFT (0xA0)", "T (0x54)", or "0xE8" for one without a name.
static std::string key_name(uint32_t code)
{
    static const struct {
        uint32_t code;
        const char* name;
    } NAMES[] = {{VK_SHIFT, "VK_SHIFT"},     {VK_CONTROL, "VK_CONTROL"},   {VK_MENU, "VK_MENU"},
                 {VK_LSHIFT, "VK_LSHIFT"},   {VK_RSHIFT, "VK_RSHIFT"},     {VK_LCONTROL, "VK_LCONTROL"},
                 {VK_RCONTROL, "VK_RCONTROL"}, {VK_LMENU, "VK_LMENU"},     {VK_RMENU, "VK_RMENU"},
                 {VK_CAPITAL, "VK_CAPITAL"}, {VK_END, "VK_END"},           {VK_RETURN, "VK_RETURN"},
                 {VK_SPACE, "VK_SPACE"},     {VK_BACK, "VK_BACK"},         {VK_TAB, "VK_TAB"},
                 {VK_ESCAPE, "VK_ESCAPE"},   {VK_F13, "VK_F13"}};
    const std::string hex = format("0x%02X", code);
    for (const auto& n : NAMES)
        if (n.code == code)
            return std::string(n.name) + " (" + hex + ")";
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return std::string(1, static_cast<char>(code)) + " (" + hex + ")";
    return hex;
}

std::string key_text(uint32_t code, bool up)
{
    return key_name(code) + (up ? " up" : " down");
}

std::string event_text(const HookEvent& event)
{
    return event.key ? key_text(event.code, (event.flags & LLKHF_UP) != 0)
                     : format("button message 0x%04x", event.message);
}

// Whether a window is the program's own: own itself, or with own nullptr, a window of this process.
static bool is_own(HWND own, HWND window)
{
    if (own != nullptr)
        return window == own;
    DWORD pid = 0;
    return window != nullptr && GetWindowThreadProcessId(window, &pid) != 0 && pid == GetCurrentProcessId();
}

// The window in front, waited for while there is none, as while the front passes between
// windows: up to half a second.
static HWND front_window()
{
    HWND front = GetForegroundWindow();
    for (int i = 0; i < 25 && front == nullptr; ++i) {
        pump_for(20);
        front = GetForegroundWindow();
    }
    return front;
}

// The guard's answer once the hooks held back an injected press, naming the press and the
// window it would have reached (for a key with none in front then, the one in front once the
// front has passed); Obstacle::None when they held back none.
static InputGuard held_back_guard()
{
    HookEvent event;
    HWND window;
    if (!hooks_held_back(&event, &window))
        return {Obstacle::None, "", name_window(nullptr)};
    const WindowName named = name_window(window == nullptr && event.key ? front_window() : window);
    const char* where = event.key ? "injected while another window was in front" : "injected over another window";
    return {Obstacle::HeldBack,
            "the hook held back " + event_text(event) + ", " + where + ": " + named.text +
                "; no window received it, and nothing more was sent",
            named};
}

std::string held_back_reason()
{
    return held_back_guard().reason;
}

InputGuard guard_input(HWND own, bool front, const POINT* at, const char* before)
{
    HookEvent touched;
    if (hooks_user_input(&touched))
        return {Obstacle::UserInput,
                "someone used the keyboard or mouse " + std::string(before) + ": the hook saw " + event_text(touched) +
                    ", not injected, so not sent by a program; nothing more was sent",
                name_window(nullptr)};
    const InputGuard held = held_back_guard();
    if (held.obstacle != Obstacle::None)
        return held;
    const HWND in_front = front ? front_window() : nullptr;
    if (front && !is_own(own, in_front)) {
        const WindowName window = name_window(in_front);
        return {Obstacle::FrontWindow,
                "another window is in front " + std::string(before) + ": " + window.text + "; nothing was sent to it",
                window};
    }
    HWND under = at != nullptr ? GetAncestor(WindowFromPoint(*at), GA_ROOT) : nullptr;
    if (at == nullptr || is_own(own, under))
        return {Obstacle::None, "", name_window(nullptr)};
    const WindowName window = name_window(under);
    return {Obstacle::CoveredPoint, format("the point (%ld, %ld) lies on another window ", at->x, at->y) + before + ": " + window.text + "; nothing was sent to it",
            window};
}

void release_input()
{
    bool keys[256], buttons[3];
    hooks_held(keys, buttons);
    for (uint32_t key = 0; key < 256; ++key)
        if (keys[key])
            keybd_event(static_cast<BYTE>(key), 0, KEYEVENTF_KEYUP, 0);
    const DWORD ups[3] = {MOUSEEVENTF_LEFTUP, MOUSEEVENTF_RIGHTUP, MOUSEEVENTF_MIDDLEUP};
    for (uint32_t button = 0; button < 3; ++button)
        if (buttons[button])
            mouse_event(ups[button], 0, 0, 0, 0);
}

// Collects one monitor with its handle, the primary first.
static BOOL CALLBACK add_monitor(HMONITOR handle, HDC, RECT*, LPARAM data)
{
    auto& found = *reinterpret_cast<std::vector<std::pair<HMONITOR, Monitor>>*>(data);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoA(handle, &info);
    const bool primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
    found.insert(primary ? found.begin() : found.end(), {handle, {info.rcMonitor, 0, primary}});
    return TRUE;
}

std::vector<Monitor> monitors()
{
    std::vector<std::pair<HMONITOR, Monitor>> found;
    EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&found));
    auto dpi = system_functions().GetDpiForMonitor;
    auto set = system_functions().SetThreadDpiAwarenessContext;
    HANDLE before = set != nullptr ? set(per_monitor_aware_context()) : nullptr;
    std::vector<Monitor> result;
    for (auto& [handle, monitor] : found) {
        UINT x = 0, y = 0;
        if (dpi != nullptr && dpi(handle, 0, &x, &y) == S_OK && x != 0)  // MDT_EFFECTIVE_DPI
            monitor.scale = (x * 100 + 48) / 96;
        result.push_back(monitor);
    }
    if (before != nullptr)
        set(before);
    return result;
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
    // Windows 8.1 and later; before, LogicalToPhysicalPoint did the same, and does nothing since.
    auto convert = system_functions().LogicalToPhysicalPointForPerMonitorDPI;
    if (convert == nullptr)
        convert = system_functions().LogicalToPhysicalPoint;
    POINT physical = point;
    if (convert == nullptr || !convert(virtual_screen_window(), &physical))
        return point;
    return physical;
}

uint32_t matching_buttons(const HookEvent* events, uint32_t count, const uint32_t* messages, uint32_t expected,
                          POINT at)
{
    uint32_t n = 0;
    const POINT physical = hook_point(at);
    while (n < count && n < expected && !events[n].key && events[n].message == messages[n] &&
           events[n].point.x == physical.x && events[n].point.y == physical.y && (events[n].flags & LLMHF_INJECTED) != 0)
        n++;
    return n;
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
    return (at.x == x && at.y == y) || cursor_settles_at({x, y}, &at);
}

bool cursor_settles_at(POINT want, POINT* got)
{
    const DWORD start = GetTickCount();
    do {
        pump_for(50);
        GetCursorPos(got);
    } while ((got->x != want.x || got->y != want.y) && GetTickCount() - start < 500);
    return got->x == want.x && got->y == want.y;
}

double ticks_to_ms(LONGLONG ticks)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
}
