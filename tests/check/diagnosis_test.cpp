// The diagnosis, one row per condition: the conditions Wine cannot produce (a locked or
// secure desktop, an elevated window in front, BlockInput, a remote session, DPI scaling,
// a coarse timer) are tested here as the observations they leave.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "checks/diagnosis.h"

// A live run on Windows 10 22H2 where everything arrived.
static Observations healthy()
{
    // Starting point of the rows and tests below, each of which then changes only what its case is
    // about. Fields not assigned here, such as frontWindow, frontIntegrity and frontDenied, keep
    // what Observations gives them, so a case about the front window has to set them itself.
    Observations seen;
    seen.windowsMajor = 10;
    seen.windowsBuild = 19045;
    seen.inputDesktop = InputDesktop::Normal;
    strcpy(seen.inputDesktopName, "Default");
    // Equal to the input desktop's name; a difference between the two is what the other-desktop
    // row tests.
    strcpy(seen.threadDesktopName, "Default");
    seen.sessionZero = Known::No;
    seen.interactiveStation = Known::Yes;
    strcpy(seen.windowStation, "WinSta0");
    seen.connection = Connection::Active;
    seen.remoteSession = Known::No;
    seen.integrity = INTEGRITY_MEDIUM;
    seen.awareness = Awareness::PerMonitor;
    seen.largestScale = 100;
    seen.scaledMonitor = 1;
    // Timer values count units of 100 ns: 156250 is 15.625 ms. A 50 ms hold is 3.2 such ticks, so
    // it ends after 3 or 4 of them, 46.875 or 62.5 ms, which is the "46.9 to 62.5 ms" that the
    // first row expects.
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
    // Just inside the 62.5 ms upper end, so the healthy run draws no remark about a hold that is
    // too short.
    seen.holdMs = 62.4;
    seen.holdFineMs = 50.8;
    return seen;
}

// One case: change is applied to a fresh healthy() and the result goes to diagnose(). The ids must
// match in full, order included, so an extra finding fails a row as much as a missing one does.
struct Row {
    const char* name;
    std::function<void(Observations&)> change;
    std::vector<std::string> ids;  // the findings, in order
    const char* said;              // in the first finding's cause
    // Left out by rows that need no second check. It is looked for in the last finding, so a row
    // that gives it must end its ids with "timer".
    const char* timerSaid = nullptr;  // in the last finding's cause, the timer's, when given
};

// Turns the observations into those of Windows 7, where another program asked for a 1 ms tick.
static void windows_7_at_1_ms(Observations& s)
{
    s.windowsMajor = 6;
    s.windowsMinor = 1;
    s.windowsBuild = 7601;
    // 1.000 ms in units of 100 ns. timerCoarsest stays at 15.625 ms, so the cause can give both
    // ranges: 50.0 to 51.0 ms now, and 46.9 to 62.5 ms when no program asks for a finer tick.
    s.timerCurrent = 10000;
}

// Turns a live run's observations into those of a run where nothing reached the hook.
static void nothing_arrived(Observations& s)
{
    // The control input is lost as well, which separates this from a faulty DLL: with controlSeen
    // still Yes, the same zero in dllEventsSeen gives dll-sends-nothing instead of input-blocked.
    s.controlSeen = Known::No;
    s.dllEventsSeen = 0;
    s.foregroundTaken = Known::No;
    s.textTyped = Known::No;
}

// Turns the observations into those of a run whose typing reached another window, in front.
static void in_front(Observations& s, const char* window, uint32_t integrity)
{
    s.textTyped = Known::No;
    // Copies without a length check, so the text must fit frontWindow with its NUL.
    strcpy(s.frontWindow, window);
    s.frontIntegrity = integrity;
}

// Turns the observations into those of a program that runs where no user is: not live, and
// no input desktop that opens.
static void nowhere(Observations& s)
{
    // The same three changes by themselves give locked-desktop, as the row "secure desktop, not
    // live" shows. A caller therefore adds the session or window station that must take
    // precedence.
    s.live = false;
    s.inputDesktop = InputDesktop::Unopened;
    s.inputDesktopName[0] = 0;
}

// Every row but the last ends with "timer", since that finding is reported even when nothing is
// wrong. Neighbouring rows often differ in a single observation, to pin down which one decides the
// finding; a new condition needs both its own row and a look at the rows that must not change.
static const Row ROWS[] = {
    {"everything arrived", [](Observations&) {}, {"timer"}, "so its 50 ms hold lasts about 46.9 to 62.5 ms"},
    {"session 0", [](Observations& s) {
         nowhere(s);
         s.sessionZero = Known::Yes;
     }, {"no-user-session", "timer"}, "runs in session 0, the services' session: no user sees its desktop"},
    {"a window station no one sees", [](Observations& s) {
         nowhere(s);
         // sessionZero stays No, so the window station alone has to lead to no-user-session.
         s.interactiveStation = Known::No;
         strcpy(s.windowStation, "Service-0x0-3e7$");
     }, {"no-user-session", "timer"}, "the window station \"Service-0x0-3e7$\", which is not interactive"},
    {"a disconnected session", [](Observations& s) {
         s.live = false;
         s.connection = Connection::Disconnected;
     }, {"disconnected-session", "timer"}, "this session is disconnected"},
    {"this program on another desktop than the input desktop", [](Observations& s) {
         s.live = false;
         // Only the thread's desktop changes; the input desktop is still the normal "Default", so
         // neither locked-desktop nor own-desktop may appear.
         strcpy(s.threadDesktopName, "Sandbox");
     }, {"other-desktop", "timer"}, "runs on the desktop \"Sandbox\", but input goes to \"Default\""},
    {"a desktop of a program's own, this one on it", [](Observations& s) {
         s.inputDesktop = InputDesktop::Other;
         strcpy(s.inputDesktopName, "Kiosk");
         // Both names are "Kiosk", so this is not other-desktop. The run is still live and
         // everything arrived, yet the desktop is reported.
         strcpy(s.threadDesktopName, "Kiosk");
     }, {"own-desktop", "timer"}, "the input desktop is \"Kiosk\", one of a program's own"},
    {"a hold shorter than the host's tick gives", [](Observations& s) { s.holdMs = 40.0; },
     {"timer"}, "shorter than a 15.625 ms tick gives, so this process's tick is finer than the one a host that never "
                "asks gets"},
    // No tick ends a 50 ms Sleep more than one tick early: 15.625 ms at the coarsest, and half a
    // millisecond for the clock, so below 33.875 ms the DLL does not hold the keys.
    {"a DLL that holds the keys 10 ms", [](Observations& s) { s.holdMs = 10.8, s.holdFineMs = 10.4; },
     {"dll-short-hold", "timer"}, "the keys were held as little as 10.8 ms, not 50: a 50 ms Sleep wakes up at most "
                                  "one tick early, and no tick of this Windows is coarser than 15.625 ms, so no timer "
                                  "ends a hold before 34.4 ms; this Mimicor.dll does not hold the keys",
     "(shortest measured here: 10.8 ms as the process is, 10.4 ms inside timeBeginPeriod(1); shorter than any tick "
     "gives, see dll-short-hold)"},
    {"a hold just above the coarsest tick early", [](Observations& s) { s.holdMs = 33.9; },
     {"timer"}, "33.9 ms as the process is, 50.8 ms inside timeBeginPeriod(1); shorter than a 15.625 ms tick gives, so "
                "this process's tick is finer"},
    {"a hold just below the coarsest tick early", [](Observations& s) { s.holdMs = 33.8; },
     {"dll-short-hold", "timer"}, "the keys were held as little as 33.8 ms, not 50",
     "shorter than any tick gives, see dll-short-hold"},
    {"Windows 7 at 1 ms, a DLL that holds the keys 10 ms", [](Observations& s) {
         windows_7_at_1_ms(s);
         // The limit comes from the coarsest tick, not the current one: 10.8 ms is below 33.875
         // ms, so the DLL is blamed, and the timer finding still gives the range for the 1 ms
         // tick.
         s.holdMs = 10.8;
     }, {"dll-short-hold", "timer"}, "no tick of this Windows is coarser than 15.625 ms",
     "now 1.000 ms, so a 50 ms hold lasts about 50.0 to 51.0 ms"},
    {"Windows 7 at 1 ms, a hold longer than the coarsest tick early", [](Observations& s) {
         windows_7_at_1_ms(s);
         // Too short for a 1 ms tick, which could end the hold at about 49 ms at the earliest, but
         // above 33.875 ms. A coarser tick during the hold would explain it, so the DLL is not
         // blamed.
         s.holdMs = 40.0;
     }, {"timer"}, "40.0 ms as the process is, 50.8 ms inside timeBeginPeriod(1); shorter than a 1.000 ms tick gives, so "
                   "the shared tick changed between its reading and the holds"},
    {"nothing known about the timer, a DLL that holds the keys 10 ms", [](Observations& s) {
         s.timerCoarsest = 0;
         s.timerCurrent = 0;
         // With both timer readings 0 the limit must still rest on 15.625 ms. The measured hold
         // also keeps the timer finding, which the last row, with a hold of 0, does not get.
         s.holdMs = 10.8;
     }, {"dll-short-hold", "timer"}, "no tick of this Windows is coarser than 15.625 ms"},
    {"locked workstation", [](Observations& s) {
         s.inputDesktop = InputDesktop::Secure;
         strcpy(s.inputDesktopName, "Winlogon");
         // Two findings are due here, the desktop before the blocked input, because the first one
         // explains the second.
         nothing_arrived(s);
     }, {"locked-desktop", "input-blocked", "timer"}, "\"Winlogon\", not \"Default\""},
    {"secure desktop, not live", [](Observations& s) {
         s.live = false;
         s.inputDesktop = InputDesktop::Unopened;
         s.inputDesktopName[0] = 0;
     }, {"locked-desktop", "timer"}, "cannot be opened"},
    {"BlockInput", nothing_arrived, {"input-blocked", "timer"}, "BlockInput"},
    {"minimised remote desktop", [](Observations& s) {
         // Input that never arrives outranks the plain remote-session finding, which the next row
         // gets when the same session works.
         s.remoteSession = Known::Yes;
         nothing_arrived(s);
     }, {"input-blocked", "timer"}, "window is minimised"},
    {"remote desktop that works", [](Observations& s) { s.remoteSession = Known::Yes; },
     {"remote-session", "timer"}, "remote-desktop session"},
    {"DLL that sends nothing", [](Observations& s) {
         s.dllEventsSeen = 0;
         // The missing text and the inexact cursor follow from the DLL sending nothing, so they
         // must not add focus-taken or cursor-moved.
         s.textTyped = Known::No;
         s.cursorExact = Known::No;
     }, {"dll-sends-nothing", "timer"}, "none of the 40 events"},
    {"events lost on the way", [](Observations& s) { s.dllEventsSeen = 21; },
     {"events-lost", "timer"}, "only 21 of the 40"},
    {"elevated window in front", [](Observations& s) {
         s.foregroundTaken = Known::No;
         in_front(s, "\"Administrator: cmd\" (cmd.exe)", INTEGRITY_HIGH);
     }, {"integrity", "timer"}, "(\"Administrator: cmd\" (cmd.exe)) runs at high integrity, above this program (medium)"},
    {"front window's process cannot be queried", [](Observations& s) {
         s.textTyped = Known::No;
         // No integrity level is set for the front window; the refusal itself is enough for the
         // integrity finding.
         s.frontDenied = true;
     }, {"integrity", "timer"}, "may not even query"},
    {"focus taken at the same level",
     [](Observations& s) { in_front(s, "\"Untitled - Notepad\" (notepad.exe)", INTEGRITY_MEDIUM); },
     {"focus-taken", "timer"}, "Notepad\" (notepad.exe) took the focus"},
    {"DPI virtualisation of this program", [](Observations& s) {
         s.awareness = Awareness::Unaware;
         s.largestScale = 150;
         s.cursorExact = Known::No;
         s.cursorWanted[0] = 300;
         s.cursorWanted[1] = 200;
         // The wanted point times the 150% scale: 300 becomes 450 and 200 becomes 300.
         s.cursorGot[0] = 450;
         s.cursorGot[1] = 300;
     }, {"dpi-scaling", "timer"}, "landed at (450, 300), not (300, 200): this program is DPI-unaware on a monitor scaled to 150%"},
    {"cursor moved by something else", [](Observations& s) { s.cursorExact = Known::No; },
     {"cursor-moved", "timer"}, "ClipCursor"},
    {"per-monitor aware, the cursor missed on a scaled monitor",
     [](Observations& s) { s.largestScale = 150, s.cursorExact = Known::No; }, {"cursor-moved", "timer"}, "ClipCursor"},
    {"system-aware, the cursor missed on a scaled monitor", [](Observations& s) {
         s.awareness = Awareness::System;
         s.largestScale = 150;
         // Per-monitor awareness with the same scale and miss gives cursor-moved in the row above;
         // here the scaling can account for the miss.
         s.cursorExact = Known::No;
     }, {"dpi-scaling", "timer"}, "this program is system DPI-aware on a monitor scaled to 150%"},
    {"system-aware, the cursor missed on an unscaled monitor", [](Observations& s) {
         s.awareness = Awareness::System;
         s.cursorExact = Known::No;
     }, {"cursor-moved", "timer"}, "ClipCursor"},
    {"a scaled monitor, live", [](Observations& s) {
         s.largestScale = 150;
         // The cursor landed exactly, so this finding is about a host that is DPI-unaware, not
         // about this program.
         s.scaledMonitor = 2;
     }, {"dpi-scaling", "timer"}, "a DPI-unaware host is scaled to 150% on monitor 2"},
    {"a scaled monitor, not live, this program system-aware", [](Observations& s) {
         s.live = false;
         s.awareness = Awareness::System;
         // scaledMonitor keeps the 1 from healthy(), hence "monitor 1" in the cause.
         s.largestScale = 125;
     }, {"dpi-scaling", "timer"}, "a DPI-unaware host is scaled to 125% on monitor 1"},
    {"low integrity", [](Observations& s) { s.integrity = INTEGRITY_LOW; },
     {"low-integrity", "timer"}, "runs at low integrity"},
    {"Windows 7, a program asked for 1 ms", windows_7_at_1_ms, {"timer"}, "shares one timer resolution among all programs: now 1.000 ms, so a 50 ms hold lasts about 50.0 to "
                   "51.0 ms, and about 46.9 to 62.5 ms when no program asks for a finer tick"},
    {"Windows 10 1909, before the timer became per process", [](Observations& s) { s.windowsBuild = 18363; },
     {"timer"}, "shares one timer"},
    {"Windows 11", [](Observations& s) { s.windowsBuild = 22631; },
     {"timer"}, "on Windows 11 a host whose windows are minimised or hidden"},
    {"nothing known about the timer", [](Observations& s) {
         s.timerCoarsest = 0;
         s.timerCurrent = 0;
         // A hold of 0 counts as not measured, not as a very short one; otherwise dll-short-hold
         // would appear here.
         s.holdMs = 0;
     }, {}, ""},
};

TEST(Diagnosis, NamesTheLikelyCause)
{
    for (const Row& row : ROWS) {
        // Built anew for each row, so that no change leaks into the next.
        Observations seen = healthy();
        row.change(seen);
        const std::vector<Finding> findings = diagnose(seen);
        std::vector<std::string> ids;
        for (const Finding& f : findings)
            ids.push_back(f.id);
        EXPECT_EQ(ids, row.ids) << row.name;
        // Guards findings[0] and back() against an empty list, and skips the text checks when the
        // ids already differ, as they would then look in the wrong finding.
        if (!findings.empty() && !ids.empty() && ids == row.ids) {
            EXPECT_NE(findings[0].cause.find(row.said), std::string::npos) << row.name << ": " << findings[0].cause;
            EXPECT_FALSE(findings[0].advice.empty()) << row.name;
            if (row.timerSaid != nullptr) {
                EXPECT_NE(findings.back().cause.find(row.timerSaid), std::string::npos)
                    << row.name << ": " << findings.back().cause;
            }
        }
    }
}

TEST(Diagnosis, AShortHoldIsTheDllsToReplace)
{
    Observations seen = healthy();
    seen.holdMs = 10.8;
    const std::vector<Finding> findings = diagnose(seen);
    // Must stop the test on a mismatch, because the next line indexes the list.
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].advice, "replace it with the Mimicor.dll of the release package (its SHA-256 is in "
                                  "SHA256SUMS)");
}

TEST(Diagnosis, TimerAdviceAsksForTimeBeginPeriodAroundTheInput)
{
    const std::vector<Finding> findings = diagnose(healthy());
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].advice.find("timeBeginPeriod(1) before its input and timeEndPeriod(1) after"),
              std::string::npos);
    EXPECT_NE(findings[0].cause.find("shortest measured here: 62.4 ms as the process is, 50.8 ms inside "
                                     "timeBeginPeriod(1)"),
              std::string::npos);
    // healthy() is build 19045, Windows 10, so the advice must leave this call out.
    EXPECT_EQ(findings[0].advice.find("SetProcessInformation"), std::string::npos) << "only Windows 11 needs it";

    // Windows 11 lowers a hidden host's tick unless it opts out.
    Observations windows11 = healthy();
    // windowsMajor stays 10, as Windows 11 reports it too; the build number alone tells them
    // apart.
    windows11.windowsBuild = 22631;
    const std::vector<Finding> eleven = diagnose(windows11);
    ASSERT_EQ(eleven.size(), 1u);
    EXPECT_NE(eleven[0].advice.find("SetProcessInformation(ProcessPowerThrottling) with "
                                    "PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION"),
              std::string::npos)
        << eleven[0].advice;
}

TEST(Diagnosis, NamesIntegrityLevels)
{
    // Covers the named levels and one above system: 0x5000 is still "system", while 0x2100 has a
    // name of its own rather than falling back to "medium".
    const struct {
        uint32_t level;
        const char* name;
    } rows[] = {{0, "untrusted"}, {0x1000, "low"}, {0x2000, "medium"}, {0x2100, "medium plus"},
                {0x3000, "high"}, {0x4000, "system"}, {0x5000, "system"}};
    // A failure prints the level in decimal, so 0x2100 shows as 8448.
    for (const auto& row : rows)
        EXPECT_STREQ(integrity_name(row.level), row.name) << row.level;
}
