// A test program that hangs with a key down: brings a window of its own to the front, presses
// Shift there and waits, never to release it, as a program stuck in the middle of a key hold.
// The runner must end it at its time limit, and with the runner when the runner is killed,
// and what it held must not stay down. (Its own window in front, the runner's hooks let the
// press through, as they do any press of its programs into their own windows.)
#include <windows.h>

#include "desktop/desktop.h"

int main()
{
    HWND window = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"hangs", WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 100, 200,
                                  60, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Up to half a minute: a busy machine can be slow to hand the front over.
    for (int i = 0; i < 1500 && GetForegroundWindow() != window; ++i) {
        SetForegroundWindow(window);
        pump_for(20);
    }
    // Wine sets its keyboard's state from the X server's as a window takes the focus, which
    // releases a key injected just before, and then the guard has nothing to release: it presses
    // once the focus has settled, and again while Shift does not stay down.
    pump_for(500);
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_SHIFT;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(VK_SHIFT, MAPVK_VK_TO_VSC));
    for (int i = 0; i < 20 && (GetAsyncKeyState(VK_SHIFT) & 0x8000) == 0; ++i) {
        SendInput(1, &input, sizeof input);
        pump_for(250);
    }
    // Says that it pressed, for the kit's driver: on a busy machine a low-level hook of its own
    // may not be called in time to see the press.
    SetEvent(CreateEventW(nullptr, TRUE, FALSE, L"mimicor-hangs-pressed"));
    for (;;)
        pump_for(INFINITE);
}
