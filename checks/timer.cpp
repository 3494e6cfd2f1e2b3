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

bool held_by_sleep(double median, uint32_t coarsest)
{
    return median >= shortest_hold(coarsest) - SLACK_BELOW_MS;
}

HoldFit fit_hold(double median, uint32_t tick, uint32_t coarsest)
{
    const HoldRange range = hold_range(tick);
    // No tick is coarser than the coarsest, when that is known.
    if (!held_by_sleep(median, coarsest > tick ? coarsest : tick))
        return HoldFit::NotHeld;
    if (median < range.low - SLACK_BELOW_MS)
        return HoldFit::Short;
    if (median > range.high + SLACK_ABOVE_MS)
        return HoldFit::Long;
    return HoldFit::Within;
}

std::string hold_range_text(uint32_t tick)
{
    const HoldRange range = hold_range(tick);
    return format("about %.1f to %.1f ms", range.low, range.high);
}

HoldJudgement judge_hold(const TimerFacts& timer, double median, double shortest, double longest, uint32_t presses,
                         const char* how)
{
    const uint32_t tick = process_tick(timer.perProcess, timer.asked, timer.coarsest, timer.current);
    const std::string text = format("median %.2f ms (min %.2f, max %.2f) over %u presses %s; a %.3f ms tick gives ",
                                    median, shortest, longest, presses, how, tick / 10000.0) +
                             hold_range_text(tick);
    switch (fit_hold(median, tick, timer.coarsest)) {
    case HoldFit::NotHeld:
    case HoldFit::Short:
        return {Verdict::Fail, text + format(": the keys are not held for %d ms", MIMICOR_KEY_HOLD_MS)};
    case HoldFit::Long:
        return {Verdict::Warn, text + ": longer than the tick gives, a busy machine or a coarser tick than it reports"};
    case HoldFit::Within:
        break;
    }
    return {Verdict::Ok, text};
}
