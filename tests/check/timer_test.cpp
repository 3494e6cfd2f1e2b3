// The timer: which tick a process sleeps by, how long a 50 ms hold lasts with it, and the
// verdict on a measured hold, on every kind of Windows as the facts that describe it.
#include <gtest/gtest.h>

#include "checks/timer.h"

TEST(Timer, IsPerProcessFromWindows10Version2004)
{
    EXPECT_FALSE(timer_per_process(6, 9600));
    EXPECT_FALSE(timer_per_process(10, 19000));
    EXPECT_TRUE(timer_per_process(10, 19041));
    EXPECT_TRUE(timer_per_process(10, 22631));
}

TEST(Timer, HoldLastsFromATickEarlyToTheFirstTickAfter50Ms)
{
    const struct {
        uint32_t tick;
        double low, high;
        const char* text;
    } rows[] = {{156250, 46.875, 62.5, "about 46.9 to 62.5 ms"}, {10000, 50.0, 51.0, "about 50.0 to 51.0 ms"},
                {5000, 50.0, 50.5, "about 50.0 to 50.5 ms"},     {9766, 49.8066, 50.7832, "about 49.8 to 50.8 ms"},
                {30000, 48.0, 51.0, "about 48.0 to 51.0 ms"},    {0, 50.0, 50.0, "about 50.0 to 50.0 ms"}};
    for (const auto& row : rows) {
        const HoldRange range = hold_range(row.tick);
        EXPECT_DOUBLE_EQ(range.low, row.low) << row.tick;
        EXPECT_DOUBLE_EQ(range.high, row.high) << row.tick;
        EXPECT_EQ(hold_range_text(row.tick), row.text);
    }
}

TEST(Timer, AHoldShorterThanTheCoarsestTickEarlyIsNotHeldBySleep)
{
    const uint32_t COARSEST = 156250;
    const struct {
        double median;
        uint32_t tick;
        HoldFit fit;
    } rows[] = {
        // 50 ms less the coarsest tick, less half a millisecond: 33.875 ms, whatever the tick.
        {33.9, COARSEST, HoldFit::Short}, {33.8, COARSEST, HoldFit::NotHeld},
        {33.9, 10000, HoldFit::Short},    {33.8, 10000, HoldFit::NotHeld},
        {0.3, 10000, HoldFit::NotHeld},
        // The range a tick gives, with half a millisecond below and three above.
        {46.3, COARSEST, HoldFit::Short}, {46.4, COARSEST, HoldFit::Within},
        {65.5, COARSEST, HoldFit::Within}, {65.6, COARSEST, HoldFit::Long},
        {49.4, 10000, HoldFit::Short},    {49.5, 10000, HoldFit::Within},
        {54.0, 10000, HoldFit::Within},   {54.1, 10000, HoldFit::Long},
    };
    for (const auto& row : rows)
        EXPECT_EQ(fit_hold(row.median, row.tick, COARSEST), row.fit) << row.median << " ms, tick " << row.tick;
    // Where the coarsest tick is not known, the tick in effect is the coarsest there is.
    EXPECT_EQ(fit_hold(47.0, COARSEST, 0), HoldFit::Within);
    EXPECT_EQ(fit_hold(33.8, COARSEST, 0), HoldFit::NotHeld);
    EXPECT_DOUBLE_EQ(shortest_hold(COARSEST), 34.375);
    EXPECT_DOUBLE_EQ(shortest_hold(10000), 49.0);
}

TEST(Timer, AHoldIsJudgedByTheTickItsProcessSleepsBy)
{
    const TimerFacts WINDOWS_10 = {156250, 10000, true, false};  // another program asked for 1 ms
    const TimerFacts WINDOWS_10_ASKED = {156250, 10000, true, true};
    const TimerFacts WINDOWS_7 = {156250, 10000, false, false};  // shared: the 1 ms another program asked for
    const TimerFacts WINDOWS_7_DEFAULT = {156250, 156250, false, false};
    const char* const LONGER = "51.0 ms: longer than the tick gives, a busy machine or a coarser tick than it reports";
    const struct {
        const char* name;
        TimerFacts timer;
        double median;
        Verdict verdict;
        const char* text;  // the end of the text
    } rows[] = {
        {"per process, not asked: the coarsest tick", WINDOWS_10, 62.0, Verdict::Ok, "a 15.625 ms tick gives about 46.9 to 62.5 ms"},
        {"per process, a tick early", WINDOWS_10, 47.0, Verdict::Ok, "about 46.9 to 62.5 ms"},
        {"per process, shorter than a tick early", WINDOWS_10, 46.0, Verdict::Fail, "62.5 ms: the keys are not held for 50 ms"},
        {"per process, asked for 1 ms", WINDOWS_10_ASKED, 50.5, Verdict::Ok, "a 1.000 ms tick gives about 50.0 to 51.0 ms"},
        {"per process, asked, yet as long as the coarsest tick", WINDOWS_10_ASKED, 62.0, Verdict::Warn, LONGER},
        {"shared, at another program's 1 ms", WINDOWS_7, 50.4, Verdict::Ok, "a 1.000 ms tick gives about 50.0 to 51.0 ms"},
        {"shared, at 1 ms, but as long as the default tick", WINDOWS_7, 62.0, Verdict::Warn, LONGER},
        {"shared, at the default tick", WINDOWS_7_DEFAULT, 62.4, Verdict::Ok, "about 46.9 to 62.5 ms"},
        {"shared, not held at all", WINDOWS_7_DEFAULT, 0.3, Verdict::Fail, "the keys are not held for 50 ms"},
    };
    for (const auto& row : rows) {
        const HoldJudgement judged = judge_hold(row.timer, row.median, row.median - 0.1, row.median + 0.1, 10, "as is");
        EXPECT_EQ(judged.verdict, row.verdict) << row.name << ": " << judged.text;
        const std::string end = row.text;
        EXPECT_TRUE(judged.text.size() >= end.size() && judged.text.compare(judged.text.size() - end.size(),
                                                                             end.size(), end) == 0)
            << row.name << ": " << judged.text;
    }
    const HoldJudgement judged = judge_hold(WINDOWS_7, 50.43, 50.39, 50.56, 10, "as the process is");
    EXPECT_EQ(judged.text, "median 50.43 ms (min 50.39, max 50.56) over 10 presses as the process is; a 1.000 ms "
                           "tick gives about 50.0 to 51.0 ms");
}
