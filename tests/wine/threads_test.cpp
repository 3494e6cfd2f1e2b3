// Eight threads call the DLL at the same time. On the real input stream they press
// two-key combinations into a window of the test's own: every down and up reaches the
// low-level hook, and each
// thread's events keep their order. Through recorded imports they run every mouse
// and cursor case at once: each call makes exactly its own calls, with its own
// answers, whatever the other threads do meanwhile. (The desktop has one cursor,
// so concurrent placements are compared on the recorder, not on the screen.)
#include <stdio.h>

#include "tests/cases/cursor.h"
#include "tests/cases/mouse.h"
#include "tests/wine/harness.h"

const int THREADS = 8;
const int PRESSES = 100;
static Mimicor mimicor;

// Presses this thread's own pair of letters together PRESSES times.
static DWORD WINAPI presser(void* thread)
{
    const int32_t first = 'A' + 2 * static_cast<int32_t>(reinterpret_cast<uintptr_t>(thread));
    char before[64];
    snprintf(before, sizeof before, "before a press of thread %u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(thread)));
    for (int i = 0; i < PRESSES; ++i) {
        guard_batch(nullptr, before);
        mimicor.kevent(first, 0, first + 1, 1);
    }
    return 0;
}

const int ROUNDS = 500;
static volatile LONG wrong_calls = 0;

// Runs every mouse and cursor case ROUNDS times, starting at a place of this thread's own.
static DWORD WINAPI placer(void* thread)
{
    const size_t mouse = sizeof MOUSE_CASES / sizeof MOUSE_CASES[0], cursor = sizeof CURSOR_CASES / sizeof CURSOR_CASES[0];
    const size_t start = reinterpret_cast<uintptr_t>(thread) * 3;
    char why[256];
    for (int round = 0; round < ROUNDS; ++round)
        for (size_t i = 0; i < mouse + cursor; ++i) {
            const size_t n = (start + i) % (mouse + cursor);
            const Case& c = n < mouse ? MOUSE_CASES[n] : CURSOR_CASES[n - mouse];
            if (!check_case(c, 0, [](Export fn, const void* record, const int32_t* args) {
                    return invoke_export(mimicor, fn, record, args);
                }, why, sizeof why) && InterlockedIncrement(&wrong_calls) <= 5)
                check(false, "thread %u: %s", static_cast<unsigned>(reinterpret_cast<uintptr_t>(thread)), why);
        }
    return 0;
}

// Starts THREADS threads of one body and waits for all of them.
static void run_threads(LPTHREAD_START_ROUTINE body)
{
    HANDLE threads[THREADS];
    for (int t = 0; t < THREADS; ++t)
        threads[t] = CreateThread(nullptr, 0, body, reinterpret_cast<void*>(static_cast<uintptr_t>(t)), 0, nullptr);
    WaitForMultipleObjects(THREADS, threads, TRUE, INFINITE);
    for (HANDLE thread : threads)
        CloseHandle(thread);
}

// Every mouse and cursor case from all threads at once, on the recorder.
static void check_placements()
{
    record_imports(mimicor.module);
    run_threads(placer);
    const size_t calls = THREADS * ROUNDS * (sizeof MOUSE_CASES / sizeof MOUSE_CASES[0] + sizeof CURSOR_CASES / sizeof CURSOR_CASES[0]);
    printf("figure: Wine, %d threads x %d rounds of every mouse and cursor case: %zu cases, %ld went wrong\n", THREADS,
           ROUNDS, calls, wrong_calls);
    check(wrong_calls == 0, "%ld cases went wrong with other threads calling at the same time", wrong_calls);
}

int main()
{
    mimicor = load_mimicor();
    start_input();
    HWND window = CreateWindowExA(0, "STATIC", "threads", WS_POPUP | WS_VISIBLE | WS_BORDER, 100, 200, 400, 300,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    check(window != nullptr && take_front(window), "the test's window is in front");
    hooks_clear();
    run_threads(presser);
    pump_for(100);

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

    check_placements();
    return finish();
}
