// The checks of the DLL file itself, over its bytes: nothing is loaded and no input is sent.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "pe/pe.h"
#include "checks/report.h"

// What the file is compared with beyond the fixed facts of expected.h.
struct BuiltDll {
    const char* sha256;   // of the Mimicor.dll this checker was built with
    const char* version;  // its version, "1.0.0"
};

// Why these bytes cannot be Mimicor.dll at all (empty, not PE, wrong machine, truncated); empty when they can.
std::string image_problem(const Image& image);

// What the file checks decide: whether the file may be loaded, and if not, the checks it failed
// that keep it unloaded ("module-name, exports").
struct FileVerdict {
    bool loadable;
    std::string failed;
};

// Adds the file checks to the report and says whether the file may be loaded; sets report.fatal
// instead when image_problem finds one (and the file may not be loaded).
FileVerdict check_file(const std::vector<uint8_t>& bytes, const BuiltDll& built, Report& report);

// The file checks' names, in the order they run.
std::vector<const char*> file_check_names();
