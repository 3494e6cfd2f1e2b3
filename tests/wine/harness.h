// What every Windows test program shares: counted checks, loading the DLL as a host
// does, the recording imports, and the low-level input hooks and desktop helpers of
// desktop/desktop.h.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <initializer_list>

#include "desktop/desktop.h"
#include "include/mimicor.h"

// Records a check; prints it, with the file and line it stands at, when it fails.
void check_at(const char* file, int line, bool ok, const char* format, ...);
#define check(ok, ...) check_at(__FILE__, __LINE__, (ok), __VA_ARGS__)

// Prints "N passed, N failed" and returns the process exit code; or, when the hooks held back
// a press of this program's after its last guard, stops it as guard_batch does.
int finish();

// The loaded DLL and its exports, typed as the header types them for hosts.
struct Mimicor {
    HMODULE module;
    MimicorKeventFn kevent;
    MimicorMeventFn mevent;
    MimicorMsposFn mspos;
};

// A program that stops before a batch of input (another window in front or over the batch's
// point, a key or button press that no program sent, a press of its own that the hooks held
// back from another window, Ctrl+C or the console closing) prints INPUT_STOPPED_LINE and why,
// and exits with INPUT_STOPPED_EXIT (desktop/desktop.h). A crash prints the line too, but keeps
// its exception code.

// Sets up what every program that sends input needs before its first batch: the low-level
// hooks, which see input that no program sent and what injected input holds down; and on any
// way out (an exit, Ctrl+C, Ctrl+Break, the console closing, a crash) the release of every
// key and button it left down, and AllowSetForegroundWindow for the process that started it.
void start_input();

// Before each batch of input: lets it go when a window of this program is in front, the window
// under at (when given) is one of this program's, no one touched the keyboard or mouse and the
// hooks held back none of its presses;
// else prints "stopped: " and the guard's reason, releases what is down and exits with
// INPUT_STOPPED_EXIT. before says what was about to go out: "before the mouse case \"left click\"".
void guard_batch(const POINT* at, const char* before);

// Registers a window class of this program whose windows another program can find by its name.
void register_class(const char* name, WNDPROC procedure, UINT style);

// Brings a window of this program to the front, asking again while it is not there, for up
// to two seconds; whether it is there.
bool take_front(HWND window);

// GetProcAddress as a plain pointer; name may be an ordinal made with MAKEINTRESOURCEA.
void* export_address(HMODULE module, const char* name);

// Loads Mimicor.dll by name and looks its exports up by their decorated names; exits if that fails.
Mimicor load_mimicor();

enum class Export : uint8_t;

// Calls the export a table case names, as a host does; args[0] of a cursor case is replaced by record.
int32_t invoke_export(const Mimicor& mimicor, Export fn, const void* record, const int32_t* args);

// Calls visit(dll, name, slot) for every import of a module: name is nullptr for an
// import by ordinal, slot the import's entry in the address table.
template <typename Visit>
void for_each_import(HMODULE module, Visit visit)
{
    uint8_t* base = reinterpret_cast<uint8_t*>(module);
    const IMAGE_NT_HEADERS* nt =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_IMPORT_DESCRIPTOR* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
        base + nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress);
    for (; import->Name != 0; ++import) {
        const char* dll = reinterpret_cast<const char*>(base + import->Name);
        const IMAGE_THUNK_DATA* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + import->OriginalFirstThunk);
        IMAGE_THUNK_DATA* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            const char* name = IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)
                                   ? nullptr
                                   : reinterpret_cast<const char*>(
                                         reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name);
            visit(dll, name, reinterpret_cast<uintptr_t*>(&slots->u1.Function));
        }
    }
}

// Points an import's address table entry at another function.
void set_import(uintptr_t* slot, void* function);

// Points the DLL's imports at recording functions that log into the shared recorder
// and answer from its desktop. Checks that every import is one of the seven known.
void record_imports(HMODULE module);

struct Case;

// Prints that a case is not played on the real desktop, and why; returns false.
bool skipped(const Case& c, const char* why);

// Whether the real desktop can show a case: every cursor point it expects, and its
// desktop's window corner when with_corner, lie on a monitor. Prints the first that does not.
bool on_screen(const Case& c, bool with_corner);

// Whether a case's points lie on a monitor left of or above the primary one.
bool points_off_primary(const Case& c);

// Where the tests park the cursor between cases: on the primary monitor, near its
// bottom right corner as this program sees it, away from the windows the tests make.
POINT parking_point();

// Builds a host window record of RECORD_SIZE bytes: garbage, and the window handle where hosts keep it.
void make_record(uint8_t* record, HWND window);
