// The whole 32-bit argument space: every combination of boundary values, then
// seeded random tuples, each compared with the exact platform calls and result
// that an expectation written from the contract predicts.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <random>

#include "input/input.h"
#include "tests/cases/recorder.h"

// Each range end and its neighbours, 0 and ±1, the extremes, and values whose low byte is in range.
static const int32_t BOUNDARIES[] = {
    INT32_MIN, INT32_MIN + 1, -124, -2, -1, 0, 1, 2, 3, 4, 9, 10, 11, 122, 123, 124,
    255, 256, 257, 258, 321, 0x7fffff41, INT32_MAX - 1, INT32_MAX,
};
const uint32_t BOUNDARY_COUNT = sizeof BOUNDARIES / sizeof BOUNDARIES[0];

// How many random tuples per export: MIMICOR_SWEEP_RANDOM, or ten million.
static uint64_t random_count()
{
    const char* text = getenv("MIMICOR_SWEEP_RANDOM");
    return text != nullptr ? strtoull(text, nullptr, 10) : 10000000ull;
}

// A call's result and platform calls, in order, as the contract predicts them.
struct Expected {
    int32_t result;
    Call calls[12];
    uint32_t count;
};

// Appends one expected call.
static void expect(Expected& e, Call call)
{
    e.calls[e.count++] = call;
}

// Whether value lies in low..high, inclusive and signed.
static bool within(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// A 32-bit sum that wraps modulo 2^32.
static int32_t wrapped(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The key press: downs, one 50 ms hold, ups in the order of the downs, every event with the scan code.
static Expected expect_key(const int32_t* a)
{
    const int32_t first = within(a[0], 3, 123) ? a[0] : 1;
    const int32_t scan = within(a[1], 0, 1) ? a[1] : 0;
    const int32_t second = within(a[2], 3, 123) ? a[2] : 0;
    const bool two = a[3] == 1;
    Expected e = {0, {}, 0};
    expect(e, key_down(first, scan));
    if (two)
        expect(e, key_down(second, scan));
    expect(e, hold());
    expect(e, key_up(first, scan));
    if (two)
        expect(e, key_up(second, scan));
    return e;
}

// The button flags of each action: left 2/4, right 8/16, middle 32/64; clicks and double clicks.
static const int32_t ACTION_FLAGS[10][4] = {
    {2}, {4}, {8}, {16}, {32}, {64}, {2, 4}, {8, 16}, {2, 4, 2, 4}, {8, 16, 8, 16},
};

// The mouse action: refused outside 0..9, else query, cursor at the corner plus the offsets, then the buttons there.
static Expected expect_mouse(const int32_t* a, const Desktop& desktop)
{
    Expected e = {-1, {}, 0};
    if (!within(a[0], 0, 9))
        return e;
    e.result = 0;
    const int32_t x = wrapped(desktop.rectFails ? 0 : desktop.left, a[1]);
    const int32_t y = wrapped(desktop.rectFails ? 0 : desktop.top, a[2]);
    expect(e, foreground());
    expect(e, rect(desktop.foreground));
    expect(e, cursor(x, y));
    for (int32_t flags : ACTION_FLAGS[a[0]])
        if (flags != 0)
            expect(e, button(flags, x, y));
    return e;
}

// The cursor placement: absolute in mode 1; else activate, query, corner plus offsets plus (3, 21).
static Expected expect_cursor(const int32_t* a, const Desktop& desktop, bool null_record)
{
    Expected e = {0, {}, 0};
    if (a[3] == 1) {
        expect(e, cursor(a[1], a[2]));
        return e;
    }
    if (null_record) {
        e.result = -1;
        return e;
    }
    const uint32_t window = static_cast<uint32_t>(a[0]);
    const int32_t left = desktop.rectFails ? 0 : desktop.left, top = desktop.rectFails ? 0 : desktop.top;
    expect(e, activate(window));
    expect(e, rect(window));
    expect(e, cursor(wrapped(wrapped(left, a[1]), 3), wrapped(wrapped(top, a[2]), 21)));
    return e;
}

// Calls an export with one tuple on a given desktop; on a difference from the expectation writes why and returns false.
static bool run(int which, const int32_t* a, const Desktop& desktop, bool null_record, char* why, size_t size)
{
    recorder = Recorder{};
    recorder.desktop = desktop;
    if (which == 0) {
        const Expected e = expect_key(a);
        return same_calls(e.calls, e.count, e.result, press_keys(a[0], a[1], a[2], a[3]), "kevent", why, size);
    }
    if (which == 1) {
        const Expected e = expect_mouse(a, desktop);
        return same_calls(e.calls, e.count, e.result, mouse_action(a[0], a[1], a[2]), "mevent", why, size);
    }
    uint8_t record[RECORD_SIZE], before[RECORD_SIZE];
    fill_record(record, static_cast<uint32_t>(a[0]));
    memcpy(before, record, sizeof record);
    const Expected e = expect_cursor(a, desktop, null_record);
    if (!same_calls(e.calls, e.count, e.result, place_cursor(null_record ? nullptr : record, a[1], a[2], a[3]),
                    "mspos", why, size))
        return false;
    if (memcmp(record, before, sizeof record) != 0) {
        snprintf(why, size, "mspos: the record was written");
        return false;
    }
    return true;
}

static const char* const EXPORT_NAMES[] = {"_kevent@16", "_mevent@16", "_mspos@16"};

// Reports one failing tuple; the first five of a test are shown.
static void report(uint64_t& failures, const char* why, const int32_t* a, const Desktop& desktop, bool null_record)
{
    if (failures++ < 5)
        ADD_FAILURE() << why << " for (" << a[0] << ", " << a[1] << ", " << a[2] << ", " << a[3] << ")"
                      << (null_record ? " with a null record" : "") << " on a desktop with foreground "
                      << desktop.foreground << ", corner (" << desktop.left << ", " << desktop.top << ")"
                      << (desktop.rectFails ? ", queries failing" : "");
}

class Sweep : public testing::TestWithParam<int> {};

TEST_P(Sweep, BoundaryCombinationsMakeExactlyTheExpectedCalls)
{
    const int which = GetParam();
    // An ordinary window, none at all, and a corner at the extremes, where both sums overflow.
    const Desktop desktops[] = {{0x10020, 100, 200, false}, {0, 0, 0, true}, {7, INT32_MAX, INT32_MIN, false}};
    uint64_t checked = 0, failures = 0;
    char why[256];
    int32_t a[4];
    for (uint32_t i = 0; i < BOUNDARY_COUNT; ++i)
        for (uint32_t j = 0; j < BOUNDARY_COUNT; ++j)
            for (uint32_t k = 0; k < BOUNDARY_COUNT; ++k)
                for (uint32_t l = 0; l < BOUNDARY_COUNT; ++l) {
                    a[0] = BOUNDARIES[i], a[1] = BOUNDARIES[j], a[2] = BOUNDARIES[k], a[3] = BOUNDARIES[l];
                    for (const Desktop& desktop : desktops)
                        for (bool null_record : {false, true}) {
                            if (null_record && which != 2)
                                continue;
                            checked++;
                            if (!run(which, a, desktop, null_record, why, sizeof why))
                                report(failures, why, a, desktop, null_record);
                        }
                }
    printf("figure: %s: %llu boundary inputs checked, %llu failed\n", EXPORT_NAMES[which],
           static_cast<unsigned long long>(checked), static_cast<unsigned long long>(failures));
}

TEST_P(Sweep, RandomTuplesMakeExactlyTheExpectedCalls)
{
    const int which = GetParam();
    std::mt19937 random(20261222u + static_cast<uint32_t>(which));
    const uint64_t count = random_count();
    uint64_t failures = 0;
    char why[256];
    int32_t a[4];
    for (uint64_t n = 0; n < count; ++n) {
        for (int32_t& value : a)
            value = static_cast<int32_t>(random());
        // Small values half the time, so the ranges are hit and not only crossed.
        for (int32_t& value : a)
            if (random() & 1)
                value = static_cast<int32_t>(random() % 260) - 2;
        const Desktop desktop = {static_cast<uint32_t>(random()), static_cast<int32_t>(random()),
                                 static_cast<int32_t>(random()), (random() & 7) == 0};
        const bool null_record = which == 2 && (random() & 15) == 0;
        if (!run(which, a, desktop, null_record, why, sizeof why))
            report(failures, why, a, desktop, null_record);
    }
    printf("figure: %s: %llu random inputs checked, %llu failed\n", EXPORT_NAMES[which], static_cast<unsigned long long>(count),
           static_cast<unsigned long long>(failures));
}

INSTANTIATE_TEST_SUITE_P(Exports, Sweep, testing::Values(0, 1, 2), [](const testing::TestParamInfo<int>& info) {
    return std::string(EXPORT_NAMES[info.param] + 1, info.param == 2 ? 5 : 6);
});
