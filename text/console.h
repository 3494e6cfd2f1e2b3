// What mimicor-check prints and reads: a console gets UTF-16 through WriteConsoleW,
// whatever its code page; a file or pipe gets UTF-8 bytes.
#pragma once

#include <windows.h>

#include <string>

// Prints UTF-8 text on standard output at once; an invalid byte shows as U+FFFD.
void print(const std::string& text);

// Whether this process is alone on its console: started by a double-click, not from a prompt,
// so the console closes with it.
bool owns_console();

// A line typed on the console, without its line end; "" at the end of input.
std::string read_line();
