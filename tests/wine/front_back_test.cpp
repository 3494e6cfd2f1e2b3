// Every way out of a program that sends input hands the front back to the process that
// started it: the harness calls AllowSetForegroundWindow with that process's id, exactly
// once. This program starts itself once for each way out, with the call recorded.
//   front_back_test                  runs the cases
//   front_back_test child WAY        sets up as a test program does, then goes out that way
#include <stdio.h>
#include <string.h>

#include <string>

#include "tests/wine/harness.h"

// The ways out, and the exit code each ends with.
static const struct {
    const char* way;
    DWORD exit;
} WAYS[] = {
    {"exit", 0},                     // main returns, through the C runtime's exit
    {"stop", INPUT_STOPPED_EXIT},    // the guard stops it: no window of its own is in front
    {"crash", 0xc0000005},           // an access violation
};

// The stand-in for user32's AllowSetForegroundWindow: prints the id it is given.
static BOOL WINAPI recorded_AllowSetForegroundWindow(DWORD process)
{
    printf("AllowSetForegroundWindow(%lu)\n", static_cast<unsigned long>(process));
    fflush(stdout);
    return TRUE;
}

// Points this program's import of AllowSetForegroundWindow at the stand-in; false if it has none.
static bool record_allow()
{
    bool found = false;
    for_each_import(GetModuleHandleA(nullptr), [&found](const char* dll, const char* name, uintptr_t* slot) {
        if (_stricmp(dll, "USER32.dll") == 0 && name != nullptr && strcmp(name, "AllowSetForegroundWindow") == 0) {
            set_import(slot, reinterpret_cast<void*>(recorded_AllowSetForegroundWindow));
            found = true;
        }
    });
    return found;
}

// The child: goes out the way named.
static int child(const char* way)
{
    if (!record_allow()) {
        printf("no import of AllowSetForegroundWindow to record\n");
        return 1;
    }
    start_input();
    if (strcmp(way, "stop") == 0)
        guard_batch(nullptr, "before nothing");
    if (strcmp(way, "crash") == 0)
        *static_cast<volatile int*>(nullptr) = 1;
    return finish();
}

// Runs this program as a child that goes out one way; its exit code, and what it printed, its
// line ends as \n, in output.
static DWORD run_child(const char* way, std::string& output)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    CreatePipe(&read, &write, &inherit, 0);
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    // Its path in UTF-16: the kit may lie in a folder whose name the ANSI code page cannot spell.
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(path) + L"\" child ";
    for (const char* c = way; *c != 0; ++c)
        line += static_cast<wchar_t>(*c);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = write;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    const BOOL started =
        CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(write);
    char buffer[512];
    DWORD got = 0;
    while (started && ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0)
        for (DWORD i = 0; i < got; ++i)
            if (buffer[i] != '\r')
                output += buffer[i];
    CloseHandle(read);
    if (!started)
        return static_cast<DWORD>(-1);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// How many times a text holds a line.
static int count_lines(const std::string& text, const std::string& line)
{
    int n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        n += at == 0 || text[at - 1] == '\n';
    return n;
}

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "child") == 0)
        return child(argv[2]);
    char expected[64];
    snprintf(expected, sizeof expected, "AllowSetForegroundWindow(%lu)\n", static_cast<unsigned long>(GetCurrentProcessId()));
    for (const auto& w : WAYS) {
        std::string output;
        const DWORD code = run_child(w.way, output);
        check(code == w.exit, "%s: exit code 0x%lx, expected 0x%lx; it printed:\n%s", w.way,
              static_cast<unsigned long>(code), static_cast<unsigned long>(w.exit), output.c_str());
        check(count_lines(output, expected) == 1 && count_lines(output, "AllowSetForegroundWindow(") == 1,
              "%s: not one call %s; it printed:\n%s", w.way, expected, output.c_str());
    }
    return finish();
}
