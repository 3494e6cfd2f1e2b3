// Running one of the kit's programs: in a work folder of its own, its output into a file, in
// a job object that ends it and every process it started when it runs too long, when the
// run is stopped, or when the runner ends.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <string>

struct Ended {
    bool started;        // false: CreateProcess failed, with error
    DWORD error;
    bool timedOut;       // it ran longer than the limit and was ended
    bool stopped;        // the stop event was set while it ran: it had a few seconds to end, then was ended
    DWORD exitCode;
    double seconds;
};

// Runs command in folder with its standard output and error going to output (an inheritable
// handle) and no input, for at most limit_ms; pumps this thread's messages meanwhile. With a
// front window, the runner's own, which is in front: the program may take the foreground
// (AllowSetForegroundWindow), and the window is hidden before it runs.
Ended run_program(const std::wstring& command, const std::wstring& folder, HANDLE output, DWORD limit_ms,
                  HWND front, HANDLE stop);

// Ends every process of the program that runs now, if any: for the console's handler.
void end_running_program();

// An argument as CommandLineToArgvW reads it back: quoted when it holds a space, a tab or a
// quote, with the backslashes before a quote doubled.
std::wstring quote_argument(const std::wstring& argument);
