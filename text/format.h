// printf into a std::string, for the checker's lines and details.
#pragma once

#include <string>

// printf into a std::string, cut at 1023 bytes.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
