// The environment checks: what this Windows, session, desktop and display are, as far
// as they decide whether synthesized input arrives. They send no input.
#pragma once

#include <string>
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

// Why no input can arrive here, naming the check that failed; "" when input can arrive.
std::string no_input_reason(const InputVerdict& input);

// Adds "wine": the Wine version where Wine runs the program, else that Windows itself does. Not
// one of the checker's own checks: the kit's runner reports it with the machine.
void check_wine(Report& report);

// The environment checks' names, in the order they run.
std::vector<const char*> environment_check_names();
