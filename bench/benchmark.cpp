// Measures Mimicor.dll under Wine with the real user32: the cost of each export
// against the same platform calls made directly, the key hold and event gaps
// as a low-level hook sees them, and a load/unload cycle against empty DLLs: alone, with
// Mimicor's imports, and with its version resource too.
// Both sides of every comparison run in one process, interleaved.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "tests/cases/recorder.h"
#include "tests/wine/harness.h"

static Mimicor mimicor;
static HWND window;
static uint8_t host_record[RECORD_SIZE];

// Seconds on the performance counter.
static double now()
{
    LARGE_INTEGER ticks;
    QueryPerformanceCounter(&ticks);
    return ticks_to_ms(ticks.QuadPart) / 1000.0;
}

// The value below which the given fraction of the values lie.
static double quantile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1))];
}

static double median(const std::vector<double>& values)
{
    return quantile(values, 0.5);
}

// Stands in for the hold, on both sides, so a key press is timed without its 50 ms.
static VOID WINAPI no_hold(DWORD)
{
}

// Points the DLL's Sleep import at no_hold; everything else stays the real user32.
static void remove_hold()
{
    for_each_import(mimicor.module, [](const char*, const char* name, uintptr_t* slot) {
        if (name != nullptr && strcmp(name, "Sleep") == 0)
            set_import(slot, reinterpret_cast<void*>(no_hold));
    });
}

// The direct sides: the platform calls each export makes, made by the host itself.
static void direct_absolute() { SetCursorPos(300, 300); }
static void direct_relative()
{
    RECT rect;
    SetActiveWindow(window);
    GetWindowRect(window, &rect);
    SetCursorPos(rect.left + 3 + 10, rect.top + 21 + 10);
}
// A mouse action made directly: query, place the cursor at (50, 50) from the corner, send the flags.
static void direct_buttons(std::initializer_list<DWORD> flags)
{
    RECT rect;
    GetWindowRect(GetForegroundWindow(), &rect);
    const int x = rect.left + 50, y = rect.top + 50;
    SetCursorPos(x, y);
    for (DWORD flag : flags)
        mouse_event(flag, x, y, 0, 0);
}
static void direct_press() { direct_buttons({MOUSEEVENTF_LEFTDOWN}); }
static void direct_release() { direct_buttons({MOUSEEVENTF_LEFTUP}); }
static void direct_double_click()
{
    direct_buttons({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
}
static void direct_key()
{
    keybd_event('A', 0, 0, 0);
    no_hold(50);
    keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
}

// The library sides.
static void library_absolute() { mimicor.mspos(host_record, 300, 300, 1); }
static void library_relative() { mimicor.mspos(host_record, 10, 10, 0); }
static void library_press() { mimicor.mevent(0, 50, 50, 0); }
static void library_release() { mimicor.mevent(1, 50, 50, 0); }
static void library_double_click() { mimicor.mevent(8, 50, 50, 0); }
static void library_key() { mimicor.kevent('A', 0, 0, 0); }

// Times calls of one side, pumping the window's messages between batches.
static double time_side(void (*side)(), void (*after)(), int calls)
{
    const double start = now();
    for (int i = 0; i < calls; ++i) {
        side();
        if (after != nullptr)
            after();
    }
    const double spent = now() - start;
    pump_for(0);
    return spent;
}

// Compares the library with the direct calls over interleaved rounds; prints the median
// per-call times and the median of the rounds' ratios, each round pairing the two sides.
static void compare(const char* what, void (*library)(), void (*direct)(), void (*after)(), int calls)
{
    std::vector<double> ours, theirs, ratios;
    for (int round = 0; round < 100; ++round) {
        // Alternate which side goes first, so neither always meets a warm or a cold system.
        double a, b;
        if (round % 2 == 0) {
            a = time_side(library, after, calls);
            b = time_side(direct, after, calls);
        } else {
            b = time_side(direct, after, calls);
            a = time_side(library, after, calls);
        }
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
    }
    printf("| %s | %.2f us | %.2f us | %.3f |\n", what, median(ours) / calls * 1e6, median(theirs) / calls * 1e6,
           median(ratios));
}

// The other half of an action that presses without releasing, so buttons don't stay down.
static void release_direct() { mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0); }
static void press_direct() { mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0); }

// Hook times of key events: hold from last down to first up, and gap between the two downs.
static void key_timings()
{
    std::vector<double> holds, gaps;
    HookEvent seen[8];
    for (int i = 0; i < 100; ++i) {
        hooks_clear();
        mimicor.kevent(VK_SHIFT, 0, 'B', 1);
        Sleep(5);
        if (hooks_events(seen, 8) != 4)
            continue;
        gaps.push_back(ticks_to_ms(seen[1].ticks - seen[0].ticks));
        holds.push_back(ticks_to_ms(seen[2].ticks - seen[1].ticks));
        pump_for(0);
    }
    printf("| key hold, last down to first up (%zu presses) | median %.3f ms, min %.3f ms, max %.3f ms |\n",
           holds.size(), median(holds), quantile(holds, 0), quantile(holds, 1));
    printf("| gap between the two downs of a combination | median %.3f ms, 95%% under %.3f ms, max %.3f ms |\n",
           median(gaps), quantile(gaps, 0.95), quantile(gaps, 1));
}

// Hook times between the events of a double click.
static void double_click_gaps()
{
    std::vector<double> gaps;
    HookEvent seen[8];
    for (int i = 0; i < 100; ++i) {
        hooks_clear();
        mimicor.mevent(8, 50, 50, 0);
        Sleep(5);
        if (hooks_events(seen, 8) == 4)
            for (int e = 1; e < 4; ++e)
                gaps.push_back(ticks_to_ms(seen[e].ticks - seen[e - 1].ticks));
        pump_for(0);
    }
    printf("| gap between the events of a double click | median %.3f ms, 95%% under %.3f ms, max %.3f ms |\n",
           median(gaps), quantile(gaps, 0.95), quantile(gaps, 1));
}

// The DLLs of the load cycles: Mimicor.dll, then its yardsticks, each one thing closer to it.
static const char* const LOADED[] = {"Mimicor.dll", "Empty.dll", "EmptyImports.dll", "EmptyImportsVersion.dll"};
static const char* const AGAINST[] = {"an empty runtime-free DLL", "the same with Mimicor's imports",
                                      "the same with its version resource too"};
static const int YARDSTICKS = 3;

// Load and unload cycles of Mimicor.dll against each yardstick, interleaved in an order that
// turns each round; none is loaded before. One row for each yardstick.
static void load_cycles()
{
    FreeLibrary(mimicor.module);
    std::vector<double> spent[1 + YARDSTICKS], ratios[YARDSTICKS];
    for (int round = 0; round < 100; ++round) {
        double took[1 + YARDSTICKS];
        for (int turn = 0; turn <= YARDSTICKS; ++turn) {
            // Forwards on even rounds and backwards on odd ones, from another start each time.
            const int step = round % 2 == 0 ? turn : YARDSTICKS - turn;
            const int side = (step + round / 2) % (1 + YARDSTICKS);
            const double start = now();
            for (int i = 0; i < 50; ++i)
                FreeLibrary(LoadLibraryA(LOADED[side]));
            took[side] = now() - start;
        }
        for (int side = 0; side <= YARDSTICKS; ++side)
            spent[side].push_back(took[side]);
        for (int yardstick = 0; yardstick < YARDSTICKS; ++yardstick)
            ratios[yardstick].push_back(took[0] / took[1 + yardstick]);
    }
    for (int yardstick = 0; yardstick < YARDSTICKS; ++yardstick)
        printf("| LoadLibrary + FreeLibrary, against %s | %.2f us | %.2f us | %.3f |\n", AGAINST[yardstick],
               median(spent[0]) / 50 * 1e6, median(spent[1 + yardstick]) / 50 * 1e6, median(ratios[yardstick]));
    mimicor = load_mimicor();
}

int main()
{
    mimicor = load_mimicor();
    window = CreateWindowExA(0, "STATIC", "benchmark", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(window);
    make_record(host_record, window);
    pump_for(200);

    printf("| export, against the same calls made directly | library | direct | ratio |\n|---|---|---|---|\n");
    compare("`_mspos@16` mode 1 (SetCursorPos)", library_absolute, direct_absolute, nullptr, 50);
    compare("`_mspos@16` mode 0 (SetActiveWindow, GetWindowRect, SetCursorPos)", library_relative, direct_relative,
            nullptr, 50);
    compare("`_mevent@16` action 0 (left press)", library_press, direct_press, release_direct, 50);
    compare("`_mevent@16` action 1 (left release)", library_release, direct_release, press_direct, 50);
    compare("`_mevent@16` action 8 (left double click)", library_double_click, direct_double_click, nullptr, 20);
    {
        remove_hold();
        compare("`_kevent@16` one key, hold factored out", library_key, direct_key, nullptr, 50);
        FreeLibrary(mimicor.module);
        mimicor = load_mimicor();
    }
    load_cycles();

    if (!hooks_start())
        return 1;
    printf("\n| timing seen by a low-level hook | figures |\n|---|---|\n");
    key_timings();
    double_click_gaps();
    hooks_stop();
    return 0;
}
