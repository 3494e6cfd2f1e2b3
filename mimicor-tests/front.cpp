// The runner's window, the front and its own mouse move.
#include "mimicor-tests/front.h"

#include "text/console.h"
#include "desktop/desktop.h"
#include "text/format.h"
#include "desktop/hooks.h"
#include "checks/report.h"
#include "desktop/system.h"
#include "text/utf16.h"

// How long the window may try to come to the front, how long it must then stay there, and how
// long the hooks may take to see a move.
static const DWORD FRONT_WAIT_MS = 1000;
static const DWORD FRONT_STAYS_MS = 100;
static const DWORD MOVE_WAIT_MS = 500;

HWND open_front_window()
{
    return CreateWindowExW(0, L"STATIC", L"mimicor-tests: the kit's tests type and click now; keep hands off. "
                           L"Ctrl+C in the console stops them.", WS_POPUP | WS_BORDER | SS_CENTER | SS_CENTERIMAGE, 0, 0, 640,
                           40, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The program file of the process that made a window, "" when it cannot be read.
static std::string window_program(HWND window)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    auto query = system_functions().QueryFullProcessImageNameW;
    wchar_t path[MAX_PATH] = L"";
    DWORD size = MAX_PATH;
    if (process == nullptr || query == nullptr || !query(process, 0, path, &size))
        size = 0;
    if (process != nullptr)
        CloseHandle(process);
    const std::wstring file(path, size);
    return utf8(file.substr(file.find_last_of(L'\\') + 1));
}

// The foreground window as "\"title\" (program.exe)", or that there is none.
static std::string front_text()
{
    HWND front = GetForegroundWindow();
    if (front == nullptr)
        return "no window is in front";
    wchar_t title[128] = L"";
    GetWindowTextW(front, title, 128);
    const std::string program = window_program(front);
    return "\"" + utf8(title) + "\"" + (program.empty() ? "" : " (" + program + ")") + " stays in front";
}

std::string take_front(HWND window)
{
    ShowWindow(window, SW_SHOWNORMAL);
    // Had only if it stays, since a window that takes the front back would get the input; one
    // that took it once, as a console window that has just appeared, gives it up to the next try.
    const DWORD start = GetTickCount();
    do {
        SetForegroundWindow(window);
        pump_for(FRONT_STAYS_MS);
        if (GetForegroundWindow() == window)
            return "";
    } while (GetTickCount() - start < FRONT_WAIT_MS);
    return "the front cannot be had: SetForegroundWindow on the runner's window failed, " + front_text() +
           " (Windows lets only the foreground process and those it allows take the front)";
}

std::string prove_input()
{
    POINT at;
    GetCursorPos(&at);
    hooks_clear();
    mouse_event(MOUSEEVENTF_MOVE, 1, 0, 0, 0);
    mouse_event(MOUSEEVENTF_MOVE, static_cast<DWORD>(-1), 0, 0, 0);
    const DWORD start = GetTickCount();
    while (hooks_injected_moves() < 2 && GetTickCount() - start < MOVE_WAIT_MS)
        pump_for(10);
    SetCursorPos(at.x, at.y);
    const uint32_t seen = hooks_injected_moves();
    if (seen >= 2)
        return "";
    return format("the runner's own mouse move reached its low-level hook as %u of its 2 events: input from here "
                  "does not arrive (mimicor-check --live says why)", seen);
}
