// The whole 32-bit argument space: every combination of boundary values, then
// seeded random tuples, each checked against the invariants every call must keep.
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

static int32_t wrap(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Why a key press broke an invariant, or nullptr.
static const char* key_violation(const int32_t* a, int32_t result)
{
    if (result != 0)
        return "result not 0";
    const Call* calls = recorder.calls;
    const uint32_t n = recorder.count;
    const bool two = a[3] == 1;
    if (n != (two ? 5u : 3u))
        return "wrong number of platform calls";
    const uint32_t sleep_at = two ? 2 : 1;
    for (uint32_t i = 0; i < n; ++i) {
        if (i == sleep_at) {
            if (!(calls[i] == Call{Op::Sleep, 50, 0, 0}))
                return "not one 50 ms wait between the downs and the ups";
            continue;
        }
        const Call& c = calls[i];
        if (c.op != Op::Key)
            return "a call other than a key event";
        if (!(c.a == 0 || c.a == 1 || (c.a >= 3 && c.a <= 123)))
            return "key code outside 0, 1, 3..123";
        if (c.b != 0 && c.b != 1)
            return "scan code outside 0..1";
        if (c.b != calls[0].b)
            return "scan code differs within the call";
        if (c.c != (i < sleep_at ? 0 : 2))
            return "down after the wait or up before it";
    }
    // Every down has its up, in the order of the downs.
    for (uint32_t i = 0; i < sleep_at; ++i)
        if (calls[i].a != calls[sleep_at + 1 + i].a)
            return "ups do not match the downs in order";
    const int32_t first = a[0] >= 3 && a[0] <= 123 ? a[0] : 1;
    if (calls[0].a != first)
        return "wrong first key";
    return nullptr;
}

// Why a mouse action broke an invariant, or nullptr.
static const char* mouse_violation(const int32_t* a, int32_t result)
{
    const uint32_t n = recorder.count;
    if (a[0] < 0 || a[0] > 9)
        return result == -1 && n == 0 ? nullptr : "a refused action made platform calls or did not return -1";
    if (result != 0)
        return "result not 0";
    const uint32_t buttons = a[0] <= 5 ? 1 : a[0] <= 7 ? 2 : 4;
    if (n != 3 + buttons)
        return "wrong number of platform calls";
    const Call* calls = recorder.calls;
    if (calls[0].op != Op::Foreground || calls[1].op != Op::Rect || calls[2].op != Op::Cursor)
        return "not foreground, rectangle, cursor first";
    const bool known = !recorder.desktop.rectFails;
    const int32_t x = wrap(known ? recorder.desktop.left : 0, a[1]);
    const int32_t y = wrap(known ? recorder.desktop.top : 0, a[2]);
    if (calls[2].a != x || calls[2].b != y)
        return "cursor not at the window corner plus the offsets";
    for (uint32_t i = 3; i < n; ++i) {
        const Call& c = calls[i];
        if (c.op != Op::Mouse || c.b != x || c.c != y)
            return "button event not at the cursor's point";
        if (c.a != 2 && c.a != 4 && c.a != 8 && c.a != 16 && c.a != 32 && c.a != 64)
            return "not exactly one button flag";
    }
    return nullptr;
}

// Why a cursor placement broke an invariant, or nullptr.
static const char* cursor_violation(const int32_t* a, bool null_record, int32_t result)
{
    const bool absolute = a[3] == 1;
    const uint32_t n = recorder.count;
    uint32_t moves = 0, activations = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const Op op = recorder.calls[i].op;
        if (op == Op::Key || op == Op::Mouse)
            return "a key or button event";
        moves += op == Op::Cursor;
        activations += op == Op::Activate;
    }
    if (moves > 1)
        return "more than one cursor move";
    if (activations != 0 && absolute)
        return "a window activated in absolute mode";
    if (null_record && !absolute)
        return result == -1 && n == 0 ? nullptr : "a null record in relative mode was not refused";
    if (result != 0 || moves != 1)
        return "result not 0, or the cursor not moved";
    return nullptr;
}

// Calls an export with one tuple on a given desktop and returns why it failed, or nullptr.
static const char* run(int which, const int32_t* a, const Desktop& desktop, bool null_record)
{
    recorder = Recorder{};
    recorder.desktop = desktop;
    if (which == 0)
        return key_violation(a, press_keys(a[0], a[1], a[2], a[3]));
    if (which == 1)
        return mouse_violation(a, mouse_action(a[0], a[1], a[2]));
    uint8_t record[RECORD_SIZE];
    memset(record, 0xA5, sizeof record);
    memcpy(record + RECORD_HANDLE_AT, &a[0], 4);
    return cursor_violation(a, null_record, place_cursor(null_record ? nullptr : record, a[1], a[2], a[3]));
}

static const char* const EXPORT_NAMES[] = {"_kevent@16", "_mevent@16", "_mspos@16"};

class Sweep : public testing::TestWithParam<int> {};

TEST_P(Sweep, BoundaryCombinationsKeepTheInvariants)
{
    const int which = GetParam();
    const Desktop desktops[] = {{0x10020, 100, 200, false}, {0, 0, 0, true}, {7, INT32_MAX, INT32_MIN, false}};
    uint64_t checked = 0, failures = 0;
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
                            const char* why = run(which, a, desktop, null_record);
                            checked++;
                            if (why != nullptr && failures++ < 5)
                                ADD_FAILURE() << why << " for (" << a[0] << ", " << a[1] << ", " << a[2] << ", "
                                              << a[3] << ")" << (null_record ? " with a null record" : "");
                        }
                }
    printf("figure: %s: %llu boundary inputs checked, %llu failed\n", EXPORT_NAMES[which],
           static_cast<unsigned long long>(checked), static_cast<unsigned long long>(failures));
}

TEST_P(Sweep, RandomTuplesKeepTheInvariants)
{
    const int which = GetParam();
    std::mt19937 random(20261222u + static_cast<uint32_t>(which));
    const uint64_t count = random_count();
    uint64_t failures = 0;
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
        const char* why = run(which, a, desktop, null_record);
        if (why != nullptr && failures++ < 5)
            ADD_FAILURE() << why << " for (" << a[0] << ", " << a[1] << ", " << a[2] << ", " << a[3] << ")";
    }
    printf("figure: %s: %llu random inputs checked, %llu failed\n", EXPORT_NAMES[which], static_cast<unsigned long long>(count),
           static_cast<unsigned long long>(failures));
}

INSTANTIATE_TEST_SUITE_P(Exports, Sweep, testing::Values(0, 1, 2), [](const testing::TestParamInfo<int>& info) {
    return std::string(EXPORT_NAMES[info.param] + 1, info.param == 2 ? 5 : 6);
});
