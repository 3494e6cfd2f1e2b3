// A test program that hangs with a key down: presses Shift and waits, never to release it, as
// a program stuck in the middle of a key hold. The runner must end it at its time limit, and
// with the runner when the runner is killed, and what it held must not stay down.
#include <windows.h>

int main()
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_SHIFT;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(VK_SHIFT, MAPVK_VK_TO_VSC));
    SendInput(1, &input, sizeof input);
    Sleep(INFINITE);
    return 0;
}
