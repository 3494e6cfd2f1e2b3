// Broken twins of Mimicor.dll, each wrong in one way that mimicor-check must name.
// Runtime-free like the real DLL. The variant is chosen when compiling:
//   TWIN_SILENT        exports that return what the real ones return but send nothing;
//                      they still import the seven functions, so only the live checks can tell
//   TWIN_CDECL         the real input code behind cdecl exports
//   TWIN_EXTRA_IMPORT  the real exports, and one import more (GetTickCount)
//   TWIN_REFUSES_LOAD  the real exports, but the module entry fails, so LoadLibrary does
//   TWIN_CRASHES       the real exports, but _mevent@16 writes through a null pointer for
//                      an action it should refuse
//   TWIN_HOLDS_AND_CRASHES  the real exports, but _kevent@16 presses Shift and crashes, leaving it down
//   none of these      the real exports, for a .def file that names one of them wrongly
#include <windows.h>

#include <stdint.h>

#include "input/input.h"
#include "platform/platform.h"

// A reason the loader never passes, so that code behind it never runs but is still linked.
static const uint32_t NEVER = 0x7fffffffu;

#if defined(TWIN_CDECL)
#define TWIN_CALL __cdecl
#else
#define TWIN_CALL __stdcall
#endif

extern "C" int32_t __stdcall DllEntry(void* module, uint32_t reason, void* reserved)
{
    (void)module;
    (void)reason;
    (void)reserved;
#if defined(TWIN_SILENT)
    if (reason == NEVER) {
        // Keeps the seven imports in the import table.
        WindowRect rect = {0, 0, 0, 0};
        platform_key_event(0, 0, 0);
        platform_mouse_event(0, 0, 0);
        platform_set_cursor(0, 0);
        platform_window_rect(platform_foreground_window(), &rect);
        platform_activate_window(0);
        platform_sleep(0);
    }
#endif
#if defined(TWIN_EXTRA_IMPORT)
    if (reason == NEVER)
        return static_cast<int32_t>(GetTickCount());
#endif
#if defined(TWIN_REFUSES_LOAD)
    return reason == DLL_PROCESS_ATTACH ? 0 : 1;
#else
    return 1;
#endif
}

#if defined(TWIN_SILENT)

// Returns what the real export returns and sends nothing.
extern "C" int32_t __stdcall kevent(int32_t, int32_t, int32_t, int32_t)
{
    return 0;
}

// Refuses the actions the real export refuses, and does nothing for the others.
extern "C" int32_t __stdcall mevent(int32_t action, int32_t, int32_t, int32_t)
{
    return action >= MIMICOR_FIRST_ACTION && action <= MIMICOR_LAST_ACTION ? MIMICOR_OK : MIMICOR_REFUSED;
}

// Refuses a null record in relative mode, and moves no cursor.
extern "C" int32_t __stdcall mspos(const void* hostWindow, int32_t, int32_t, int32_t mode)
{
    return mode != 1 && hostWindow == nullptr ? -1 : 0;
}

#else

// The real operations behind exports of the variant's calling convention.
extern "C" int32_t TWIN_CALL kevent(int32_t firstKey, int32_t scanCode, int32_t secondKey, int32_t mode)
{
#if defined(TWIN_HOLDS_AND_CRASHES)
    platform_key_event(0x10, 0, KEY_DOWN);
    *reinterpret_cast<volatile int32_t*>(static_cast<uintptr_t>(static_cast<uint32_t>(scanCode))) = firstKey;
#endif
    return press_keys(firstKey, scanCode, secondKey, mode);
}

extern "C" int32_t TWIN_CALL mevent(int32_t action, int32_t offsetX, int32_t offsetY, int32_t reserved)
{
#if defined(TWIN_CRASHES)
    if (action < MIMICOR_FIRST_ACTION || action > MIMICOR_LAST_ACTION)
        *reinterpret_cast<volatile int32_t*>(static_cast<uintptr_t>(static_cast<uint32_t>(reserved))) = action;
#endif
    (void)reserved;
    return mouse_action(action, offsetX, offsetY);
}

extern "C" int32_t TWIN_CALL mspos(const void* hostWindow, int32_t x, int32_t y, int32_t mode)
{
    return place_cursor(hostWindow, x, y, mode);
}

#endif
