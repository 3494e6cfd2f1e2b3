// A program that takes the front from mimicor-check in the middle of its live checks, as
// another program of the user's would: once the checker's window is in front (and, given a
// key, once an injected press of that key went by), it brings a window of its own with an
// edit box to the front, keeps it there while the checker runs, and writes what reached
// its edit box.
//   thief RESULT_FILE [KEY]
// KEY is a letter, A to Z. The result file says "in front: yes" when its window took the
// front, and "edit box: "..."".
#include <windows.h>

#include <stdio.h>

// The key whose injected press the thief waits for, and whether it went by.
static DWORD strike_key = 0;
static volatile bool key_seen = false;

// Notes the first injected press of the key.
static LRESULT CALLBACK keyboard_hook(int code, WPARAM message, LPARAM data)
{
    const KBDLLHOOKSTRUCT* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    if (code == HC_ACTION && k->vkCode == strike_key && (k->flags & LLKHF_INJECTED) != 0 &&
        (k->flags & LLKHF_UP) == 0)
        key_seen = true;
    return CallNextHookEx(nullptr, code, message, data);
}

// The checker's live window, once it is there.
static HWND checker_window()
{
    return FindWindowW(L"MimicorCheck", nullptr);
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

int main(int argc, char** argv)
{
    if (argc != 2 && (argc != 3 || argv[2][0] < 'A' || argv[2][0] > 'Z' || argv[2][1] != 0))
        return 2;
    // The checker's window comes to the front with its first click; strike just after, or
    // while the key is down.
    HWND checker = nullptr;
    for (int i = 0; i < 400 && (checker == nullptr || GetForegroundWindow() != checker); ++i) {
        Sleep(50);
        checker = checker_window();
    }
    if (argc == 3) {
        strike_key = static_cast<DWORD>(argv[2][0]);
        HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_hook, GetModuleHandleW(nullptr), 0);
        for (int i = 0; i < 6000 && hook != nullptr && !key_seen; ++i)
            pump_for(5);
        if (hook != nullptr)
            UnhookWindowsHookEx(hook);
    } else {
        pump_for(100);
    }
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
    char text[128] = "";
    GetWindowTextA(edit, text, sizeof text);
    FILE* result = fopen(argv[1], "w");
    if (result == nullptr)
        return 1;
    fprintf(result, "in front: %s\nedit box: \"%s\"\n", in_front ? "yes" : "no", text);
    fclose(result);
    DestroyWindow(own);
    return 0;
}
