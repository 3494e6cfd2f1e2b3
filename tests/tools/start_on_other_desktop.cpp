// Starts a program on a desktop of its own, as a service or a scheduled task may start a host:
// a desktop of the same window station that is not the input desktop, so that nothing the
// program sends arrives. Its standard handles are this program's; the exit code is its own.
//   start_on_other_desktop PROGRAM [ARGUMENTS...]
#include <windows.h>

#include <stdio.h>

#include <string>

// The name of the desktop the program runs on.
static const wchar_t* const DESKTOP = L"mimicor-other";

// The arguments from first on as a command line, each in quotes.
static std::wstring command_line(int argc, wchar_t** argv, int first)
{
    std::wstring line;
    for (int i = first; i < argc; ++i)
        line += std::wstring(i > first ? L" " : L"") + L"\"" + argv[i] + L"\"";
    return line;
}

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: other_desktop PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    HDESK desktop = CreateDesktopW(DESKTOP, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (desktop == nullptr) {
        fprintf(stderr, "other_desktop: CreateDesktop failed, error %lu\n", GetLastError());
        return 2;
    }
    std::wstring command = command_line(argc, argv, 1);
    std::wstring name = DESKTOP;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.lpDesktop = &name[0];
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        fprintf(stderr, "other_desktop: CreateProcess failed, error %lu\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseDesktop(desktop);
    return static_cast<int>(code);
}
