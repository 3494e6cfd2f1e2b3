// Loading the DLL as a host does, and the calling-convention probes that send no input.
#pragma once

#include <windows.h>

#include <string>

#include "checks/report.h"

// Loading's two checks, reported after the file checks in this order.
const char* const LOAD_CHECK = "load";
const char* const CALLING_CHECK = "calling";

// The loaded DLL and its exports; an export is nullptr when its name is not found.
struct Exports {
    HMODULE module;
    void* kevent;
    void* mevent;
    void* mspos;
    bool checkedFile;  // the module is the file the file checks read
};

// Which file a handle names: its volume and its index on the volume.
struct FileIdentity {
    uint32_t volume;
    uint32_t indexHigh, indexLow;
    bool known;
};
FileIdentity file_identity(HANDLE file);

// Loads exactly the file at a full path (LoadLibraryEx, its own folder searched for what it
// imports) and looks up the three names. Adds the "load" check, which names the file the
// loader took and fails when that is not the file checked (identity); sets report.fatal
// when the loader refuses the file.
Exports load_exports(const std::wstring& path, const FileIdentity& identity, Report& report);

// Calls _mevent@16 with an action it must refuse and _mspos@16 with a null record in
// relative mode, which the DLL answers with -1 and no system call, and checks that
// each removes its arguments and keeps the callee-saved registers; "skip" for a probe of
// an export that is not there.
void check_calling(const Exports& exports, Report& report);

// What a probe of one export found wrong, "" when nothing.
std::string calling_problem(const char* name, void* function, const int32_t args[4], int32_t result);
