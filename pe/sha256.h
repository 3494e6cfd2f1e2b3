// SHA-256 of a block of bytes, as lowercase hex: the checker carries the built DLL's.
#pragma once

#include <stdint.h>

#include <string>

// The SHA-256 of size bytes at data, as 64 lowercase hex digits.
std::string sha256_hex(const uint8_t* data, size_t size);
