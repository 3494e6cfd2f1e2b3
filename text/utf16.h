// The system's UTF-16 as UTF-8 and back (Windows only), valid UTF-8 either way.
#pragma once

#include <string>

// UTF-16 from the system as UTF-8; a lone surrogate becomes U+FFFD.
std::string utf8(const std::wstring& text);

// UTF-8 as UTF-16, for the system; an invalid byte becomes U+FFFD.
std::wstring utf16(const std::string& text);
