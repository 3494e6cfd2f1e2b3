// The environment checks: what this Windows, session, desktop and display are, as far
// as they decide whether synthesized input arrives. They send no input.
#pragma once

#include "check/diagnosis.h"
#include "check/report.h"

// Adds the environment checks to the report and what they found to the observations.
void check_environment(Report& report, Observations& seen);
