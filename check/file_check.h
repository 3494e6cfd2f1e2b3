// The checks of the DLL file itself, over its bytes: nothing is loaded and no input is sent.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "check/pe.h"
#include "check/report.h"

// What the file is compared with beyond the fixed facts of expected.h.
struct BuiltDll {
    const char* sha256;   // of the Mimicor.dll this checker was built with
    const char* version;  // its version, "1.0.0"
};

// Why these bytes cannot be Mimicor.dll at all (empty, not PE, wrong machine, truncated); empty when they can.
std::string image_problem(const Image& image);

// Adds the file checks to the report; sets report.fatal instead when image_problem finds one.
void check_file(const std::vector<uint8_t>& bytes, const BuiltDll& built, Report& report);
