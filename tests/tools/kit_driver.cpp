// Runs the test kit's runner as a person would and watches the desktop meanwhile, with
// low-level hooks of its own.
//   kit_driver watch COMMAND...    the run must send no input: nothing injected (no key, button or
//                              mouse move), the cursor and the foreground window where they were
//   kit_driver ctrl-c COMMAND...   the command runs in a console of its own and gets Ctrl+C there
//                              while a test holds a key down: afterwards no key may be down
//   kit_driver front COMMAND...    a window of the driver's own takes the front back whenever it
//                              loses it, while the command runs
// Prints what it saw and exits with the command's exit code, or with 100 when it saw what
// must not be.
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "desktop/desktop.h"
#include "desktop/hooks.h"

static const int SAW_WHAT_MUST_NOT_BE = 100;
// How long a test may take to hold a key down.
static const DWORD HOLD_WAIT_MS = 60000;

// The command line after the mode, the second word.
static std::wstring command_after_mode()
{
    const wchar_t* line = GetCommandLineW();
    for (int word = 0; word < 2; ++word) {
        bool quoted = false;
        for (; *line != L'\0' && (quoted || (*line != L' ' && *line != L'\t')); ++line)
            quoted = *line == L'"' ? !quoted : quoted;
        while (*line == L' ' || *line == L'\t')
            ++line;
    }
    return line;
}

// How many of the events the hooks kept were injected.
static uint32_t injected_events()
{
    static HookEvent events[4096];
    const uint32_t count = hooks_events(events, 4096);
    uint32_t injected = 0;
    for (uint32_t i = 0; i < count; ++i)
        injected += (events[i].flags & (events[i].key ? LLKHF_INJECTED : LLMHF_INJECTED)) != 0;
    return injected;
}

// The first key or button that is down, 0 when none is.
static int key_down()
{
    for (int key = 1; key < 255; ++key)
        if (GetAsyncKeyState(key) & 0x8000)
            return key;
    return 0;
}

// Waits for a process to end, pumping this thread's messages, and returns its exit code.
static DWORD wait_for(HANDLE process)
{
    while (MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
        pump_for(0);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return code;
}

// Starts the command with the startup information, or says why it cannot.
static bool start(std::wstring command, DWORD flags, STARTUPINFOW& startup, PROCESS_INFORMATION& process)
{
    startup.cb = sizeof startup;
    if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup, &process))
        return true;
    printf("driver: cannot start the command, error %lu\n", GetLastError());
    return false;
}

// The command's run, watched: nothing injected, nothing moved.
static int watch(const std::wstring& command)
{
    POINT before;
    GetCursorPos(&before);
    HWND front = GetForegroundWindow();
    STARTUPINFOW startup = {};
    PROCESS_INFORMATION process = {};
    if (!start(command, 0, startup, process))
        return 2;
    const DWORD code = wait_for(process.hProcess);
    pump_for(200);  // for events still on their way
    const uint32_t events = injected_events(), moves = hooks_injected_moves();
    POINT after;
    GetCursorPos(&after);
    const bool cursor = after.x == before.x && after.y == before.y, same_front = GetForegroundWindow() == front;
    printf("driver: %u injected key and button events, %u injected mouse moves; the cursor %s, the front %s\n",
           events, moves, cursor ? "stayed" : "moved", same_front ? "stayed" : "changed");
    return events == 0 && moves == 0 && cursor && same_front ? static_cast<int>(code) : SAW_WHAT_MUST_NOT_BE;
}

// The command in a console of its own, writing where this program writes, stopped by Ctrl+C
// there once a key is down; then no key may be down.
static int ctrl_c(const std::wstring& command)
{
    STARTUPINFOW startup = {};
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!start(command, CREATE_NEW_CONSOLE, startup, process))
        return 2;
    const DWORD start = GetTickCount();
    int held = 0;
    while (held == 0 && GetTickCount() - start < HOLD_WAIT_MS &&
           WaitForSingleObject(process.hProcess, 1) == WAIT_TIMEOUT)
        held = key_down();
    bool sent = false;
    if (held != 0) {
        // The command's console, whose Ctrl+C this program ignores.
        SetConsoleCtrlHandler(nullptr, TRUE);
        FreeConsole();
        for (int i = 0; i < 100 && !AttachConsole(process.dwProcessId); ++i)
            Sleep(10);
        sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != FALSE;
    }
    const DWORD code = wait_for(process.hProcess);
    pump_for(200);
    const int left = key_down();
    printf("driver: Ctrl+C %s while key 0x%02x was down; after the run %s\n", sent ? "sent" : "not sent", held,
           left == 0 ? "no key is down" : "a key is down");
    return sent && left == 0 ? static_cast<int>(code) : SAW_WHAT_MUST_NOT_BE;
}

static HWND mine = nullptr;
static volatile LONG keeping = 1;

// Brings the driver's window back to the front whenever another window has it, until told to stop.
static DWORD WINAPI keep_front(void*)
{
    while (keeping != 0) {
        if (GetForegroundWindow() != mine)
            SetForegroundWindow(mine);
        Sleep(1);
    }
    return 0;
}

// The command's run, with the front kept by a window of the driver's own.
static int front(const std::wstring& command)
{
    mine = CreateWindowExW(0, L"STATIC", L"driver: the front is mine", WS_POPUP | WS_VISIBLE | WS_BORDER, 700, 600, 300,
                           60, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(mine);
    pump_for(100);
    HANDLE keeper = CreateThread(nullptr, 0, keep_front, nullptr, 0, nullptr);
    STARTUPINFOW startup = {};
    PROCESS_INFORMATION process = {};
    if (!start(command, 0, startup, process))
        return 2;
    const DWORD code = wait_for(process.hProcess);
    InterlockedExchange(&keeping, 0);
    WaitForSingleObject(keeper, INFINITE);
    const bool kept = GetForegroundWindow() == mine;
    printf("driver: the front %s\n", kept ? "stayed with the driver's window" : "was lost");
    return kept ? static_cast<int>(code) : SAW_WHAT_MUST_NOT_BE;
}

int main(int argc, char** argv)
{
    const std::wstring command = command_after_mode();
    const char* mode = argc > 2 ? argv[1] : "";
    const bool watching = strcmp(mode, "watch") == 0;
    if (!watching && strcmp(mode, "ctrl-c") != 0 && strcmp(mode, "front") != 0) {
        printf("driver: usage: driver watch|ctrl-c|front COMMAND...\n");
        return 2;
    }
    if (watching && !hooks_start()) {
        printf("driver: the low-level hooks could not be set\n");
        return 2;
    }
    const int code = watching ? watch(command) : strcmp(mode, "ctrl-c") == 0 ? ctrl_c(command) : front(command);
    if (watching)
        hooks_stop();
    fflush(stdout);
    return code;
}
