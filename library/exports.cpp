// The library's three exports, in the Win32 API calling convention, with the
// types include/mimicor.h gives hosts. Mimicor.def gives them their decorated
// names and ordinals.
#include <stdint.h>

#include "include/mimicor.h"
#include "input/input.h"

// _kevent@16.
extern "C" int32_t __stdcall kevent(int32_t firstKey, int32_t scanCode, int32_t secondKey, int32_t mode)
{
    return press_keys(firstKey, scanCode, secondKey, mode);
}

// _mevent@16; the fourth argument is reserved and ignored.
extern "C" int32_t __stdcall mevent(int32_t action, int32_t offsetX, int32_t offsetY, int32_t reserved)
{
    (void)reserved;
    return mouse_action(action, offsetX, offsetY);
}

// _mspos@16.
extern "C" int32_t __stdcall mspos(const void* hostWindow, int32_t x, int32_t y, int32_t mode)
{
    return place_cursor(hostWindow, x, y, mode);
}

// Whether two types are one, without the C++ library, which this DLL does not link.
template <typename A, typename B>
constexpr bool same_type = false;
template <typename A>
constexpr bool same_type<A, A> = true;

// What hosts compile against is what the DLL exports.
static_assert(same_type<decltype(kevent), MimicorKevent>, "kevent's type is the header's MimicorKevent");
static_assert(same_type<decltype(mevent), MimicorMevent>, "mevent's type is the header's MimicorMevent");
static_assert(same_type<decltype(mspos), MimicorMspos>, "mspos's type is the header's MimicorMspos");

// The values hosts have compiled in: changing one in the header breaks every host built before.
static_assert(MIMICOR_OK == 0 && MIMICOR_REFUSED == -1, "results");
static_assert(MIMICOR_ONE_KEY == 0 && MIMICOR_TWO_KEYS == 1, "kevent's modes");
static_assert(MIMICOR_FIRST_KEY == 3 && MIMICOR_LAST_KEY == 123,
              "kevent's range of keys (mimicor_text.h's choice of key)");
static_assert(MIMICOR_KEY_HOLD_MS == 50, "how long kevent holds its keys (mimicor_text.h's 50 ms a character)");
static_assert(MIMICOR_RELATIVE == 0 && MIMICOR_ABSOLUTE == 1, "mspos's modes");
static_assert(MIMICOR_LEFT_PRESS == 0 && MIMICOR_LEFT_RELEASE == 1 && MIMICOR_RIGHT_PRESS == 2 &&
                  MIMICOR_RIGHT_RELEASE == 3 && MIMICOR_MIDDLE_PRESS == 4 && MIMICOR_MIDDLE_RELEASE == 5 &&
                  MIMICOR_LEFT_CLICK == 6 && MIMICOR_RIGHT_CLICK == 7 && MIMICOR_LEFT_DOUBLE_CLICK == 8 &&
                  MIMICOR_RIGHT_DOUBLE_CLICK == 9,
              "mevent's actions");
static_assert(MIMICOR_FIRST_ACTION == 0 && MIMICOR_LAST_ACTION == 9, "mevent's range of actions");
static_assert(MIMICOR_RECORD_HANDLE_OFFSET == 52, "the hosts' record holds the handle in its fourteenth 32-bit word");
static_assert(MIMICOR_HOST_ORIGIN_X == 3 && MIMICOR_HOST_ORIGIN_Y == 21, "where mspos measures from in a host's window");
