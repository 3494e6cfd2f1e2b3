// mimicor-check in a console of its own, as a double-click from Explorer starts it, driven
// through that console: what it shows, the input it reads, and Ctrl+C.
//   console_driver double-click CHECKER    asks before the live checks; Enter skips them, and it
//                                         waits for Enter before it closes
//   console_driver ctrl-c CHECKER JSON      Ctrl+C in the middle of a key hold stops the live checks:
//                                         no key is left down and the cursor is back
//   console_driver ctrl-c-program PROGRAM   Ctrl+C while a test program of the harness holds a key
//                                         down: it says so, exits with INPUT_STOPPED_EXIT and
//                                         leaves no key down
//   console_driver keys-up                  no key or mouse button is down
#include <stdio.h>
#include <string.h>

#include <string>

#include <windows.h>
#include <tlhelp32.h>

#include "tests/wine/harness.h"

static HANDLE console_out = INVALID_HANDLE_VALUE, console_in = INVALID_HANDLE_VALUE;

// Whether a process has loaded a module of this name.
static bool has_module(DWORD pid, const wchar_t* name)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    MODULEENTRY32W module = {};
    module.dwSize = sizeof module;
    bool found = false;
    for (BOOL more = Module32FirstW(snapshot, &module); more && !found; more = Module32NextW(snapshot, &module))
        found = _wcsicmp(module.szModule, name) == 0;
    CloseHandle(snapshot);
    return found;
}

// Starts the command in a new console and attaches this program to that console once the
// checker has loaded the DLL: by then it has seen that it is alone on its console, as after
// a double-click. The console's Ctrl+C does not stop this program. behind: the console's window
// opens minimized and inactive, leaving the front to the program's own window.
static PROCESS_INFORMATION start_in_console(std::wstring command, bool behind = false)
{
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (behind) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWMINNOACTIVE;
    }
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr, &startup,
                        &process)) {
        printf("FAILED: could not start the checker, error %lu\n", GetLastError());
        exit(1);
    }
    bool loaded = false;
    for (int i = 0; i < 400 && !loaded; ++i) {
        loaded = has_module(process.dwProcessId, L"Mimicor.dll");
        Sleep(50);
    }
    check(loaded, "the checker never loaded Mimicor.dll");
    for (int i = 0; i < 100 && !AttachConsole(process.dwProcessId); ++i) {
        FreeConsole();
        Sleep(50);
    }
    SetConsoleCtrlHandler(nullptr, TRUE);
    console_out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    console_in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    check(console_out != INVALID_HANDLE_VALUE && console_in != INVALID_HANDLE_VALUE,
          "attached to the checker's console");
    return process;
}

// The console's screen buffer as text, its rows joined.
static std::string screen()
{
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    if (!GetConsoleScreenBufferInfo(console_out, &info))
        return "";
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    std::wstring text(cells, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console_out, &text[0], cells, {0, 0}, &read);
    std::string ascii;
    for (DWORD i = 0; i < read; ++i)
        ascii += text[i] < 128 ? static_cast<char>(text[i]) : '?';
    return ascii;
}

// Waits until the screen shows the text, for up to timeout ms.
static bool shows(const char* text, DWORD timeout)
{
    const DWORD start = GetTickCount();
    while (screen().find(text) == std::string::npos) {
        if (GetTickCount() - start > timeout)
            return false;
        Sleep(50);
    }
    return true;
}

// Types Enter into the console, as the user would.
static void press_enter()
{
    INPUT_RECORD keys[2] = {};
    for (int i = 0; i < 2; ++i) {
        keys[i].EventType = KEY_EVENT;
        keys[i].Event.KeyEvent.bKeyDown = i == 0;
        keys[i].Event.KeyEvent.wRepeatCount = 1;
        keys[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
        keys[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
    }
    DWORD written = 0;
    WriteConsoleInputW(console_in, keys, 2, &written);
}

// Waits for the process to end and returns its exit code, or -1 when it still runs after timeout ms.
static long exit_code(const PROCESS_INFORMATION& process, DWORD timeout)
{
    if (WaitForSingleObject(process.hProcess, timeout) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<long>(code);
}

// Started alone in its console, the checker runs the file and environment checks, asks before
// the live ones, skips them on Enter, and waits for Enter before the console closes.
static void double_click(const std::wstring& checker)
{
    const PROCESS_INFORMATION process = start_in_console(L"\"" + checker + L"\"");
    check(shows("Run them now?", 20000), "the checker did not ask whether to run the live checks:\n%s", screen().c_str());
    const std::string asked = screen();
    check(asked.find("The file") != std::string::npos && asked.find("The environment") != std::string::npos,
          "the file and environment checks ran before the question");
    check(asked.find("for about 20 seconds") != std::string::npos, "the question says what the live checks do");
    press_enter();
    check(shows("Press Enter to close this window.", 10000), "the checker did not wait at its end:\n%s",
          screen().c_str());
    check(exit_code(process, 1000) == -1, "the checker closed before Enter was pressed");
    const std::string shown = screen();
    check(shown.find("Live (") == std::string::npos, "live checks ran though Enter skipped them");
    check(shown.find("Summary: ") != std::string::npos, "no summary shown");
    press_enter();
    const long code = exit_code(process, 10000);
    check(code == 0, "the checker exited with %ld after Enter, not 0", code);
}

// Whether any key or mouse button is down, as GetAsyncKeyState sees it from this process; names the first.
static bool key_down(int* which)
{
    for (int key = 1; key < 255; ++key)
        if (GetAsyncKeyState(key) & 0x8000) {
            *which = key;
            return true;
        }
    return false;
}

// Ctrl+C while the checker holds End down through _kevent@16: it stops the live checks,
// releases what was pressed and puts the cursor back, and says so.
static void ctrl_c(const std::wstring& checker, const std::wstring& json)
{
    const PROCESS_INFORMATION process = start_in_console(L"\"" + checker + L"\" --live --json \"" + json + L"\"");
    // Where the user leaves the cursor during the countdown; the console's window may move it
    // once more as it appears, so it is put there until it stays.
    check(shows("Starting in 3...", 20000), "the checker did not count down:\n%s", screen().c_str());
    bool placed = false;
    for (int i = 0; i < 20 && !placed; ++i) {
        placed = move_cursor(77, 88);
        pump_for(100);
        POINT at;
        GetCursorPos(&at);
        placed = placed && at.x == 77 && at.y == 88;
    }
    check(placed, "the cursor could not be put at (77, 88) during the countdown");
    const DWORD start = GetTickCount();
    bool holding = false;
    while (!holding && GetTickCount() - start < 40000 && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        holding = (GetAsyncKeyState(VK_END) & 0x8000) != 0;
        Sleep(1);
    }
    check(holding, "End was never seen down: the live checks did not reach the holds:\n%s", screen().c_str());
    if (holding)
        check(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0, "Ctrl+C could not be sent, error %lu", GetLastError());
    // Alone on its console, the checker waits for Enter at its end.
    check(shows("Press Enter to close this window.", 20000), "the checker did not end after Ctrl+C:\n%s",
          screen().c_str());
    pump_for(200);
    int key = 0;
    const bool down = key_down(&key); // before the message reads key
    check(!down, "key 0x%02x is still down after the checker ended", key);
    POINT at;
    GetCursorPos(&at);
    check(at.x == 77 && at.y == 88, "the cursor is at (%ld, %ld), not back at (77, 88)", at.x, at.y);
    press_enter();
    const long code = exit_code(process, 10000);
    check(code == 1, "the checker exited with %ld after Ctrl+C, not 1", code);
    const std::string shown = screen();
    check(shown.find("FAIL  stopped          Ctrl+C") != std::string::npos, "the checker does not say Ctrl+C stopped it");
    check(shown.find("ok    restore") != std::string::npos, "the checker does not say it put the desktop back");
}

// Waits until any key or mouse button is down, for up to timeout ms, or until the process ends.
static bool key_held(const PROCESS_INFORMATION& process, DWORD timeout)
{
    const DWORD start = GetTickCount();
    int key = 0;
    while (GetTickCount() - start < timeout && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        if (key_down(&key))
            return true;
        Sleep(1);
    }
    return false;
}

// Ctrl+C while a test program holds a key down through _kevent@16: it stops, says why,
// releases what it pressed and exits with INPUT_STOPPED_EXIT.
static void ctrl_c_program(const std::wstring& program)
{
    const PROCESS_INFORMATION process = start_in_console(L"\"" + program + L"\"", true);
    const bool holding = key_held(process, 40000);
    check(holding, "no key was ever seen down: the program sent no key:\n%s", screen().c_str());
    if (holding)
        check(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0, "Ctrl+C could not be sent, error %lu", GetLastError());
    const long code = exit_code(process, 20000);
    pump_for(200);
    int key = 0;
    const bool down = key_down(&key); // before the message reads key
    check(!down, "key 0x%02x is still down after the program ended", key);
    check(code == static_cast<long>(INPUT_STOPPED_EXIT), "the program exited with %ld after Ctrl+C, not %u", code,
          INPUT_STOPPED_EXIT);
    check(shows("stopped: Ctrl+C stopped the program", 1000), "the program does not say Ctrl+C stopped it:\n%s",
          screen().c_str());
}

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc >= 3 && wcscmp(argv[1], L"double-click") == 0)
        double_click(argv[2]);
    else if (argc >= 4 && wcscmp(argv[1], L"ctrl-c") == 0)
        ctrl_c(argv[2], argv[3]);
    else if (argc >= 3 && wcscmp(argv[1], L"ctrl-c-program") == 0)
        ctrl_c_program(argv[2]);
    else if (argc >= 2 && wcscmp(argv[1], L"keys-up") == 0) {
        int key = 0;
        const bool down = key_down(&key); // before the message reads key
        check(!down, "key 0x%02x is down", key);
    } else
        check(false, "usage: console_driver double-click CHECKER, ctrl-c CHECKER JSON, ctrl-c-program PROGRAM, or keys-up");
    return finish();
}
