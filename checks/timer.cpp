// The timer tick and the key hold.
#include "checks/timer.h"

#include "text/format.h"

#include "include/mimicor.h"

bool timer_per_process(uint32_t major, uint32_t build)
{
    return major > 10 || (major == 10 && build >= 19041);
}

uint32_t process_tick(bool perProcess, bool asked, uint32_t coarsest, uint32_t current)
{
    return perProcess && !asked ? coarsest : current;
}

HoldRange hold_range(uint32_t tick)
{
    if (tick == 0)
        return {MIMICOR_KEY_HOLD_MS, MIMICOR_KEY_HOLD_MS};
    const uint32_t hold = MIMICOR_KEY_HOLD_MS * 10000u;  // in 100 ns units
    // A wait that starts just after a tick ends on the tick after the last whole one in the hold.
    const uint32_t ticks = hold / tick + 1;
    const double high = static_cast<double>(ticks) * tick / 10000.0;
    return {high - tick / 10000.0, high};
}

// The slack around a hold's range: below for the clock, above for a busy machine.
static const double SLACK_BELOW_MS = 0.5, SLACK_ABOVE_MS = 3.0;

double shortest_hold(uint32_t coarsest)
{
    return MIMICOR_KEY_HOLD_MS - coarsest / 10000.0;
}

bool held_by_sleep(double hold, uint32_t coarsest)
{
    return hold >= shortest_hold(coarsest) - SLACK_BELOW_MS;
}

HoldFit fit_hold(double hold, uint32_t tick, uint32_t coarsest)
{
    const HoldRange range = hold_range(tick);
    // No tick is coarser than the coarsest, when that is known.
    if (!held_by_sleep(hold, coarsest > tick ? coarsest : tick))
        return HoldFit::NotHeld;
    if (hold < range.low - SLACK_BELOW_MS)
        return HoldFit::Short;
    if (hold > range.high + SLACK_ABOVE_MS)
        return HoldFit::Long;
    return HoldFit::Within;
}

// Sorts a few values in place (insertion sort).
static void sort_ascending(double* values, uint32_t count)
{
    for (uint32_t i = 1; i < count; ++i)
        for (uint32_t j = i; j > 0 && values[j - 1] > values[j]; --j) {
            const double swap = values[j];
            values[j] = values[j - 1];
            values[j - 1] = swap;
        }
}

Holds sum_up_holds(double* holds, uint32_t count)
{
    if (count == 0)
        return {0, 0, 0, 0};
    sort_ascending(holds, count);
    const double median = count % 2 == 1 ? holds[count / 2] : (holds[count / 2 - 1] + holds[count / 2]) / 2;
    return {holds[0], median, holds[count - 1], count};
}

std::string hold_range_text(uint32_t tick)
{
    const HoldRange range = hold_range(tick);
    return format("about %.1f to %.1f ms", range.low, range.high);
}

HoldJudgement judge_hold(const TimerFacts& timer, const Holds& holds, const char* how)
{
    const uint32_t tick = process_tick(timer.perProcess, timer.asked, timer.coarsest, timer.current);
    const std::string text = format("shortest %.2f ms of %u presses %s (median %.2f, longest %.2f); a %.3f ms tick "
                                    "gives ", holds.shortest, holds.presses, how, holds.median, holds.longest,
                                    tick / 10000.0) +
                             hold_range_text(tick);
    switch (fit_hold(holds.shortest, tick, timer.coarsest)) {
    case HoldFit::NotHeld:
    case HoldFit::Short:
        return {Verdict::Fail, text + format(": the keys are not held for %d ms", MIMICOR_KEY_HOLD_MS)};
    case HoldFit::Long:
        return {Verdict::Warn,
                text + ": every press longer than the tick gives, a busy machine or a coarser tick than it reports"};
    case HoldFit::Within:
        break;
    }
    return {Verdict::Ok, text};
}
