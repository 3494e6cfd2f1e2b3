// The diagnosis, one row per condition: the conditions Wine cannot produce (a locked or
// secure desktop, an elevated window in front, BlockInput, a remote session, DPI scaling,
// a coarse timer) are tested here as the observations they leave.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "check/diagnosis.h"

// A live run on Windows 10 22H2 where everything arrived.
static Observations healthy()
{
    Observations seen;
    seen.windowsMajor = 10;
    seen.windowsBuild = 19045;
    seen.inputDesktopNormal = Known::Yes;
    strcpy(seen.inputDesktop, "Default");
    seen.remoteSession = Known::No;
    seen.integrity = INTEGRITY_MEDIUM;
    seen.awareness = Awareness::PerMonitor;
    seen.largestScale = 100;
    seen.scaledMonitor = 1;
    seen.timerCurrent = 156250;
    seen.timerFinest = 5000;
    seen.timerCoarsest = 156250;
    seen.live = true;
    seen.controlSeen = Known::Yes;
    seen.dllEventsSent = 40;
    seen.dllEventsSeen = 40;
    seen.foregroundTaken = Known::Yes;
    seen.textTyped = Known::Yes;
    seen.cursorExact = Known::Yes;
    seen.holdMs = 62.4;
    seen.holdFineMs = 50.8;
    return seen;
}

struct Row {
    const char* name;
    std::function<void(Observations&)> change;
    std::vector<std::string> ids;  // the findings, in order
    const char* said;              // in the first finding's cause
};

// Turns a live run's observations into those of a run where nothing reached the hook.
static void nothing_arrived(Observations& s)
{
    s.controlSeen = Known::No;
    s.dllEventsSeen = 0;
    s.foregroundTaken = Known::No;
    s.textTyped = Known::No;
}

static const Row ROWS[] = {
    {"everything arrived", [](Observations&) {}, {"timer"}, "about 62.5 ms"},
    {"locked workstation", [](Observations& s) {
         s.inputDesktopNormal = Known::No;
         strcpy(s.inputDesktop, "Winlogon");
         nothing_arrived(s);
     }, {"locked-desktop", "input-blocked", "timer"}, "\"Winlogon\", not \"Default\""},
    {"secure desktop, not live", [](Observations& s) {
         s.live = false;
         s.inputDesktopNormal = Known::No;
         s.inputDesktop[0] = 0;
     }, {"locked-desktop", "timer"}, "cannot be opened"},
    {"BlockInput", nothing_arrived, {"input-blocked", "timer"}, "BlockInput"},
    {"minimised remote desktop", [](Observations& s) {
         s.remoteSession = Known::Yes;
         nothing_arrived(s);
     }, {"input-blocked", "timer"}, "window is minimised"},
    {"remote desktop that works", [](Observations& s) { s.remoteSession = Known::Yes; },
     {"remote-session", "timer"}, "remote-desktop session"},
    {"DLL that sends nothing", [](Observations& s) {
         s.dllEventsSeen = 0;
         s.textTyped = Known::No;
         s.cursorExact = Known::No;
     }, {"dll-sends-nothing", "timer"}, "none of the 40 events"},
    {"events lost on the way", [](Observations& s) { s.dllEventsSeen = 21; },
     {"events-lost", "timer"}, "only 21 of the 40"},
    {"elevated window in front", [](Observations& s) {
         s.foregroundTaken = Known::No;
         s.textTyped = Known::No;
         strcpy(s.frontWindow, "\"Administrator: cmd\" (cmd.exe)");
         s.frontIntegrity = INTEGRITY_HIGH;
     }, {"integrity", "timer"}, "(\"Administrator: cmd\" (cmd.exe)) runs at high integrity, above this program (medium)"},
    {"front window's process cannot be queried", [](Observations& s) {
         s.textTyped = Known::No;
         s.frontDenied = true;
     }, {"integrity", "timer"}, "may not even query"},
    {"focus taken at the same level", [](Observations& s) {
         s.textTyped = Known::No;
         strcpy(s.frontWindow, "\"Untitled - Notepad\" (notepad.exe)");
         s.frontIntegrity = INTEGRITY_MEDIUM;
     }, {"focus-taken", "timer"}, "Notepad\" (notepad.exe) took the focus"},
    {"DPI virtualisation of this program", [](Observations& s) {
         s.awareness = Awareness::Unaware;
         s.largestScale = 150;
         s.cursorExact = Known::No;
         s.cursorWanted[0] = 300;
         s.cursorWanted[1] = 200;
         s.cursorGot[0] = 450;
         s.cursorGot[1] = 300;
     }, {"dpi-scaling", "timer"}, "landed at (450, 300), not (300, 200): this program is DPI-unaware on a monitor scaled to 150%"},
    {"cursor moved by something else", [](Observations& s) { s.cursorExact = Known::No; },
     {"cursor-moved", "timer"}, "ClipCursor"},
    {"per-monitor aware, the cursor missed on a scaled monitor", [](Observations& s) {
         s.largestScale = 150;
         s.cursorExact = Known::No;
     }, {"cursor-moved", "timer"}, "ClipCursor"},
    {"a scaled monitor, live", [](Observations& s) {
         s.largestScale = 150;
         s.scaledMonitor = 2;
     }, {"dpi-scaling", "timer"}, "a DPI-unaware host is scaled to 150% on monitor 2"},
    {"a scaled monitor, not live, this program system-aware", [](Observations& s) {
         s.live = false;
         s.awareness = Awareness::System;
         s.largestScale = 125;
     }, {"dpi-scaling", "timer"}, "a DPI-unaware host is scaled to 125% on monitor 1"},
    {"low integrity", [](Observations& s) { s.integrity = INTEGRITY_LOW; },
     {"low-integrity", "timer"}, "runs at low integrity"},
    {"Windows 7, a program asked for 1 ms", [](Observations& s) {
         s.windowsMajor = 6;
         s.windowsMinor = 1;
         s.windowsBuild = 7601;
         s.timerCurrent = 10000;
     }, {"timer"}, "shares one timer resolution among all programs: now 1.000 ms, so a 50 ms hold lasts 50 to 51.0 ms, and up to 62.5 ms"},
    {"Windows 10 1909, before the timer became per process", [](Observations& s) { s.windowsBuild = 18363; },
     {"timer"}, "shares one timer"},
    {"Windows 11", [](Observations& s) { s.windowsBuild = 22631; },
     {"timer"}, "on Windows 11 a host whose windows are minimised or hidden"},
    {"nothing known about the timer", [](Observations& s) {
         s.timerCoarsest = 0;
         s.timerCurrent = 0;
         s.holdMs = 0;
     }, {}, ""},
};

TEST(Diagnosis, NamesTheLikelyCause)
{
    for (const Row& row : ROWS) {
        Observations seen = healthy();
        row.change(seen);
        const std::vector<Finding> findings = diagnose(seen);
        std::vector<std::string> ids;
        for (const Finding& f : findings)
            ids.push_back(f.id);
        EXPECT_EQ(ids, row.ids) << row.name;
        if (!findings.empty() && !ids.empty() && ids == row.ids) {
            EXPECT_NE(findings[0].cause.find(row.said), std::string::npos) << row.name << ": " << findings[0].cause;
            EXPECT_FALSE(findings[0].advice.empty()) << row.name;
        }
    }
}

TEST(Diagnosis, TimerAdviceAsksForTimeBeginPeriodAroundTheInput)
{
    const std::vector<Finding> findings = diagnose(healthy());
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].advice.find("timeBeginPeriod(1) before its input and timeEndPeriod(1) after"),
              std::string::npos);
    EXPECT_NE(findings[0].cause.find("measured here: 62.4 ms as the process is, 50.8 ms inside timeBeginPeriod(1)"),
              std::string::npos);
}

TEST(Diagnosis, HoldEndsOnTheFirstTickAfter50Ms)
{
    const struct {
        uint32_t resolution;
        double hold;
    } rows[] = {{156250, 62.5}, {10000, 51.0}, {5000, 50.5}, {9766, 50.7832}, {30000, 51.0}, {0, 50.0}};
    for (const auto& row : rows)
        EXPECT_DOUBLE_EQ(hold_upper_ms(row.resolution), row.hold) << row.resolution;
}

TEST(Diagnosis, NamesIntegrityLevels)
{
    const struct {
        uint32_t level;
        const char* name;
    } rows[] = {{0, "untrusted"}, {0x1000, "low"}, {0x2000, "medium"}, {0x2100, "medium plus"},
                {0x3000, "high"}, {0x4000, "system"}, {0x5000, "system"}};
    for (const auto& row : rows)
        EXPECT_STREQ(integrity_name(row.level), row.name) << row.level;
}

TEST(Diagnosis, TimerIsPerProcessFromWindows10Version2004)
{
    EXPECT_FALSE(timer_per_process(6, 9600));
    EXPECT_FALSE(timer_per_process(10, 19000));
    EXPECT_TRUE(timer_per_process(10, 19041));
    EXPECT_TRUE(timer_per_process(10, 22631));
}

TEST(Diagnosis, ExpectedHoldFollowsWhoseTimerItIs)
{
    // Per process: a process that did not ask gets the coarsest tick, whatever another asked for.
    EXPECT_DOUBLE_EQ(expected_hold_ms(10, 19045, 156250, 10000, false), 62.5);
    EXPECT_DOUBLE_EQ(expected_hold_ms(10, 19045, 156250, 10000, true), 51.0);
    // Shared: the current tick, whoever asked for it.
    EXPECT_DOUBLE_EQ(expected_hold_ms(6, 7601, 156250, 10000, false), 51.0);
    EXPECT_DOUBLE_EQ(expected_hold_ms(10, 18363, 156250, 156250, false), 62.5);
}
