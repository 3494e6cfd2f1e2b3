// From what the checker saw to the likely cause and what the user can do: a pure
// function over plain facts, so every cause can be tested without the desktop that shows it.
#pragma once

#include <stdint.h>

#include <vector>

#include "desktop/integrity.h"
#include "checks/report.h"
#include "checks/timer.h"

enum class Known : uint8_t { Unknown, No, Yes };
enum class Awareness : uint8_t { Unknown, Unaware, System, PerMonitor };

// The input desktop: the normal one, a secure one (locked, a UAC prompt), one of its own, or none that opens.
enum class InputDesktop : uint8_t { Unknown, Normal, Secure, Other, Unopened };

// The session's connection (WTSQuerySessionInformation's WTSConnectState), Unknown where not available.
enum class Connection : uint8_t { Unknown, Active, Disconnected, Other };

// What was seen. Zero, "" and Unknown mean not known.
struct Observations {
    // The environment.
    uint32_t windowsMajor = 0, windowsMinor = 0, windowsBuild = 0;
    InputDesktop inputDesktop = InputDesktop::Unknown;
    char inputDesktopName[32] = "";   // "" when it could not be opened
    char threadDesktopName[32] = "";  // the desktop this program runs on
    Known sessionZero = Known::Unknown;        // the services' session
    Known interactiveStation = Known::Unknown; // the window station a user sees (WSF_VISIBLE)
    char windowStation[64] = "";
    Connection connection = Connection::Unknown;
    Known remoteSession = Known::Unknown;
    uint32_t integrity = 0;
    Awareness awareness = Awareness::Unknown;  // this program's own
    uint32_t largestScale = 0;  // percent, of the monitor scaled most
    uint32_t scaledMonitor = 0; // its number in the monitors line, from 1
    uint32_t timerCurrent = 0, timerFinest = 0, timerCoarsest = 0;  // 100 ns units
    // The live checks.
    bool live = false;
    Known controlSeen = Known::Unknown;  // input sent by the checker itself reached its hook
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
    double holdMs = 0, holdFineMs = 0;   // shortest key hold, as is and inside timeBeginPeriod(1)
};

// The likely causes of what was seen, most important first, with advice.
std::vector<Finding> diagnose(const Observations& seen);

// "DPI-unaware", "system DPI-aware", "per-monitor DPI-aware", or "of unknown DPI awareness".
const char* awareness_name(Awareness awareness);
