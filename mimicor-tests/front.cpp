// The runner's window, the front and its own mouse move.
#include "mimicor-tests/front.h"

#include "desktop/desktop.h"
#include "text/format.h"
#include "desktop/hooks.h"
#include "desktop/system.h"

const char* front_by_name(FrontBy by)
{
    return by == FrontBy::SetForegroundWindow ? "SetForegroundWindow" : by == FrontBy::Click ? "click" : "refused";
}

HWND open_front_window()
{
    // SS_NOTIFY: a static control is otherwise transparent to the mouse, and the click would
    // land on the window behind it.
    return CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"mimicor-tests: the kit's tests type and click now; keep hands "
                           L"off. Ctrl+C in the console stops them.",
                           WS_POPUP | WS_BORDER | SS_CENTER | SS_CENTERIMAGE | SS_NOTIFY, 0, 0, 640, 40, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// How long the runner's hooks may take to see its own click.
static const DWORD OWN_CLICK_WAIT_MS = 2000;

// The runner's own click for click_to_front: the cursor to the point, the left button down
// and up; how many of them the hooks saw there, injected. The cursor stays, as after a
// person's click: the next test places it where it needs it.
static int32_t send_own_click(POINT at, void*)
{
    hooks_clear();
    SetCursorPos(at.x, at.y);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    HookEvent events[8];
    const DWORD start = GetTickCount();
    uint32_t n = 0;
    // On a busy machine the hooks may see the click late; the wait ends as soon as they do.
    while ((n = hooks_events(events, 8)) < 2 && GetTickCount() - start < OWN_CLICK_WAIT_MS)
        pump_for(10);
    const uint32_t messages[2] = {WM_LBUTTONDOWN, WM_LBUTTONUP};
    return static_cast<int32_t>(matching_buttons(events, n, messages, 2, at));
}

// Asks for the front with SetForegroundWindow until the window has it and keeps it, for up
// to FRONT_WAIT_MS: a window that took it once, as a console window that has just appeared,
// gives it up to the next try.
static bool ask_front(HWND window)
{
    const DWORD start = GetTickCount();
    do {
        SetForegroundWindow(window);
        pump_for(FRONT_STAYS_MS);
        if (GetForegroundWindow() == window)
            return true;
    } while (GetTickCount() - start < FRONT_WAIT_MS);
    return false;
}

Front take_front(HWND window)
{
    ShowWindow(window, SW_SHOWNORMAL);
    if (ask_front(window))
        return {FrontBy::SetForegroundWindow, ""};
    // Windows refuses a background process the front without an error; a click on the window it may make.
    const std::string failed = "the front cannot be had: SetForegroundWindow on the runner's window failed, " +
                               name_window(GetForegroundWindow()).text + " stays in front, and ";
    RECT rect;
    GetWindowRect(window, &rect);
    const POINT at = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    const FrontClick clicked =
        click_to_front(window, at, send_own_click, nullptr, "before the click that brings the runner's window to the front");
    if (clicked.front)
        return {FrontBy::Click, ""};
    if (clicked.guard.obstacle != Obstacle::None)
        return {FrontBy::Refused, failed + clicked.guard.reason};
    return {FrontBy::Refused, failed + format("a click at (%ld, %ld) on the runner's window, which reached its hook as %ld of 2 "
                                              "button events, did not bring it there: ", at.x, at.y,
                                              static_cast<long>(clicked.seen)) +
                                  name_window(GetForegroundWindow()).text + " is in front"};
}

std::string prove_input()
{
    const uint32_t seen = own_moves_seen();
    if (seen >= 2)
        return "";
    return format("the runner's own mouse move reached its low-level hook as %u of its 2 events: input from here "
                  "does not arrive (mimicor-check --live says why)", seen);
}

void check_front_start(Report& report)
{
    DWORD timeout = 0;
    const std::string lock =
        SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0)
            ? format("%lu ms (SPI_GETFOREGROUNDLOCKTIMEOUT): how long after the last input Windows refuses "
                     "SetForegroundWindow to a process in the background; a click on the runner's window it allows",
                     static_cast<unsigned long>(timeout))
            : "not available: SystemParametersInfo(SPI_GETFOREGROUNDLOCKTIMEOUT) failed, " + error_text(GetLastError());
    add_check(report, ReportSection::Environment, "front-lock", Verdict::Ok, lock);
    add_check(report, ReportSection::Environment, "front-at-start", Verdict::Ok,
              name_window(GetForegroundWindow()).text);
}
