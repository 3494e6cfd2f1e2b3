// The guard that releases what the kit's programs hold down when the runner itself is killed
// (TerminateProcess, as a CI timeout or Task Manager does): the job then ends the program that
// ran, but nothing puts back the keys and buttons its injected input held down, which Windows
// leaves down. The guard is a second process of the runner, outside its job, whose low-level
// hooks see what injected input holds; once the runner has ended, however it ended, it
// releases that.
#pragma once

#include <string>

// Starts the guard and waits for its hooks; false when it could not be started.
bool start_guard();

// The guard's own run, mimicor-tests --guard PID: waits for the runner of that process id to
// end, then releases what injected input still holds down.
int run_guard(const std::wstring& runner);
