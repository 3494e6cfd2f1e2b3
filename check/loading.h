// Loading the DLL as a host does, and the calling-convention probes that send no input.
#pragma once

#include <windows.h>

#include <string>

#include "check/report.h"

// The loaded DLL and its exports; an export is nullptr when its name is not found.
struct Exports {
    HMODULE module;
    void* kevent;
    void* mevent;
    void* mspos;
};

// LoadLibrary of the path and GetProcAddress of the three names. Adds the "load" check,
// or sets report.fatal when the loader refuses the file.
Exports load_exports(const std::wstring& path, Report& report);

// Calls _mevent@16 with an action it must refuse and _mspos@16 with a null record in
// relative mode, which the DLL answers with -1 and no system call, and checks that
// each removes its arguments and keeps the callee-saved registers.
void check_calling(const Exports& exports, Report& report);

// What a probe of one export found wrong, "" when nothing.
std::string calling_problem(const char* name, void* function, const int32_t args[4], int32_t result);

// Text of a system error code.
std::string error_text(DWORD error);
