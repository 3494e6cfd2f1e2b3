// What a scripted desktop answers, the platform calls it records, and the
// check of one case against them. Shared by the native unit tests and the
// Windows tests, which record the real DLL's imports.
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <string.h>

// One platform call as the input code made it.
enum class Op : uint8_t { End, Key, Mouse, Cursor, Foreground, Rect, Activate, Sleep };
struct Call {
    Op op;
    int32_t a;  // key code, button flags, x, or window handle, or milliseconds
    int32_t b;  // scan code, dx, or y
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
    uint32_t strayArguments;  // calls whose fixed arguments (extra information, data) were not 0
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

// Answers a rectangle query into four 32-bit fields; returns false, writing nothing, when scripted to fail.
inline bool answer_rect(uint32_t window, int32_t* rect)
{
    record({Op::Rect, static_cast<int32_t>(window), 0, 0});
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

// Byte offset of the window handle in the host's record, and the record's size as these tests build it.
const uint32_t RECORD_HANDLE_AT = 52;
const uint32_t RECORD_SIZE = 64;

// Runs a case twice through invoke(fn, record, args), with the record at byte shift of an
// aligned buffer, and compares result and calls each time. On a mismatch writes why and returns false.
template <typename Invoke>
bool check_case(const Case& c, uint32_t shift, Invoke invoke, char* why, size_t size)
{
    // Every byte of the record but the handle is garbage, so a read elsewhere shows.
    alignas(8) uint8_t buffer[RECORD_SIZE + 8];
    memset(buffer, 0xA5, sizeof buffer);
    uint8_t* record = buffer + shift;
    memcpy(record + RECORD_HANDLE_AT, &c.args[0], 4);

    uint32_t expected = 0;
    while (expected < 12 && c.calls[expected].op != Op::End)
        expected++;
    for (int round = 1; round <= 2; ++round) {
        recorder = Recorder{};
        recorder.desktop = c.desktop;
        const int32_t result = invoke(c.fn, c.fn == Export::MsposNull ? nullptr : record, c.args);
        if (result != c.result) {
            snprintf(why, size, "%s (call %d): result %ld, expected %ld", c.name, round, static_cast<long>(result),
                     static_cast<long>(c.result));
            return false;
        }
        for (uint32_t i = 0; i < expected || i < recorder.count; ++i) {
            const Call want = i < expected ? c.calls[i] : Call{};
            const Call got = i < recorder.count && i < 32 ? recorder.calls[i] : Call{};
            if (!(want == got)) {
                char w[64], g[64];
                describe(want, w, sizeof w);
                describe(got, g, sizeof g);
                snprintf(why, size, "%s (call %d): platform call %lu is %s, expected %s", c.name, round,
                         static_cast<unsigned long>(i + 1), g, w);
                return false;
            }
        }
        if (recorder.strayArguments != 0) {
            snprintf(why, size, "%s (call %d): %lu calls with extra information or data not 0", c.name, round,
                     static_cast<unsigned long>(recorder.strayArguments));
            return false;
        }
    }
    return true;
}
