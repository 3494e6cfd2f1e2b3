// A program that gets in the way of mimicor-check in the middle of its live checks, as
// another program of the user's would. Once the checker's window is in front and its first
// injected key went up (given a key: once an injected press of that key went by), it brings
// a window of its own with an edit box to the front, keeps it there while the checker runs,
// and writes what reached its edit box. With cover, it takes nothing: it lays a topmost window that never becomes
// active over the checker's edit box, where the checker clicks next, the checker's window
// still in front, keeps it on top there, and writes how many button messages reached it.
// Given a window class, it does the same to the test program whose window has that class
// (over the whole window, when it has no edit box).
//   thief RESULT_FILE [KEY | cover | front] [CLASS]
// KEY is a letter, A to Z; front takes the front as without a key. The result file says
// "in front: yes" when its window took the front, and "edit box: "...""; with cover, "covered: yes" when its window lay over the
// checker's edit box while the checker's window was in front, and "button messages: N".
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

// The key whose injected press the thief waits for (0: the release of any injected key),
// and whether it went by.
static DWORD strike_key = 0;
static volatile bool key_seen = false;

// Notes the first injected press of the key, or without one the first injected release.
static LRESULT CALLBACK keyboard_hook(int code, WPARAM message, LPARAM data)
{
    const KBDLLHOOKSTRUCT* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    const bool up = (k->flags & LLKHF_UP) != 0;
    if (code == HC_ACTION && (k->flags & LLKHF_INJECTED) != 0 && (strike_key == 0 ? up : k->vkCode == strike_key && !up))
        key_seen = true;
    return CallNextHookEx(nullptr, code, message, data);
}

// The class of the window it gets in the way of: the checker's live window, or the one given.
static const char* victim_class = "MimicorCheck";

// The checker's live window, once it is there.
static HWND checker_window()
{
    return FindWindowA(victim_class, nullptr);
}

// Handles this thread's messages for a while.
static void pump_for(DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(5);
    }
}

// Writes the result file; returns the exit code, 1 when it cannot be written.
static int write_result(const char* path, const char* text)
{
    FILE* result = fopen(path, "w");
    if (result == nullptr)
        return 1;
    fputs(text, result);
    fclose(result);
    return 0;
}

// The button messages that reached the cover.
static uint32_t cover_clicks = 0;

// Counts the cover's button messages; a click does not activate it.
static LRESULT CALLBACK cover_procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK)
        cover_clicks++;
    if (message == WM_MOUSEACTIVATE)
        return MA_NOACTIVATE;
    return DefWindowProcW(window, message, w, l);
}

// Keeps a topmost window that never becomes active over the checker's edit box, where its
// next click goes, while the checker runs: back on top whenever the checker's window rose
// above it. Writes whether the cover lay over the box with the checker's window in front, and
// the button messages that reached it. DPI-aware, so that on a scaled monitor the cover sits
// in the coordinates the cursor has: under Wine, a DPI-unaware window at the cursor there
// released the checker's keys when it appeared, and moved the cursor off the point the
// checker set when the cursor left it.
static int cover(HWND checker, const char* result_file)
{
    SetProcessDPIAware();
    WNDCLASSW window_class = {};
    window_class.lpfnWndProc = cover_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
    window_class.lpszClassName = L"ThiefCover";
    RegisterClassW(&window_class);
    HWND own = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, L"ThiefCover", L"cover", WS_POPUP,
                               0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND box = FindWindowExW(checker, nullptr, L"Edit", nullptr);
    if (box == nullptr)
        box = checker;
    bool covered = false;
    for (int i = 0; i < 3000 && IsWindow(checker); ++i) {
        RECT under = {0, 0, 0, 0};
        GetWindowRect(box, &under);
        const POINT middle = {(under.left + under.right) / 2, (under.top + under.bottom) / 2};
        if (WindowFromPoint(middle) != own)
            SetWindowPos(own, HWND_TOPMOST, under.left, under.top, under.right - under.left, under.bottom - under.top,
                         SWP_NOACTIVATE | SWP_SHOWWINDOW);
        covered = covered || (WindowFromPoint(middle) == own && GetForegroundWindow() == checker);
        pump_for(5);
    }
    pump_for(300);
    DestroyWindow(own);
    char text[64];
    snprintf(text, sizeof text, "covered: %s\nbutton messages: %u\n", covered ? "yes" : "no", cover_clicks);
    return write_result(result_file, text);
}

int main(int argc, char** argv)
{
    if (argc == 4)
        victim_class = argv[3];
    const bool covering = argc >= 3 && strcmp(argv[2], "cover") == 0;
    const bool front = argc >= 3 && strcmp(argv[2], "front") == 0;
    const bool key = argc >= 3 && argv[2][0] >= 'A' && argv[2][0] <= 'Z' && argv[2][1] == 0;
    if (argc < 2 || argc > 4 || (argc >= 3 && !covering && !front && !key))
        return 2;
    // The checker's window comes to the front with its first click. Strike once its first key
    // has gone up, when that check is over whatever the machine's load, or while the key is down.
    HWND checker = nullptr;
    for (int i = 0; i < 400 && (checker == nullptr || GetForegroundWindow() != checker); ++i) {
        Sleep(50);
        checker = checker_window();
    }
    if (covering)
        return cover(checker, argv[1]);
    strike_key = key ? static_cast<DWORD>(argv[2][0]) : 0;
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_hook, GetModuleHandleW(nullptr), 0);
    for (int i = 0; i < 6000 && hook != nullptr && !key_seen; ++i)
        pump_for(5);
    if (hook != nullptr)
        UnhookWindowsHookEx(hook);
    HWND own = CreateWindowExW(0, L"STATIC", L"thief", WS_POPUP | WS_VISIBLE | WS_BORDER, 700, 400, 400, 200, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 300, 30, own, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(own);
    SetFocus(edit);
    bool in_front = false;
    for (int i = 0; i < 50 && !in_front; ++i) {
        pump_for(10);
        in_front = GetForegroundWindow() == own;
    }
    // Whatever the checker sends now would land here, until it is gone.
    for (int i = 0; i < 300 && IsWindow(checker); ++i)
        pump_for(50);
    pump_for(300);
    char typed[128] = "";
    GetWindowTextA(edit, typed, sizeof typed);
    DestroyWindow(own);
    char text[192];
    snprintf(text, sizeof text, "in front: %s\nedit box: \"%s\"\n", in_front ? "yes" : "no", typed);
    return write_result(argv[1], text);
}
