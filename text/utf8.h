// UTF-8 as the report writes it: every string it prints or writes as JSON is valid UTF-8,
// whether it comes from the file, the system's UTF-16 or the checker itself.
#pragma once

#include <string>

// The text with every byte that does not belong to a valid UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8(const std::string& text);
