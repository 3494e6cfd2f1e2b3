// The rules from observations to findings. Each rule looks at a few facts and adds at
// most one finding; they run in the order a user should act on them.
#include "checks/diagnosis.h"

#include "text/format.h"

#include "include/mimicor.h"

// The advice for an exact hold, the same wherever the timer comes up; Windows 11 also
// lowers the tick of a host whose windows are hidden unless it opts out.
static std::string timer_advice(uint32_t build)
{
    std::string advice = format("for an exact %d ms hold, have the host call timeBeginPeriod(1) before its input and "
                                "timeEndPeriod(1) after; on Windows 10 version 2004 and later only the host's own call "
                                "counts", MIMICOR_KEY_HOLD_MS);
    if (build >= 22000)
        advice += "; on Windows 11 it keeps the finer tick while its windows are minimised or hidden only after "
                  "SetProcessInformation(ProcessPowerThrottling) with PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION";
    return advice;
}

// The advice for a DLL that does not do what Mimicor.dll does.
static const char* const REPLACE_DLL =
    "replace it with the Mimicor.dll of the release package (its SHA-256 is in SHA256SUMS)";

// The coarsest tick this Windows has, the default a host that never asks gets, in 100 ns
// units; 15.625 ms, every Windows' default, where it did not say.
static uint32_t coarsest_tick(const Observations& seen)
{
    return seen.timerCoarsest != 0 ? seen.timerCoarsest : 156250;
}

// This program runs where no user is: session 0, or a window station no one sees.
static void no_user_here(const Observations& seen, std::vector<Finding>& findings)
{
    std::string where;
    if (seen.sessionZero == Known::Yes)
        where = "session 0, the services' session";
    else if (seen.interactiveStation == Known::No)
        where = "the window station \"" + std::string(seen.windowStation) + "\", which is not interactive";
    else
        return;
    findings.push_back({"no-user-session",
                        "this program runs in " + where + ": no user sees its desktop, and input sent from there "
                        "reaches no window a user works in",
                        "run the host in the user's own session, as the signed-in user, not as a service or a task "
                        "that runs whether the user is signed in or not"});
}

// The session is disconnected: a remote-desktop window was closed, or its user switched away.
static void disconnected(const Observations& seen, std::vector<Finding>& findings)
{
    if (seen.connection != Connection::Disconnected)
        return;
    findings.push_back({"disconnected-session",
                        "this session is disconnected (a remote-desktop session whose window was closed, or a user "
                        "switched away from with fast user switching): Windows delivers no input to it until it is "
                        "connected again",
                        "connect to the session again, or switch back to this user, before the host types"});
}

// The input desktop is not the one this program runs on, or not the normal one.
static void other_desktop(const Observations& seen, std::vector<Finding>& findings)
{
    const std::string input = seen.inputDesktopName;
    if (seen.inputDesktop == InputDesktop::Unopened || seen.inputDesktop == InputDesktop::Secure) {
        if (seen.sessionZero == Known::Yes || seen.interactiveStation == Known::No)
            return;  // no-user-session says why
        const std::string desktop = input.empty() ? std::string("the input desktop cannot be opened")
                                                  : "the input desktop is \"" + input + "\", not \"Default\"";
        findings.push_back({"locked-desktop",
                            desktop + ": the workstation is locked or a secure desktop (a UAC prompt, Ctrl+Alt+Del) "
                                      "is up, and Windows sends synthesized input to neither",
                            "unlock the workstation or answer the prompt, then run mimicor-check again"});
        return;
    }
    if (seen.threadDesktopName[0] != 0 && !input.empty() && input != seen.threadDesktopName) {
        findings.push_back({"other-desktop",
                            "this program runs on the desktop \"" + std::string(seen.threadDesktopName) +
                                "\", but input goes to \"" + input + "\": Windows drops input sent from a desktop "
                                "that is not the input desktop",
                            "run the host on the desktop the user works on"});
        return;
    }
    if (seen.inputDesktop == InputDesktop::Other)
        findings.push_back({"own-desktop",
                            "the input desktop is \"" + input + "\", one of a program's own, not \"Default\": "
                            "input reaches only programs that run on it, as this one does",
                            "run the host on \"" + input + "\" too, as it is here, or on the normal desktop"});
}

// Not even the mouse move the checker sent itself reached its hook: input is blocked before any window.
static void input_blocked(const Observations& seen, std::vector<Finding>& findings)
{
    if (!seen.live || seen.controlSeen != Known::No)
        return;
    std::string why = "another program has called BlockInput, or the workstation is locked or a secure desktop is up";
    if (seen.inputDesktop == InputDesktop::Unopened || seen.inputDesktop == InputDesktop::Secure)
        why = "the input desktop is not the normal one (see locked-desktop)";
    else if (seen.remoteSession == Known::Yes)
        why = "this remote-desktop session's window is minimised, or its connection is not active";
    findings.push_back({"input-blocked",
                        "no event reached the low-level hook, not even a mouse move that mimicor-check sent itself: "
                        "Windows drops all synthesized input here; " + why,
                        "unlock the desktop and close any UAC prompt, restore a minimised remote-desktop window, "
                        "or end the program that blocks input"});
}

// Whether the DLL's calls made no event at all while the checker's own did: then nothing
// else the DLL should have done says anything about the desktop.
static bool dll_silent(const Observations& seen)
{
    return seen.controlSeen == Known::Yes && seen.dllEventsSent > 0 && seen.dllEventsSeen == 0;
}

// The checker's own input arrived but the DLL's did not, or only in part.
static void dll_events(const Observations& seen, std::vector<Finding>& findings)
{
    if (!seen.live || seen.controlSeen != Known::Yes || seen.dllEventsSeen >= seen.dllEventsSent)
        return;
    if (dll_silent(seen)) {
        findings.push_back({"dll-sends-nothing",
                            format("input that mimicor-check sent itself reached its hook, but none of the %u "
                                   "events that the DLL's calls should have made did: this Mimicor.dll returns "
                                   "without sending input", seen.dllEventsSent),
                            REPLACE_DLL});
        return;
    }
    findings.push_back({"events-lost",
                        format("only %u of the %u events that the DLL's calls should have made reached the hook, "
                               "as expected: something interrupted the input (a desktop switch, BlockInput) or "
                               "this Mimicor.dll sends other events", seen.dllEventsSeen, seen.dllEventsSent),
                        "run mimicor-check --live again with hands off the keyboard and mouse; if it fails the "
                        "same way, replace the DLL with the one of the release package"});
}

// The keys were held for less than any tick lets a 50 ms Sleep last: the DLL does not hold them.
static void short_hold(const Observations& seen, std::vector<Finding>& findings)
{
    const uint32_t coarsest = coarsest_tick(seen);
    if (seen.holdMs == 0 || held_by_sleep(seen.holdMs, coarsest))
        return;
    findings.push_back({"dll-short-hold",
                        format("the keys were held as little as %.1f ms, not %d: a %d ms Sleep wakes up at most one "
                               "tick early, and no tick of this Windows is coarser than %.3f ms, so no timer ends a "
                               "hold before %.1f ms; this Mimicor.dll does not hold the keys as long as it should",
                               seen.holdMs, MIMICOR_KEY_HOLD_MS, MIMICOR_KEY_HOLD_MS, coarsest / 10000.0,
                               shortest_hold(coarsest)),
                        REPLACE_DLL});
}

// The events reached the hook but not the checker's window.
static void window_missed(const Observations& seen, std::vector<Finding>& findings)
{
    const bool missed = seen.foregroundTaken == Known::No || seen.textTyped == Known::No;
    if (!seen.live || seen.dllEventsSeen == 0 || !missed)
        return;
    const std::string front = seen.frontWindow[0] != 0 ? seen.frontWindow : "another window";
    const bool higher = seen.integrity != 0 && seen.frontIntegrity > seen.integrity;
    if (higher || seen.frontDenied) {
        const std::string level = higher ? format("%s integrity", integrity_name(seen.frontIntegrity))
                                         : std::string("a level this program may not even query");
        findings.push_back({"integrity",
                            "the events reached the hook but not the window: the window in front (" + front +
                                ") runs at " + level + ", above this program (" +
                                (seen.integrity != 0 ? integrity_name(seen.integrity) : "unknown") +
                                "), and Windows drops input from a less-privileged program",
                            "run the host and the program it drives at the same integrity level: both as "
                            "administrator, or neither"});
        return;
    }
    findings.push_back({"focus-taken",
                        "the events reached the hook but not the window: " + front +
                            " took the focus, or the keyboard layout types other characters for these keys",
                        "close the window that takes the focus and keep hands off the keyboard and mouse while "
                        "the host types"});
}

const char* awareness_name(Awareness awareness)
{
    switch (awareness) {
    case Awareness::Unaware: return "DPI-unaware";
    case Awareness::System: return "system DPI-aware";
    case Awareness::PerMonitor: return "per-monitor DPI-aware";
    default: return "of unknown DPI awareness";
    }
}

// Whether Windows scales this program's own coordinates: DPI-unaware or system-aware on a scaled monitor.
static bool scaled(const Observations& seen)
{
    return (seen.awareness == Awareness::Unaware || seen.awareness == Awareness::System) && seen.largestScale > 100;
}

// The cursor landed elsewhere, or may for a host on this desktop.
static void cursor_elsewhere(const Observations& seen, std::vector<Finding>& findings)
{
    if (dll_silent(seen))
        return;
    const char* const advice = "make the host DPI-aware (a manifest with dpiAware, or SetProcessDPIAware at its "
                               "start), or set the monitors to 100%";
    if (seen.live && seen.cursorExact == Known::No) {
        const std::string landed = format("the cursor landed at (%d, %d), not (%d, %d): ", seen.cursorGot[0],
                                          seen.cursorGot[1], seen.cursorWanted[0], seen.cursorWanted[1]);
        if (scaled(seen))
            findings.push_back({"dpi-scaling",
                                landed + format("this program is %s on a monitor scaled to %u%%, so Windows "
                                                "scales its coordinates (DPI virtualisation)",
                                                awareness_name(seen.awareness), seen.largestScale),
                                advice});
        else
            findings.push_back({"cursor-moved",
                                landed + "something else moved or confined it (ClipCursor, a remote-control tool, "
                                         "a hand on the mouse)",
                                "keep the mouse still while the host works and close tools that move or confine "
                                "the cursor"});
        return;
    }
    if (seen.largestScale > 100)
        findings.push_back({"dpi-scaling",
                            format("a DPI-unaware host is scaled to %u%% on monitor %u: Windows scales the "
                                   "coordinates such a host passes and gets there, so points it takes from a "
                                   "DPI-aware program land elsewhere", seen.largestScale, seen.scaledMonitor),
                            advice});
}

// A remote-desktop session, when that did not already explain blocked input.
static void remote_session(const Observations& seen, std::vector<Finding>& findings)
{
    if (seen.remoteSession != Known::Yes || (seen.live && seen.controlSeen == Known::No))
        return;
    findings.push_back({"remote-session",
                        "this is a remote-desktop session: input arrives only while its window is shown, not "
                        "minimised, and the connection is active",
                        "keep the remote-desktop window open while the host types, or run the host on the console"});
}

// A process below medium integrity reaches almost no window.
static void low_integrity(const Observations& seen, std::vector<Finding>& findings)
{
    if (seen.integrity == 0 || seen.integrity >= INTEGRITY_MEDIUM)
        return;
    findings.push_back({"low-integrity",
                        format("this program runs at %s integrity: Windows drops its input to every window of "
                               "medium integrity or above", integrity_name(seen.integrity)),
                        "run the host at medium integrity, outside a sandbox"});
}

// What the measured holds were, and why the one as the process is differs from what a host
// gets by hostTick, when it does: a tick other than that one, or none at all.
static std::string measured(const Observations& seen, uint32_t hostTick, bool perProcess)
{
    if (seen.holdMs == 0)
        return "";
    std::string text = format(" (shortest measured here: %.1f ms as the process is, %.1f ms inside "
                              "timeBeginPeriod(1)", seen.holdMs, seen.holdFineMs);
    switch (fit_hold(seen.holdMs, hostTick, coarsest_tick(seen))) {
    case HoldFit::NotHeld:
        text += "; shorter than any tick gives, see dll-short-hold";
        break;
    case HoldFit::Short:
        text += format("; shorter than a %.3f ms tick gives, so ", hostTick / 10000.0) +
                (perProcess ? "this process's tick is finer than the one a host that never asks gets"
                            : "the shared tick changed between its reading and the holds");
        break;
    case HoldFit::Long:
        text += "; longer than the tick gives, a busy machine or a coarser tick than it reports";
        break;
    case HoldFit::Within:
        break;
    }
    return text + ")";
}

// How long the key hold lasts for a host on this Windows.
static void timer(const Observations& seen, std::vector<Finding>& findings)
{
    if (seen.timerCoarsest == 0 && seen.holdMs == 0)
        return;
    const uint32_t defaultTick = coarsest_tick(seen);
    if (timer_per_process(seen.windowsMajor, seen.windowsBuild)) {
        std::string cause = format("Windows 10 version 2004 and later keep the timer resolution per process: a "
                                   "host that never calls timeBeginPeriod gets the default tick (%.3f ms), so its "
                                   "%d ms hold lasts ", defaultTick / 10000.0, MIMICOR_KEY_HOLD_MS) +
                            hold_range_text(defaultTick) +
                            "; a host that calls timeBeginPeriod(1) gets " + hold_range_text(10000);
        if (seen.windowsBuild >= 22000)
            cause += "; on Windows 11 a host whose windows are minimised or hidden may not get the finer tick "
                     "even when it asks";
        findings.push_back({"timer", cause + measured(seen, defaultTick, true), timer_advice(seen.windowsBuild)});
        return;
    }
    const std::string now = seen.timerCurrent != 0
                                ? format("now %.3f ms, so a %d ms hold lasts ", seen.timerCurrent / 10000.0,
                                         MIMICOR_KEY_HOLD_MS) + hold_range_text(seen.timerCurrent)
                                : std::string("its current tick is not known");
    findings.push_back({"timer",
                        "this Windows shares one timer resolution among all programs: " + now + ", and " +
                            hold_range_text(defaultTick) + " when no program asks for a finer tick" +
                            measured(seen, seen.timerCurrent != 0 ? seen.timerCurrent : defaultTick, false),
                        timer_advice(seen.windowsBuild)});
}

std::vector<Finding> diagnose(const Observations& seen)
{
    std::vector<Finding> findings;
    no_user_here(seen, findings);
    disconnected(seen, findings);
    other_desktop(seen, findings);
    input_blocked(seen, findings);
    dll_events(seen, findings);
    short_hold(seen, findings);
    window_missed(seen, findings);
    cursor_elsewhere(seen, findings);
    remote_session(seen, findings);
    low_integrity(seen, findings);
    timer(seen, findings);
    return findings;
}
