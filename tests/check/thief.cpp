// A program that takes the front from mimicor-check in the middle of its live checks, as
// another program of the user's would: once the checker's window is in front, it brings a
// window of its own with an edit box to the front, keeps it there while the checker runs,
// and writes what reached its edit box.
//   thief RESULT_FILE
// The result file says "in front: yes" when its window took the front, and "edit box: "..."".
#include <windows.h>

#include <stdio.h>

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
    if (argc != 2)
        return 2;
    // The checker's window comes to the front with its first click; strike just after.
    HWND checker = nullptr;
    for (int i = 0; i < 400 && (checker == nullptr || GetForegroundWindow() != checker); ++i) {
        Sleep(50);
        checker = checker_window();
    }
    pump_for(100);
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
