// The guard's two sides: the runner starts it, and it outlives the runner.
#include "mimicor-tests/guard.h"

#include <windows.h>

#include "desktop/desktop.h"
#include "desktop/hooks.h"
#include "checks/report.h"
#include "mimicor-tests/child.h"

// How long the runner waits for the guard's hooks to run.
static const DWORD READY_WAIT_MS = 5000;
// How long the guard lets the job's programs end after the runner: they end as the runner's
// last handle to the job closes.
static const DWORD JOB_END_MS = 200;

// The event the guard of a runner sets once its hooks run, named after the runner's process id.
static std::wstring ready_name(const std::wstring& runner)
{
    return L"mimicor-tests-guard-" + runner;
}

bool start_guard()
{
    const std::wstring runner = std::to_wstring(GetCurrentProcessId());
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, ready_name(runner).c_str());
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring line = quote_argument(path) + L" --guard " + runner;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // Without the console, which Ctrl+C and its closing would end it with; and outside a job the
    // runner runs in where that job lets it, so that what ends the runner's tree spares it.
    const DWORD tries[2] = {DETACHED_PROCESS | CREATE_BREAKAWAY_FROM_JOB, DETACHED_PROCESS};
    bool started = false;
    for (DWORD flags : tries)
        started = started || CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                                            &startup, &process);
    const bool running = started && ready != nullptr && WaitForSingleObject(ready, READY_WAIT_MS) == WAIT_OBJECT_0;
    if (started) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    if (ready != nullptr)
        CloseHandle(ready);
    return running;
}

int run_guard(const std::wstring& runner)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, wcstoul(runner.c_str(), nullptr, 10));
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, ready_name(runner).c_str());
    // It watches what the runner's programs press; the judgement of each press is theirs.
    hooks_watch_only();
    if (process == nullptr || ready == nullptr || !hooks_start())
        return EXIT_CANNOT_CHECK;
    SetEvent(ready);
    CloseHandle(ready);
    WaitForSingleObject(process, INFINITE);
    Sleep(JOB_END_MS);
    release_input();
    Sleep(50);  // the releases reach the hooks before they stop
    hooks_stop();
    return EXIT_PASSED;
}
