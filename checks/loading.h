// Loading the DLL as a host does, and the calling-convention probes that send no input.
#pragma once

#include <windows.h>

#include <string>

#include "checks/report.h"

// Loading's two checks, reported after the file checks in this order.
const char* const LOAD_CHECK = "load";
const char* const CALLING_CHECK = "calling";

// What callees that keep the convention do, as the checks say it: of two, and of one.
#if defined(_WIN64)
#define CONVENTION_KEPT "leave the stack pointer as it was and keep RBX, RBP, RSI, RDI, R12 to R15 and XMM6 to XMM15"
#define CONVENTION_KEPT_ONE "leaves the stack pointer as it was and keeps RBX, RBP, RSI, RDI, R12 to R15 and XMM6 to XMM15"
#else
#define CONVENTION_KEPT "remove their 16 bytes of arguments and keep EBX, ESI, EDI and EBP"
#define CONVENTION_KEPT_ONE "removes its 16 bytes of arguments and keeps EBX, ESI, EDI and EBP"
#endif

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
// each keeps the calling convention (probe.h); "skip" for a probe of
// an export that is not there.
void check_calling(const Exports& exports, Report& report);

// The registers a probe's mask names, each after a space: " EBX EBP".
std::string changed_registers(uint32_t mask);

// What a probe of one export found wrong, "" when nothing.
std::string calling_problem(const char* name, void* function, const int32_t args[4], int32_t result);
