// One test of the kit: whether it may run, its program run in a fresh work folder with a time
// limit, and its verdict with the reason.
#pragma once

#include <windows.h>

#include <string>

#include "mimicor-tests/kit_test.h"
#include "mimicor-tests/results.h"

// Where a run of the tests lies: the kit's folder, and the root of the work folders.
struct RunPlace {
    std::wstring kit;
    std::wstring root;
};

// Why a 64-bit test is skipped on 32-bit Windows (tests/kit/row.cmake expects it).
const char* const X64_ON_32_BIT_WINDOWS = "a 64-bit DLL does not load on 32-bit Windows";

// The result of one test: not run when stop is set, when it is a 64-bit one on 32-bit
// Windows, or, for one that types or clicks, when blocked says why input cannot go out; else the runner's window takes the front back (how is
// the test's property "front"; a refusal becomes blocked, for this test and the rest) and the
// program runs for at most limit seconds.
Result result_of(const KitTest& test, const RunPlace& place, HWND window, std::string& blocked, DWORD limit,
                 HANDLE stop);

// With --require-input, a test that types or clicks and did not run for want of input fails,
// with the same reason.
void require_input(Result& result, const KitTest& test, const std::string& blocked);
