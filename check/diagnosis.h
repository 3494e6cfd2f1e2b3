// From what the checker saw to the likely cause and what the user can do: a pure
// function over plain facts, so every cause can be tested without the desktop that shows it.
#pragma once

#include <stdint.h>

#include <vector>

#include "check/report.h"

enum class Known : uint8_t { Unknown, No, Yes };
enum class Awareness : uint8_t { Unknown, Unaware, System, PerMonitor };

// Integrity levels as the last part of a token's integrity SID.
const uint32_t INTEGRITY_LOW = 0x1000;
const uint32_t INTEGRITY_MEDIUM = 0x2000;
const uint32_t INTEGRITY_HIGH = 0x3000;
const uint32_t INTEGRITY_SYSTEM = 0x4000;

// What was seen. Zero, "" and Unknown mean not known.
struct Observations {
    // The environment.
    uint32_t windowsMajor = 0, windowsMinor = 0, windowsBuild = 0;
    Known inputDesktopNormal = Known::Unknown;
    char inputDesktop[32] = "";  // its name; "" when it could not be opened
    Known remoteSession = Known::Unknown;
    uint32_t integrity = 0;
    Awareness awareness = Awareness::Unknown;  // this program's own
    uint32_t largestScale = 0;  // percent, of the monitor scaled most
    uint32_t scaledMonitor = 0; // its number in the monitors line, from 1
    uint32_t timerCurrent = 0, timerFinest = 0, timerCoarsest = 0;  // 100 ns units
    // The live checks.
    bool live = false;
    Known controlSeen = Known::Unknown;  // a key press sent by the checker itself reached its hook
    uint32_t dllEventsSent = 0;          // events the DLL's calls should have made
    uint32_t dllEventsSeen = 0;          // of those, the ones the hook saw, injected, as expected
    Known foregroundTaken = Known::Unknown;
    Known textTyped = Known::Unknown;     // the edit box read back the typed word
    char frontWindow[96] = "";           // the other window in front, when one took the input
    uint32_t frontIntegrity = 0;         // its process's integrity level
    bool frontDenied = false;            // its process could not even be opened for a query
    Known cursorExact = Known::Unknown;
    int32_t cursorWanted[2] = {0, 0};
    int32_t cursorGot[2] = {0, 0};
    double holdMs = 0, holdFineMs = 0;   // median key hold, as is and inside timeBeginPeriod(1)
};

// The likely causes of what was seen, most important first, with advice.
std::vector<Finding> diagnose(const Observations& seen);

// The longest a 50 ms Sleep lasts with a timer tick of resolution (100 ns units), in ms:
// it wakes on a tick, the first one at least 50 ms after it began, so it lasts up to
// one tick past the last whole tick within 50 ms (62.5 ms with 15.625 ms ticks, 51 with 1 ms).
double hold_upper_ms(uint32_t resolution);

// "DPI-unaware", "system DPI-aware", "per-monitor DPI-aware", or "of unknown DPI awareness".
const char* awareness_name(Awareness awareness);

// "low", "medium", "high", ... for an integrity level.
const char* integrity_name(uint32_t level);

// Whether this Windows keeps the timer resolution per process (Windows 10 version 2004, build 19041, and later).
bool timer_per_process(uint32_t major, uint32_t build);

// The longest a 50 ms hold should last in this process, in ms: on a Windows with a
// per-process timer, a process that has not asked for a finer tick gets the coarsest.
double expected_hold_ms(uint32_t major, uint32_t build, uint32_t coarsest, uint32_t current, bool asked);
