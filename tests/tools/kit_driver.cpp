// Runs the test kit's runner as a person would and watches the desktop meanwhile, with
// low-level hooks of its own.
//   kit_driver watch COMMAND...    the run must send no input: nothing injected (no key, button or
//                              mouse move), the cursor and the foreground window where they were
//   kit_driver ctrl-c COMMAND...   the command runs in a console of its own and gets Ctrl+C there
//                              while a test holds a key down: afterwards no key may be down
//   kit_driver front COMMAND...    a window of the driver's own takes the front back whenever it
//                              loses it, while the command runs
//   driver kill COMMAND...     the command is killed (TerminateProcess) once hangs.exe, as its test,
//                              pressed Shift: afterwards the program it ran must be gone and no key down
//   driver steal COMMAND...    the same as front from the moment a window of another program that
//                              was in front has gone (a test's, between two tests) until the
//                              cursor lies on the runner's window: it gives way to the runner's click
// Prints what it saw and exits with the command's exit code, or with 100 when it saw what
// must not be.
#include <windows.h>
#include <tlhelp32.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "desktop/desktop.h"
#include "desktop/hooks.h"

static const int SAW_WHAT_MUST_NOT_BE = 100;
// How long a test may take to hold a key down.
static const DWORD HOLD_WAIT_MS = 60000;
// How long, once the runner is killed, its program may take to end and its keys to be released.
static const DWORD END_WAIT_MS = 5000;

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

// How many of the events the hooks kept were injected; names the first few in seen.
static uint32_t injected_events(std::string& seen)
{
    static HookEvent events[4096];
    const uint32_t count = hooks_events(events, 4096);
    uint32_t injected = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if ((events[i].flags & (events[i].key ? LLKHF_INJECTED : LLMHF_INJECTED)) == 0)
            continue;
        if (++injected <= 4)
            seen += (seen.empty() ? " (" : ", ") + event_text(events[i]);
    }
    if (!seen.empty())
        seen += ")";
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
    std::string seen;
    const uint32_t events = injected_events(seen), moves = hooks_injected_moves();
    POINT after;
    GetCursorPos(&after);
    const bool cursor = after.x == before.x && after.y == before.y, same_front = GetForegroundWindow() == front;
    printf("driver: %u injected key and button events%s, %u injected mouse moves; the cursor %s, the front %s\n",
           events, seen.c_str(), moves, cursor ? "stayed" : "moved", same_front ? "stayed" : "changed");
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

// The program the runner runs, a process it started into its job (not its guard, nor a desktop's
// explorer), opened to wait for; nullptr when there is none. name gets its file's name.
static HANDLE started_program(DWORD runner, std::string& name)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    HANDLE program = nullptr;
    for (BOOL more = Process32First(snapshot, &entry); more && program == nullptr; more = Process32Next(snapshot, &entry)) {
        if (entry.th32ParentProcessID != runner)
            continue;
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, entry.th32ProcessID);
        BOOL in_job = FALSE;
        if (process != nullptr && IsProcessInJob(process, nullptr, &in_job) && in_job) {
            program = process;
            name = entry.szExeFile;
        } else if (process != nullptr) {
            CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
    return program;
}

// The runner's guard, a copy of the runner that it started (mimicor-tests --guard), opened to
// wait for; nullptr when there is none.
static HANDLE started_guard(DWORD runner)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    HANDLE guard = nullptr;
    for (BOOL more = Process32First(snapshot, &entry); more && guard == nullptr; more = Process32Next(snapshot, &entry))
        if (entry.th32ParentProcessID == runner && _stricmp(entry.szExeFile, "mimicor-tests.exe") == 0)
            guard = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID);
    CloseHandle(snapshot);
    return guard;
}

// Waits up to END_WAIT_MS for every key and button to be up as the system has them; the first
// one still down, 0 when none is.
static int key_left_down()
{
    const DWORD start = GetTickCount();
    int left = key_down();
    while (left != 0 && GetTickCount() - start < END_WAIT_MS) {
        pump_for(10);
        left = key_down();
    }
    return left;
}

// The command killed, as a CI timeout or Task Manager kills it, once a test holds a key down:
// the program it ran must end with it, and no key may stay down.
static int kill(const std::wstring& command)
{
    // hangs.exe sets it once it pressed Shift.
    HANDLE pressed = CreateEventW(nullptr, TRUE, FALSE, L"mimicor-hangs-pressed");
    ResetEvent(pressed);
    STARTUPINFOW startup = {};
    PROCESS_INFORMATION process = {};
    if (!start(command, 0, startup, process))
        return 2;
    HANDLE waits[2] = {pressed, process.hProcess};
    const bool held = WaitForMultipleObjects(2, waits, FALSE, HOLD_WAIT_MS) == WAIT_OBJECT_0;
    CloseHandle(pressed);
    pump_for(100);  // the press on its way
    std::string name = "(none)";
    HANDLE program = held ? started_program(process.dwProcessId, name) : nullptr;
    HANDLE guard = held ? started_guard(process.dwProcessId) : nullptr;
    const bool killed = held && TerminateProcess(process.hProcess, 1);
    const DWORD code = wait_for(process.hProcess);
    const bool ended = program != nullptr && WaitForSingleObject(program, END_WAIT_MS) == WAIT_OBJECT_0;
    // The guard's releases are done once it has ended, and no later run can see them.
    if (guard != nullptr) {
        WaitForSingleObject(guard, END_WAIT_MS);
        CloseHandle(guard);
    }
    const int left = key_left_down();
    printf("driver: the runner was %s while its program held Shift down; its program %s %s with it, and %s\n",
           killed ? "killed" : "not killed", name.c_str(), ended ? "ended" : "did not end",
           left == 0 ? "no key is down" : "a key is down");
    return killed && ended && left == 0 ? static_cast<int>(code) : SAW_WHAT_MUST_NOT_BE;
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

// Whether the cursor lies on the runner's window, where the runner puts it only to click it.
static bool cursor_on_runner()
{
    POINT at;
    GetCursorPos(&at);
    wchar_t title[32] = L"";
    GetWindowTextW(GetAncestor(WindowFromPoint(at), GA_ROOT), title, 32);
    return wcsncmp(title, L"mimicor-tests:", 14) == 0;
}

static volatile LONG stole = 0;     // the driver began to keep the front
static volatile LONG gave_way = 0;  // and gave it up to a click

// Once a window of another program that was in front has gone, brings the driver's window
// back to the front whenever another window has it, until a button goes down.
static DWORD WINAPI steal_front(void*)
{
    HWND seen = nullptr;  // the last window of another program that was in front
    while (keeping != 0 && gave_way == 0) {
        HWND now = GetForegroundWindow();
        if (stole == 0 && now != nullptr && now != mine)
            seen = now;
        if (stole == 0 && seen != nullptr && !IsWindow(seen)) {
            // Off the runner's window, wherever the test left it, so that only the runner's click puts it there.
            RECT own;
            GetWindowRect(mine, &own);
            SetCursorPos((own.left + own.right) / 2, (own.top + own.bottom) / 2);
            InterlockedExchange(&stole, 1);
        }
        if (stole != 0 && cursor_on_runner())
            InterlockedExchange(&gave_way, 1);
        else if (stole != 0 && now != mine)
            SetForegroundWindow(mine);
        Sleep(1);
    }
    return 0;
}

// The command's run, with the front kept by a window of the driver's own; stealing, only
// between two tests and until a click.
static int front(const std::wstring& command, bool stealing)
{
    mine = CreateWindowExW(0, L"STATIC", L"driver: the front is mine", WS_POPUP | WS_VISIBLE | WS_BORDER, 700, 600, 300,
                           60, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(mine);
    pump_for(100);
    HANDLE keeper = CreateThread(nullptr, 0, stealing ? steal_front : keep_front, nullptr, 0, nullptr);
    STARTUPINFOW startup = {};
    PROCESS_INFORMATION process = {};
    if (!start(command, 0, startup, process))
        return 2;
    const DWORD code = wait_for(process.hProcess);
    InterlockedExchange(&keeping, 0);
    WaitForSingleObject(keeper, INFINITE);
    if (stealing) {
        printf("driver: the driver's window %s\n", stole == 0     ? "never took the front"
                                                  : gave_way == 0 ? "took the front and kept it"
                                                                  : "took the front until a click");
        return gave_way != 0 ? static_cast<int>(code) : SAW_WHAT_MUST_NOT_BE;
    }
    const bool kept = GetForegroundWindow() == mine;
    printf("driver: the front %s\n", kept ? "stayed with the driver's window" : "was lost");
    return kept ? static_cast<int>(code) : SAW_WHAT_MUST_NOT_BE;
}

int main(int argc, char** argv)
{
    const std::wstring command = command_after_mode();
    const char* mode = argc > 2 ? argv[1] : "";
    const bool watching = strcmp(mode, "watch") == 0, stealing = strcmp(mode, "steal") == 0;
    if (!watching && !stealing && strcmp(mode, "ctrl-c") != 0 && strcmp(mode, "front") != 0 &&
        strcmp(mode, "kill") != 0) {
        printf("driver: usage: driver watch|ctrl-c|front|steal|kill COMMAND...\n");
        return 2;
    }
    if (watching)
        hooks_watch_only();  // it watches the runner's input and holds none of it back
    if (watching && !hooks_start()) {
        printf("driver: the low-level hooks could not be set\n");
        return 2;
    }
    const int code = watching                      ? watch(command)
                     : strcmp(mode, "ctrl-c") == 0 ? ctrl_c(command)
                     : strcmp(mode, "kill") == 0   ? kill(command)
                                                   : front(command, stealing);
    if (watching)
        hooks_stop();
    fflush(stdout);
    return code;
}
