// Key presses on the real input stream: every key case of the shared table is
// played through the DLL, into a window of the test's own in front, and read back by a
// low-level keyboard hook.
#include <stdio.h>

#include <algorithm>
#include <vector>

#include "tests/cases/key.h"
#include "tests/wine/harness.h"

// Compares what the hook saw with the key calls a case expects, and checks the hold; true when the hold was measured.
static bool check_stream(const Case& c, const HookEvent* seen, uint32_t count, double* hold)
{
    uint32_t expected = 0, last_down = 0, first_up = 0;
    bool order_ok = true;
    for (const Call& call : c.calls) {
        if (call.op != Op::Key)
            continue;
        const bool up = call.c == KEYEVENTF_KEYUP;
        if (expected < count) {
            const HookEvent& e = seen[expected];
            order_ok = order_ok && e.key && hook_key_is(e.code, static_cast<uint32_t>(call.a)) &&
                       e.scan == static_cast<uint32_t>(call.b) && ((e.flags & LLKHF_UP) != 0) == up &&
                       (e.flags & LLKHF_INJECTED) != 0;
        }
        if (!up)
            last_down = expected;
        else if (first_up == 0)
            first_up = expected;
        expected++;
    }
    check(count == expected, "%s: the hook saw %u key events, expected %u", c.name, count, expected);
    check(order_ok, "%s: key codes, scan codes, up flags or order differ from the calls made", c.name);
    if (count != expected)
        return false;
    *hold = ticks_to_ms(seen[first_up].ticks - seen[last_down].ticks);
    check(*hold >= 50.0, "%s: keys held %.2f ms, less than 50", c.name, *hold);
    return true;
}

int main()
{
    Mimicor mimicor = load_mimicor();
    start_input();
    register_class("KeysTarget", DefWindowProcA, 0);
    HWND window = CreateWindowExA(0, "KeysTarget", "keys", WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 200, 400, 300,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    check(window != nullptr && take_front(window), "the test's window is in front");
    std::vector<double> holds;
    char before[96];
    for (const Case& c : KEY_CASES) {
        hooks_clear();
        snprintf(before, sizeof before, "before the key case \"%s\"", c.name);
        guard_batch(nullptr, before);
        const int32_t result = mimicor.kevent(c.args[0], c.args[1], c.args[2], c.args[3]);
        check(result == c.result, "%s: result %ld", c.name, static_cast<long>(result));
        pump_for(20);  // lets the last hook call land
        HookEvent seen[16];
        double hold = 0;
        if (check_stream(c, seen, hooks_events(seen, 16), &hold))
            holds.push_back(hold);
    }
    DestroyWindow(window);
    // A hold that is far too long is as wrong as one too short; single presses may be late on a busy machine.
    std::sort(holds.begin(), holds.end());
    const double median = holds.empty() ? 0 : holds[holds.size() / 2];
    check(!holds.empty() && median < 60.0, "median key hold %.2f ms, not under 60", median);
    printf("figure: key hold from last down to first up: %.2f to %.2f ms, median %.2f ms over %zu presses\n",
           holds.empty() ? 0 : holds.front(), holds.empty() ? 0 : holds.back(), median, holds.size());
    return finish();
}
