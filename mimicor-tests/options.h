// mimicor-tests' command line: what it may do, and which of the kit's tests it runs.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "mimicor-tests/kit_test.h"

struct Options {
    bool yes = false;           // run the tests that type and click without asking
    bool requireInput = false;  // fail, not skip, a test that types or clicks and cannot run
    DWORD timeLimit = 0;        // seconds a program may run
    std::wstring guard;         // the runner's process id, for the guard's own run; "" for a run of the tests
    bool list = false;
    bool help = false;
    std::vector<std::string> only;
    std::wstring junit;  // "" for none
    std::wstring keep;   // "" for a temporary folder
    std::string error;   // why the command line is wrong
};

// The usage text.
extern const char* const USAGE;

// Reads the command line.
Options parse_options(int argc, wchar_t** argv);

// The tests --only names, in the kit's order, or all of them.
struct Chosen {
    std::vector<const KitTest*> tests;
    std::string error;  // a name the kit lacks; "" when it has them all
};

// Picks the tests of the kit the options name.
Chosen choose_tests(const Options& options);

// Names every test, and which of them type and click.
void list_tests(const std::vector<const KitTest*>& tests);
