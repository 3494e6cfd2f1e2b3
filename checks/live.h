// The live checks: the DLL types and clicks into a window of the checker's own while
// low-level hooks on a thread of their own watch the input stream. Before every batch of
// input the window must be in front and, for a click, hold the point; a hand on the keyboard
// or mouse, Ctrl+C or closing the console stops the run, which then releases what it pressed
// and puts the desktop back.
#pragma once

#include <vector>

#include "checks/diagnosis.h"
#include "checks/loading.h"
#include "checks/report.h"

// Counts down, runs every live check, restores the cursor and the foreground window.
// Needs all three exports.
void check_live(const Exports& dll, Report& report, Observations& seen);

// Adds every live check as "skip" with the reason they cannot run.
void skip_live(Report& report, const std::string& reason);

// The live checks' names, in the order they run.
std::vector<const char*> live_check_names();

// Asks the live run in progress to stop at its next step and waits until it has put the
// desktop back; false, at once, when no live run is in progress. For the console's handler.
bool stop_live();

// Releases what the live run in progress pressed and puts the desktop back, from wherever it
// ended (a crash inside the DLL); does nothing when none is in progress.
void abandon_live();
