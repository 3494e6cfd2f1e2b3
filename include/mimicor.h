/*
 * mimicor.h: the interface of Mimicor.dll, keyboard and mouse input for 32-bit and
 * 64-bit Windows host programs: one header for both DLLs, which export the same names.
 * Standalone C89, also valid C++; needs no windows.h.
 *
 * Load the DLL and look the exports up by name:
 *
 *     HMODULE dll = LoadLibraryA("Mimicor.dll");
 *     MimicorKeventFn kevent = (MimicorKeventFn)GetProcAddress(dll, MIMICOR_KEVENT_NAME);
 *
 * or define MIMICOR_LINKED before including this header and link with
 * libMimicor.dll.a (MinGW) or Mimicor.lib (MSVC) to call kevent, mevent and
 * mspos directly.
 */
#ifndef MIMICOR_H
#define MIMICOR_H

#ifdef __cplusplus
extern "C" {
#endif

/* Every argument but mspos's record pointer, and every result, is a 32-bit signed integer. */
typedef int MimicorInt32;
typedef char MimicorInt32MustBe32Bits[sizeof(MimicorInt32) == 4 ? 1 : -1];

/* The Win32 API calling convention: on x86 the callee removes the 16 bytes of arguments;
   on x64, which has one convention, compilers take __stdcall as that one. Compiled for
   another system (as the library's own tests are), only the constants below mean
   anything, so no convention is named. */
#if !defined(_WIN32)
#define MIMICOR_CALL
#elif defined(_MSC_VER) || defined(__GNUC__) || defined(__BORLANDC__) || defined(__WATCOMC__)
#define MIMICOR_CALL __stdcall
#else
#error "mimicor.h needs a compiler that knows __stdcall"
#endif

/* Exported names, for GetProcAddress, the same in the 32-bit and the 64-bit DLL; the
   ordinals are 1, 2 and 3. */
#define MIMICOR_KEVENT_NAME "_kevent@16"
#define MIMICOR_MEVENT_NAME "_mevent@16"
#define MIMICOR_MSPOS_NAME "_mspos@16"

/* Results. MIMICOR_REFUSED comes only from mevent with an action outside
   MIMICOR_FIRST_ACTION..MIMICOR_LAST_ACTION, and from mspos in relative mode with a null record. */
#define MIMICOR_OK 0
#define MIMICOR_REFUSED (-1)

/* kevent: the key codes it sends, MIMICOR_FIRST_KEY..MIMICOR_LAST_KEY (an out-of-range
   first key becomes 1, second key 0), scan code 0 or 1 (else 0), and the mode. */
#define MIMICOR_FIRST_KEY 3
#define MIMICOR_LAST_KEY 123
#define MIMICOR_ONE_KEY 0  /* press firstKey alone (any mode but 1) */
#define MIMICOR_TWO_KEYS 1 /* firstKey and secondKey together, released first key first */
#define MIMICOR_KEY_HOLD_MS 50

/* mevent: the action codes, MIMICOR_FIRST_ACTION..MIMICOR_LAST_ACTION; any other is refused. */
#define MIMICOR_FIRST_ACTION 0
#define MIMICOR_LAST_ACTION 9
#define MIMICOR_LEFT_PRESS 0
#define MIMICOR_LEFT_RELEASE 1
#define MIMICOR_RIGHT_PRESS 2
#define MIMICOR_RIGHT_RELEASE 3
#define MIMICOR_MIDDLE_PRESS 4
#define MIMICOR_MIDDLE_RELEASE 5
#define MIMICOR_LEFT_CLICK 6
#define MIMICOR_RIGHT_CLICK 7
#define MIMICOR_LEFT_DOUBLE_CLICK 8
#define MIMICOR_RIGHT_DOUBLE_CLICK 9

/* mspos: the modes. Relative places the cursor at the host window's outer corner plus
   (x + MIMICOR_HOST_ORIGIN_X, y + MIMICOR_HOST_ORIGIN_Y), after activating the window. */
#define MIMICOR_RELATIVE 0 /* any mode but 1 */
#define MIMICOR_ABSOLUTE 1

/* mspos reads the host window's handle (HWND) from these 4 bytes of the host's
   record, at any alignment; nothing else of the record is read. On x64 the handle is
   still read as 4 bytes at offset 52 and widened by sign extension, as Windows widens a
   32-bit window handle for a 64-bit process. */
#define MIMICOR_RECORD_HANDLE_OFFSET 52

/* Where mspos in relative mode measures from: this far right of and below the host
   window's outer top-left corner. */
#define MIMICOR_HOST_ORIGIN_X 3
#define MIMICOR_HOST_ORIGIN_Y 21

/* The three operations' types. Each export is a function of one of them; the
   pointer types are what GetProcAddress's result is cast to. */

/* Presses firstKey, or firstKey and secondKey together, for MIMICOR_KEY_HOLD_MS.
   Returns MIMICOR_OK. */
typedef MimicorInt32 MIMICOR_CALL MimicorKevent(MimicorInt32 firstKey, MimicorInt32 scanCode, MimicorInt32 secondKey,
                                                MimicorInt32 mode);

/* Moves the cursor to the foreground window's outer corner plus the offsets, then
   performs the action. reserved is ignored. Returns MIMICOR_OK or MIMICOR_REFUSED. */
typedef MimicorInt32 MIMICOR_CALL MimicorMevent(MimicorInt32 action, MimicorInt32 offsetX, MimicorInt32 offsetY,
                                                MimicorInt32 reserved);

/* Places the cursor relative to the host's window or at (x, y) on the screen.
   Returns MIMICOR_OK, or MIMICOR_REFUSED for a null record in relative mode. */
typedef MimicorInt32 MIMICOR_CALL MimicorMspos(const void* hostWindow, MimicorInt32 x, MimicorInt32 y,
                                               MimicorInt32 mode);

typedef MimicorKevent* MimicorKeventFn;
typedef MimicorMevent* MimicorMeventFn;
typedef MimicorMspos* MimicorMsposFn;

#ifdef MIMICOR_LINKED
/* The same operations, bound by an import library to the decorated exports. */
__declspec(dllimport) MimicorKevent kevent;
__declspec(dllimport) MimicorMevent mevent;
__declspec(dllimport) MimicorMspos mspos;
#endif

#ifdef __cplusplus
}
#endif

#endif
