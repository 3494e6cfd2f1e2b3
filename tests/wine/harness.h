// What every Windows test program shares: counted checks, loading the DLL as
// a host does, the recording imports and the low-level input hooks.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <initializer_list>

#include "include/mimicor.h"

// Records a check; prints it, with the file and line it stands at, when it fails.
void check_at(const char* file, int line, bool ok, const char* format, ...);
#define check(ok, ...) check_at(__FILE__, __LINE__, (ok), __VA_ARGS__)

// Prints "N passed, N failed" and returns the process exit code.
int finish();

// The loaded DLL and its exports, typed as the header types them for hosts.
struct Mimicor {
    HMODULE module;
    MimicorKeventFn kevent;
    MimicorMeventFn mevent;
    MimicorMsposFn mspos;
};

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
            visit(dll, name, &slots->u1.Function);
        }
    }
}

// Points an import's address table entry at another function.
void set_import(DWORD* slot, void* function);

// Points the DLL's imports at recording functions that log into the shared recorder
// and answer from its desktop. Checks that every import is one of the seven known.
void record_imports(HMODULE module);

// One event as the low-level hooks saw it.
struct HookEvent {
    bool key;         // a keyboard event, else a mouse event
    uint32_t message; // WM_KEYDOWN, WM_LBUTTONUP, ...
    uint32_t code;    // virtual-key code
    uint32_t scan;    // scan code
    uint32_t flags;   // LLKHF_* or LLMHF_*
    POINT point;      // cursor position of a mouse event
    LONGLONG ticks;   // QueryPerformanceCounter when the hook saw it
};

// Starts a thread with low-level keyboard and mouse hooks that pumps messages until hooks_stop.
void hooks_start();
void hooks_stop();

// Copies up to max of the events seen since the last clear, without mouse moves; returns how many.
uint32_t hooks_events(HookEvent* events, uint32_t max);
void hooks_clear();

// Processes the calling thread's messages for the given time.
void pump_for(DWORD milliseconds);

// Moves the cursor and lets the move settle; false if the cursor is not there.
bool move_cursor(int32_t x, int32_t y);

// Milliseconds between two QueryPerformanceCounter readings.
double ticks_to_ms(LONGLONG ticks);

struct Case;

// Whether every cursor point a case expects lies on the screen, so the real desktop can show it.
bool points_on_screen(const Case& c);

// Builds a host window record of RECORD_SIZE bytes: garbage, and the window handle where hosts keep it.
void make_record(uint8_t* record, HWND window);
