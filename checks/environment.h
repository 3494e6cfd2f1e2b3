// The environment checks: what this Windows, session, desktop and display are, as far
// as they decide whether synthesized input arrives. They send no input.
#pragma once

#include <vector>

#include "checks/diagnosis.h"
#include "checks/report.h"

// What the environment checks decide for the live checks: whether input can arrive here at
// all, and if not, the check whose failure says so.
struct InputVerdict {
    bool canArrive;
    const char* failed;  // "" when input can arrive
};

// Adds the environment checks to the report and what they found to the observations.
InputVerdict check_environment(Report& report, Observations& seen);

// The environment checks' names, in the order they run.
std::vector<const char*> environment_check_names();
