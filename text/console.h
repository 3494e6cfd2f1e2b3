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

// A line of standard input, typed on a console or read from a file or pipe, without its line
// end; "" at the end of input or without one.
std::string read_line();

// Prints a question and reads the answer; whether it says yes: y, Y or yes.
bool ask_yes(const std::string& question);

// For a program alone in its console (owns_console: a double-click started it), asks for
// Enter before the console closes with the program; otherwise does nothing.
void wait_before_closing(bool alone);
