// The Windows timer tick and what it makes of a 50 ms hold: which tick a process sleeps by,
// the range a hold lasts, and the verdict on a measured one. Pure functions, tested natively.
#pragma once

#include <stdint.h>

#include <string>

#include "checks/report.h"

// Whether this Windows keeps the timer resolution per process (Windows 10 version 2004, build 19041, and later).
bool timer_per_process(uint32_t major, uint32_t build);

// The tick a process sleeps by, in 100 ns units: where the timer is per process, the coarsest
// unless the process asked for a finer one (timeBeginPeriod); else the current, shared tick.
uint32_t process_tick(bool perProcess, bool asked, uint32_t coarsest, uint32_t current);

// How long a 50 ms Sleep lasts with a tick (100 ns units), in ms: it ends on a tick, the first
// one after the last whole tick within 50 ms, and may wake up to a tick early, so it lasts from
// one tick before that to that tick (46.875 to 62.5 ms with 15.625 ms ticks, 50 to 51 with 1 ms).
struct HoldRange {
    double low, high;
};
HoldRange hold_range(uint32_t tick);

// Whether a hold lasted at least what a 50 ms Sleep lasts with any tick up to the
// coarsest (100 ns units): a Sleep wakes up at most one tick early, so no tick ends it before
// 50 ms less the coarsest tick (shortest_hold), less half a millisecond for the clock.
bool held_by_sleep(double hold, uint32_t coarsest);
double shortest_hold(uint32_t coarsest);

// Where a hold lies against the range its process's tick gives: not held by a Sleep at
// all (held_by_sleep), short of the range, in it, or longer, with half a millisecond of slack
// below for the clock and three above for a busy machine. Ticks in 100 ns units.
enum class HoldFit : uint8_t { NotHeld, Short, Within, Long };
HoldFit fit_hold(double hold, uint32_t tick, uint32_t coarsest);

// The holds of a run of presses, in ms. Load only lengthens a hold, so the shortest is the one
// judged: one press a busy machine kept down too long does not decide. The median and the
// longest are for the text.
struct Holds {
    double shortest, median, longest;
    uint32_t presses;
};
// Sorts the measured holds in place and sums them up; all zero for none.
Holds sum_up_holds(double* holds, uint32_t count);

// What decides a process's tick: the ticks NtQueryTimerResolution reports (100 ns units),
// whether this Windows keeps the resolution per process, and whether the process asked for a finer one.
struct TimerFacts {
    uint32_t coarsest, current;
    bool perProcess, asked;
};

// The verdict on the shortest of the holds measured in a process, judged by the tick that
// process sleeps by, and its text: "shortest 50.39 ms of 10 presses as the process is (median
// 50.43, longest 50.56); a 1.000 ms tick gives about 50.0 to 51.0 ms" and what is wrong when
// something is.
struct HoldJudgement {
    Verdict verdict;
    std::string text;
};
HoldJudgement judge_hold(const TimerFacts& timer, const Holds& holds, const char* how);

// "about 46.9 to 62.5 ms" for a tick.
std::string hold_range_text(uint32_t tick);
