// Eight threads press two-key combinations at the same time: every down and up
// reaches the low-level hook, and each thread's events keep their order.
#include <stdio.h>

#include "tests/wine/harness.h"

const int THREADS = 8;
const int PRESSES = 100;
static Mimicor mimicor;

// Presses this thread's own pair of letters together PRESSES times.
static DWORD WINAPI presser(void* thread)
{
    const int32_t first = 'A' + 2 * static_cast<int32_t>(reinterpret_cast<uintptr_t>(thread));
    for (int i = 0; i < PRESSES; ++i)
        mimicor.kevent(first, 0, first + 1, 1);
    return 0;
}

int main()
{
    mimicor = load_mimicor();
    hooks_start();
    HANDLE threads[THREADS];
    for (int t = 0; t < THREADS; ++t)
        threads[t] = CreateThread(nullptr, 0, presser, reinterpret_cast<void*>(static_cast<uintptr_t>(t)), 0, nullptr);
    WaitForMultipleObjects(THREADS, threads, TRUE, INFINITE);
    for (HANDLE thread : threads)
        CloseHandle(thread);
    Sleep(100);
    hooks_stop();

    static HookEvent seen[4096];
    const uint32_t count = hooks_events(seen, 4096);
    // Each thread's events, picked out by its letters, must repeat: first down, second down, first up, second up.
    int downs = 0, ups = 0, step[THREADS] = {};
    bool ordered = true, foreign = false;
    for (uint32_t i = 0; i < count; ++i) {
        const int letter = static_cast<int>(seen[i].code) - 'A';
        if (!seen[i].key || letter < 0 || letter >= 2 * THREADS) {
            foreign = true;
            continue;
        }
        const bool up = seen[i].flags & LLKHF_UP;
        (up ? ups : downs)++;
        int& at = step[letter / 2];
        ordered = ordered && up == (at >= 2) && letter % 2 == at % 2;
        at = (at + 1) % 4;
    }
    printf("figure: Wine, %d threads x %d combinations: the hook saw %d downs and %d ups\n", THREADS, PRESSES, downs, ups);
    check(downs == 2 * THREADS * PRESSES && ups == 2 * THREADS * PRESSES, "events lost");
    check(ordered, "within a thread, the events left the order first down, second down, first up, second up");
    check(!foreign, "an event that no thread sent");
    return finish();
}
