// A test program that holds the left button down on a window of its own and, while it is
// down, presses Shift and H together, as a host that drags with a key held; then lets the
// button go, once the thief beside it has set its hooks (it says so by the event
// mimicor-thief-hooked). The thief takes the front between a press and its release, where
// nothing the program pressed may stay down.
#include "tests/wine/harness.h"

int main()
{
    Mimicor mimicor = load_mimicor();
    start_input();
    register_class("HoldsTarget", DefWindowProcA, 0);
    const RECT place = {100, 200, 500, 500};
    HWND window = CreateWindowExA(0, "HoldsTarget", "holds", WS_POPUP | WS_VISIBLE | WS_BORDER, place.left, place.top,
                                  place.right - place.left, place.bottom - place.top, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    check(window != nullptr && take_front(window), "the window is in front");
    // The thief sets its hooks once this window is in front; up to half a minute on a busy machine.
    HANDLE thief = CreateEventW(nullptr, TRUE, FALSE, L"mimicor-thief-hooked");
    for (int i = 0; i < 1500 && WaitForSingleObject(thief, 0) == WAIT_TIMEOUT; ++i)
        pump_for(20);
    // The middle of the window, as an offset from its corner and on the screen.
    const POINT offset = {(place.right - place.left) / 2, (place.bottom - place.top) / 2};
    const POINT at = {place.left + offset.x, place.top + offset.y};
    guard_batch(&at, "before pressing the left button");
    mimicor.mevent(MIMICOR_LEFT_PRESS, offset.x, offset.y, 0);
    guard_batch(&at, "before pressing Shift and H");
    mimicor.kevent(VK_SHIFT, 0, 'H', MIMICOR_TWO_KEYS);
    guard_batch(&at, "before releasing the left button");
    mimicor.mevent(MIMICOR_LEFT_RELEASE, offset.x, offset.y, 0);
    DestroyWindow(window);
    return finish();
}
