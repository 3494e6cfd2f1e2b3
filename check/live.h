// The live checks: the DLL types and clicks into a window of the checker's own while
// low-level hooks on a thread of their own watch the input stream.
#pragma once

#include "check/diagnosis.h"
#include "check/loading.h"
#include "check/report.h"

// Counts down, runs every live check, restores the cursor and the foreground window.
// Needs all three exports.
void check_live(const Exports& dll, Report& report, Observations& seen);
