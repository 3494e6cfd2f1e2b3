// Runs a command and watches the desktop meanwhile with low-level hooks, for a run that must
// send no input: exits with the command's exit code when nothing was injected (no key, button
// or mouse move), the cursor stayed and the foreground window too; else with 100.
//   watcher COMMAND...
#include <windows.h>

#include <stdio.h>

#include <string>

#include "check/hooks.h"

// What the watcher exits with when it saw input.
static const int SAW_INPUT = 100;

// The command line after this program's own name.
static std::wstring command_after_program()
{
    const wchar_t* line = GetCommandLineW();
    bool quoted = false;
    for (; *line != L'\0' && (quoted || (*line != L' ' && *line != L'\t')); ++line)
        quoted = *line == L'"' ? !quoted : quoted;
    while (*line == L' ' || *line == L'\t')
        ++line;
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

int main()
{
    std::wstring command = command_after_program();
    if (command.empty() || !hooks_start()) {
        printf("watcher: usage: watcher COMMAND..., with the low-level hooks set\n");
        return 2;
    }
    POINT before;
    GetCursorPos(&before);
    HWND front = GetForegroundWindow();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        printf("watcher: cannot start the command, error %lu\n", GetLastError());
        return 2;
    }
    while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
        pump_for(0);
    pump_for(200);  // for events that are still on their way
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    const uint32_t events = injected_events(), moves = hooks_injected_moves();
    POINT after;
    GetCursorPos(&after);
    const bool same_front = GetForegroundWindow() == front;
    hooks_stop();
    printf("watcher: %u injected key and button events, %u injected mouse moves; the cursor %s, the front %s\n", events,
           moves, after.x == before.x && after.y == before.y ? "stayed" : "moved",
           same_front ? "stayed" : "changed");
    fflush(stdout);
    return events == 0 && moves == 0 && after.x == before.x && after.y == before.y && same_front
               ? static_cast<int>(code)
               : SAW_INPUT;
}
