// The kit's programs, each run alone in the runner's job object.
#include "mimicor-tests/child.h"

#include "desktop/desktop.h"
#include "desktop/hooks.h"

// How long a program that was ended may take to go.
static const DWORD END_WAIT_MS = 5000;

// The exit code of a program the runner ended.
static const UINT ENDED_EXIT_CODE = 0xdead;

// The job every program runs in: ended with the runner, since the runner holds its only handle,
// and without Windows Error Reporting's dialog, so that a crash ends the program at once.
static HANDLE job()
{
    static HANDLE handle = nullptr;
    if (handle == nullptr) {
        handle = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
        SetInformationJobObject(handle, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        hooks_admit_job(handle);  // the runner's hooks let its programs' presses reach their windows
    }
    return handle;
}

// The program running now, for the console's handler; nullptr when none runs.
static HANDLE volatile running = nullptr;

// Ends the job's processes and the program itself, which is outside the job where jobs
// cannot nest (Windows 7 with a runner that runs in a job of its own); the program's exit
// code stays when it had ended.
static void end_program(HANDLE process)
{
    TerminateJobObject(job(), ENDED_EXIT_CODE);
    TerminateProcess(process, ENDED_EXIT_CODE);
    WaitForSingleObject(process, END_WAIT_MS);
}

void end_running_program()
{
    HANDLE process = running;
    if (process != nullptr)
        end_program(process);
}

// A handle that reads as an empty file, for the programs' standard input.
static HANDLE no_input()
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
}

// Seconds since a QueryPerformanceCounter reading.
static double seconds_since(const LARGE_INTEGER& start)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Waits for the program to end, the limit to pass or the stop event, pumping messages meanwhile.
static void wait_for(HANDLE process, DWORD limit_ms, HANDLE stop, Ended& ended)
{
    const DWORD start = GetTickCount();
    HANDLE handles[2] = {process, stop};
    for (;;) {
        const DWORD spent = GetTickCount() - start;
        if (spent >= limit_ms) {
            ended.timedOut = true;
            return;
        }
        const DWORD woke = MsgWaitForMultipleObjects(2, handles, FALSE, limit_ms - spent, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0)
            return;
        if (woke == WAIT_OBJECT_0 + 1) {
            ended.stopped = true;
            return;
        }
        pump_for(0);  // the messages this thread has, so that its window stays responsive
    }
}

Ended run_program(const std::wstring& command, const std::wstring& folder, HANDLE output, DWORD limit_ms,
                  HWND front, HANDLE stop)
{
    Ended ended = {};
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = no_input();
    startup.hStdOutput = output;
    startup.hStdError = output;
    std::wstring line = command;
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    // Suspended until it is in the job. On the runner's console, so that Ctrl+C there reaches it as well.
    ended.started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, folder.c_str(),
                                   &startup, &process) != FALSE;
    ended.error = ended.started ? 0 : GetLastError();
    if (startup.hStdInput != INVALID_HANDLE_VALUE)
        CloseHandle(startup.hStdInput);
    if (!ended.started)
        return ended;
    AssignProcessToJobObject(job(), process.hProcess);
    // A program started by a background process may not take the front; the runner, which has
    // it, lets this one, and gives it up.
    if (front != nullptr) {
        AllowSetForegroundWindow(process.dwProcessId);
        ShowWindow(front, SW_HIDE);
    }
    running = process.hProcess;
    ResumeThread(process.hThread);
    wait_for(process.hProcess, limit_ms, stop, ended);
    // A program that ends of Ctrl+C may end before the runner notices it: it was stopped all the same.
    ended.stopped = ended.stopped || WaitForSingleObject(stop, 0) == WAIT_OBJECT_0;
    // Ctrl+C reached the program too, which may want to put the desktop back before it ends.
    if (ended.stopped)
        WaitForSingleObject(process.hProcess, END_WAIT_MS);
    // What it started and left behind ends with it.
    end_program(process.hProcess);
    running = nullptr;
    ended.seconds = seconds_since(start);
    GetExitCodeProcess(process.hProcess, &ended.exitCode);
    // Windows ends a program that has no handler of its own for Ctrl+C with this code.
    ended.stopped = ended.stopped || ended.exitCode == static_cast<DWORD>(STATUS_CONTROL_C_EXIT);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ended;
}

std::wstring quote_argument(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Those before the closing quote are doubled too.
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}
