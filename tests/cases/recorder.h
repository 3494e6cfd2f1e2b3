// What a scripted desktop answers, the platform calls it records, and the
// check of one case against them. Shared by the native unit tests and the
// Windows tests, which record the real DLL's imports.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "include/mimicor.h"

// One platform call as the input code made it.
enum class Op : uint8_t { End, Key, Mouse, Cursor, Foreground, Rect, Activate, Sleep };
struct Call {
    Op op;
    int32_t a;  // key code, button flags, x, or window handle, or milliseconds
    int32_t b;  // scan code, dx, or y; for a window handle, the bits of its upper 32 that are
                // not the sign of its lower 32: 0 for a handle widened as Windows widens one
    int32_t c;  // key flags, or dy
    bool operator==(const Call&) const = default;
};

// What the scripted platform answers.
struct Desktop {
    uint32_t foreground;  // foreground window, 0 for none
    int32_t left;         // outer corner that every rectangle query reports
    int32_t top;
    bool rectFails;       // rectangle queries fail and fill nothing
};

// Records one call and keeps at most 32.
struct Recorder {
    Desktop desktop;
    Call calls[32];
    uint32_t count;
};
inline thread_local Recorder recorder;

// Adds a call to the log.
inline void record(Call call)
{
    if (recorder.count < 32)
        recorder.calls[recorder.count] = call;
    recorder.count++;
}

// Answers a foreground window query.
inline uint32_t answer_foreground()
{
    record({Op::Foreground, 0, 0, 0});
    return recorder.desktop.foreground;
}

// Answers a rectangle query into four 32-bit fields; returns false, writing nothing, when
// scripted to fail. beyond: the handle's upper bits that are not its sign (Call::b).
inline bool answer_rect(uint32_t window, int32_t beyond, int32_t* rect)
{
    record({Op::Rect, static_cast<int32_t>(window), beyond, 0});
    if (recorder.desktop.rectFails)
        return false;
    rect[0] = recorder.desktop.left;
    rect[1] = recorder.desktop.top;
    rect[2] = static_cast<int32_t>(static_cast<uint32_t>(recorder.desktop.left) + 640u);
    rect[3] = static_cast<int32_t>(static_cast<uint32_t>(recorder.desktop.top) + 480u);
    return true;
}

// Builders for the expected calls.
constexpr Call key_down(int32_t key, int32_t scan) { return {Op::Key, key, scan, 0}; }
constexpr Call key_up(int32_t key, int32_t scan) { return {Op::Key, key, scan, 2}; }
constexpr Call hold() { return {Op::Sleep, 50, 0, 0}; }
constexpr Call button(int32_t flags, int32_t x, int32_t y) { return {Op::Mouse, flags, x, y}; }
constexpr Call cursor(int32_t x, int32_t y) { return {Op::Cursor, x, y, 0}; }
constexpr Call foreground() { return {Op::Foreground, 0, 0, 0}; }
constexpr Call rect(uint32_t window) { return {Op::Rect, static_cast<int32_t>(window), 0, 0}; }
constexpr Call activate(uint32_t window) { return {Op::Activate, static_cast<int32_t>(window), 0, 0}; }

// Which export a case calls. MsposNull passes a null record.
enum class Export : uint8_t { Kevent, Mevent, Mspos, MsposNull };

// One call of an export, what the desktop answers, and what must come of it.
struct Case {
    const char* name;
    Export fn;
    int32_t args[4];  // for Mspos, args[0] is the window handle stored in the record
    Desktop desktop;
    int32_t result;
    Call calls[12];   // ends at the first Op::End
};

// Writes one call as text.
inline void describe(const Call& call, char* text, size_t size)
{
    static const char* const names[] = {"(none)", "key", "mouse", "cursor", "foreground", "rect", "activate", "sleep"};
    snprintf(text, size, "%s(%ld, %ld, %ld)", names[static_cast<int>(call.op)], static_cast<long>(call.a),
             static_cast<long>(call.b), static_cast<long>(call.c));
}

// The host's window record as the tests build it: every byte but the handle is garbage,
// so a read or a write elsewhere shows.
const uint32_t RECORD_SIZE = 64;
const uint8_t RECORD_GARBAGE = 0xA5;

// Fills a record with garbage around the handle.
inline void fill_record(uint8_t* record, uint32_t handle)
{
    memset(record, RECORD_GARBAGE, RECORD_SIZE);
    memcpy(record + MIMICOR_RECORD_HANDLE_OFFSET, &handle, sizeof handle);
}

// Compares the recorder's calls and a call's result with what was expected. On a mismatch
// writes why (prefixed with what) and returns false.
inline bool same_calls(const Call* expected, uint32_t expectedCount, int32_t expectedResult, int32_t result,
                       const char* what, char* why, size_t size)
{
    if (result != expectedResult) {
        snprintf(why, size, "%s: result %ld, expected %ld", what, static_cast<long>(result),
                 static_cast<long>(expectedResult));
        return false;
    }
    for (uint32_t i = 0; i < expectedCount || i < recorder.count; ++i) {
        const Call want = i < expectedCount ? expected[i] : Call{};
        const Call got = i < recorder.count && i < 32 ? recorder.calls[i] : Call{};
        if (!(want == got)) {
            char w[64], g[64];
            describe(want, w, sizeof w);
            describe(got, g, sizeof g);
            snprintf(why, size, "%s: platform call %lu is %s, expected %s", what, static_cast<unsigned long>(i + 1), g, w);
            return false;
        }
    }
    return true;
}

// The bytes check_case lays a record in, at a shift of up to 8.
const uint32_t RECORD_BUFFER_SIZE = RECORD_SIZE + 8;

// Runs a case twice through invoke(fn, record, args), with the record at byte shift of buffer
// (RECORD_BUFFER_SIZE bytes, 8-aligned), and compares result, calls and the record's bytes each
// time. On a mismatch writes why and returns false.
template <typename Invoke>
bool check_case_in(uint8_t* buffer, const Case& c, uint32_t shift, Invoke invoke, char* why, size_t size)
{
    memset(buffer, RECORD_GARBAGE, RECORD_BUFFER_SIZE);
    uint8_t* record = buffer + shift;
    fill_record(record, static_cast<uint32_t>(c.args[0]));
    uint8_t before[RECORD_BUFFER_SIZE];
    memcpy(before, buffer, sizeof before);

    uint32_t expected = 0;
    while (expected < 12 && c.calls[expected].op != Op::End)
        expected++;
    for (int round = 1; round <= 2; ++round) {
        recorder = Recorder{};
        recorder.desktop = c.desktop;
        const int32_t result = invoke(c.fn, c.fn == Export::MsposNull ? nullptr : record, c.args);
        char what[96];
        snprintf(what, sizeof what, "%s (call %d)", c.name, round);
        if (!same_calls(c.calls, expected, c.result, result, what, why, size))
            return false;
        for (uint32_t i = 0; i < sizeof before; ++i)
            if (buffer[i] != before[i]) {
                snprintf(why, size, "%s: the record's byte %ld was written", what,
                         static_cast<long>(i) - static_cast<long>(shift));
                return false;
            }
    }
    return true;
}

// check_case_in with the record on the stack.
template <typename Invoke>
bool check_case(const Case& c, uint32_t shift, Invoke invoke, char* why, size_t size)
{
    alignas(8) uint8_t buffer[RECORD_BUFFER_SIZE];
    return check_case_in(buffer, c, shift, invoke, why, size);
}
