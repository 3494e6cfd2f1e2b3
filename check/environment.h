// The environment checks: what this Windows, session, desktop and display are, as far
// as they decide whether synthesized input arrives. They send no input.
#pragma once

#include <windows.h>

#include <stdint.h>

#include "check/diagnosis.h"
#include "check/report.h"

// The system timer's resolutions, in 100 ns units; all 0 when they cannot be read.
struct TimerResolution {
    uint32_t coarsest;
    uint32_t finest;
    uint32_t current;
};

// Asks NtQueryTimerResolution, looked up in ntdll.
TimerResolution timer_resolution();

// Adds the environment checks to the report and what they found to the observations.
void check_environment(Report& report, Observations& seen);
