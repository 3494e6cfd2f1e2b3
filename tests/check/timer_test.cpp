// The timer: which tick a process sleeps by, how long a 50 ms hold lasts with it, and the
// verdict on a measured hold, on every kind of Windows as the facts that describe it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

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
        double hold;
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
        EXPECT_EQ(fit_hold(row.hold, row.tick, COARSEST), row.fit) << row.hold << " ms, tick " << row.tick;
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
    const char* const LONGER =
        "51.0 ms: every press longer than the tick gives, a busy machine or a coarser tick than it reports";
    const struct {
        const char* name;
        TimerFacts timer;
        double shortest;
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
        const Holds holds = {row.shortest, row.shortest + 0.1, row.shortest + 0.2, 10};
        const HoldJudgement judged = judge_hold(row.timer, holds, "as is");
        EXPECT_EQ(judged.verdict, row.verdict) << row.name << ": " << judged.text;
        const std::string end = row.text;
        EXPECT_TRUE(judged.text.size() >= end.size() && judged.text.compare(judged.text.size() - end.size(),
                                                                             end.size(), end) == 0)
            << row.name << ": " << judged.text;
    }
    const HoldJudgement judged = judge_hold(WINDOWS_7, {50.39, 50.43, 50.56, 10}, "as the process is");
    EXPECT_EQ(judged.text, "shortest 50.39 ms of 10 presses as the process is (median 50.43, longest 50.56); a "
                           "1.000 ms tick gives about 50.0 to 51.0 ms");
}

TEST(Timer, TheShortestOfThePressesIsJudged)
{
    const TimerFacts ASKED = {156250, 10000, true, true};  // a 1 ms tick: 50.0 to 51.0 ms, 49.5 to 54.0 with slack
    const TimerFacts DEFAULT = {156250, 10000, true, false};  // the coarsest: 46.9 to 62.5 ms
    const struct {
        const char* name;
        TimerFacts timer;
        double presses[10];
        Verdict verdict;
        const char* text;
    } rows[] = {
        {"one press a busy machine held long", ASKED, {50.4, 50.5, 50.4, 50.6, 50.5, 71.9, 50.4, 50.7, 50.5, 50.6},
         Verdict::Ok, "shortest 50.40 ms of 10 presses as is (median 50.50, longest 71.90); a 1.000 ms tick gives "
                      "about 50.0 to 51.0 ms"},
        {"all but one press held long", ASKED, {55.3, 54.1, 56.0, 54.8, 50.6, 58.2, 54.5, 55.0, 54.2, 57.7},
         Verdict::Ok, "shortest 50.60 ms of 10 presses as is (median 54.90, longest 58.20); a 1.000 ms tick gives "
                      "about 50.0 to 51.0 ms"},
        {"every press held long", ASKED, {55.3, 54.1, 56.0, 54.8, 54.6, 58.2, 54.5, 55.0, 54.2, 57.7},
         Verdict::Warn, "shortest 54.10 ms of 10 presses as is (median 54.90, longest 58.20); a 1.000 ms tick gives "
                        "about 50.0 to 51.0 ms: every press longer than the tick gives, a busy machine or a coarser "
                        "tick than it reports"},
        {"one press too short", ASKED, {50.4, 50.5, 50.4, 50.6, 49.4, 50.5, 50.4, 50.7, 50.5, 50.6},
         Verdict::Fail, "shortest 49.40 ms of 10 presses as is (median 50.50, longest 50.70); a 1.000 ms tick gives "
                        "about 50.0 to 51.0 ms: the keys are not held for 50 ms"},
        {"one press too short for the coarsest tick", DEFAULT,
         {62.0, 61.8, 47.2, 62.3, 46.2, 62.1, 62.4, 61.9, 62.0, 62.2},
         Verdict::Fail, "shortest 46.20 ms of 10 presses as is (median 62.00, longest 62.40); a 15.625 ms tick gives "
                        "about 46.9 to 62.5 ms: the keys are not held for 50 ms"},
    };
    for (const auto& row : rows) {
        double presses[10];
        std::copy(std::begin(row.presses), std::end(row.presses), presses);
        const HoldJudgement judged = judge_hold(row.timer, sum_up_holds(presses, 10), "as is");
        EXPECT_EQ(judged.verdict, row.verdict) << row.name << ": " << judged.text;
        EXPECT_EQ(judged.text, row.text) << row.name;
    }
}

TEST(Timer, HoldsAreSummedUpInOrder)
{
    double odd[] = {50.9, 50.2, 62.0};
    const Holds three = sum_up_holds(odd, 3);
    EXPECT_EQ(three.shortest, 50.2);
    EXPECT_EQ(three.median, 50.9);
    EXPECT_EQ(three.longest, 62.0);
    EXPECT_EQ(three.presses, 3u);
    EXPECT_EQ(odd[0], 50.2);
    EXPECT_EQ(odd[2], 62.0);
    double even[] = {51.0, 50.0, 53.0, 50.5};
    EXPECT_DOUBLE_EQ(sum_up_holds(even, 4).median, 50.75);
    double one[] = {49.0};
    const Holds single = sum_up_holds(one, 1);
    EXPECT_EQ(single.shortest, 49.0);
    EXPECT_EQ(single.longest, 49.0);
    const Holds none = sum_up_holds(nullptr, 0);
    EXPECT_EQ(none.shortest, 0.0);
    EXPECT_EQ(none.presses, 0u);
}
