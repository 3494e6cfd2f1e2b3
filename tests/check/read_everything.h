// Every reader of the PE image over some bytes, then the file checks: what the robustness
// tests and the fuzzer run over damaged files, under AddressSanitizer.
#pragma once

#include <vector>

#include "checks/file_check.h"

// Runs every reader over the bytes and the file checks after them; returns the checks' report.
inline Report read_everything(const std::vector<uint8_t>& bytes)
{
    // An exact copy, so that the vector's capacity ends where the file does.
    const std::vector<uint8_t> copy(bytes.begin(), bytes.end());
    const Image image = parse_image(copy);
    for (uint32_t i = 0; i < DIRECTORY_ENTRIES; ++i)
        string_at(image, image.directoryRva[i]);
    read_exports(image);
    read_imports(image);
    read_version(image);
    read_load_config(image);
    read_debug_entries(image);
    Report report;
    check_file(copy, {"", "1.0.0"}, report);
    return report;
}
