// A host linked against the MinGW import library: it imports the decorated
// exports, and calls kevent, mevent and mspos by their C names with every
// constant of mimicor.h, checking what each does on the real desktop.
#define MIMICOR_LINKED
#include "include/mimicor.h"

#include <stdio.h>
#include <string.h>

#include <set>
#include <string>

#include "tests/cases/recorder.h"
#include "tests/wine/harness.h"

// The names this program imports from Mimicor.dll, in its own import table, sorted.
static std::string imported_names()
{
    std::set<std::string> names;
    for_each_import(GetModuleHandleA(nullptr), [&names](const char* dll, const char* name, uintptr_t*) {
        if (_stricmp(dll, "Mimicor.dll") == 0)
            names.insert(name != nullptr ? name : "(by ordinal)");
    });
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : " ") + name;
    return list;
}

struct KeyEvent {
    bool up;
    uint32_t code;
};

// Whether the key events the hook saw since the last clear are exactly these, in order.
static bool keys_seen(std::initializer_list<KeyEvent> expected)
{
    HookEvent seen[16];
    const uint32_t count = hooks_events(seen, 16);
    uint32_t i = 0;
    for (const KeyEvent& e : expected) {
        if (i >= count || !seen[i].key || ((seen[i].flags & LLKHF_UP) != 0) != e.up || !hook_key_is(seen[i].code, e.code))
            return false;
        i++;
    }
    return count == expected.size();
}

// The key events the hook saw since the last clear, as "down 16, down 66, up 16, up 66".
static std::string keys_text()
{
    HookEvent seen[16];
    const uint32_t count = hooks_events(seen, 16);
    std::string list;
    for (uint32_t i = 0; i < count; ++i)
        list += (i == 0 ? "" : ", ") + std::string(seen[i].flags & LLKHF_UP ? "up " : "down ") +
                std::to_string(seen[i].code);
    return list;
}

// Presses keys through the header's modes and compares the stream with the keys meant.
static void check_keys()
{
    hooks_clear();
    guard_batch(nullptr, "before MIMICOR_ONE_KEY");
    check(kevent('A', 0, 'B', MIMICOR_ONE_KEY) == MIMICOR_OK, "kevent one key: MIMICOR_OK");
    Sleep(20);
    check(keys_seen({{false, 'A'}, {true, 'A'}}), "MIMICOR_ONE_KEY pressed %s, expected A alone", keys_text().c_str());

    hooks_clear();
    guard_batch(nullptr, "before MIMICOR_TWO_KEYS");
    check(kevent(VK_SHIFT, 0, 'B', MIMICOR_TWO_KEYS) == MIMICOR_OK, "kevent two keys: MIMICOR_OK");
    Sleep(20);
    check(keys_seen({{false, VK_SHIFT}, {false, 'B'}, {true, VK_SHIFT}, {true, 'B'}}),
          "MIMICOR_TWO_KEYS pressed %s, expected Shift and B", keys_text().c_str());
    HookEvent seen[4];
    if (hooks_events(seen, 4) == 4) {
        const double hold = ticks_to_ms(seen[2].ticks - seen[1].ticks);
        check(hold >= MIMICOR_KEY_HOLD_MS, "keys held %.2f ms, less than MIMICOR_KEY_HOLD_MS", hold);
    }
}

// What each action constant must do: the low-level messages, in order.
struct ActionUse {
    const char* name;
    MimicorInt32 action;
    UINT messages[4];
};
static const ActionUse ACTIONS[] = {
    {"MIMICOR_LEFT_PRESS", MIMICOR_LEFT_PRESS, {WM_LBUTTONDOWN}},
    {"MIMICOR_LEFT_RELEASE", MIMICOR_LEFT_RELEASE, {WM_LBUTTONUP}},
    {"MIMICOR_RIGHT_PRESS", MIMICOR_RIGHT_PRESS, {WM_RBUTTONDOWN}},
    {"MIMICOR_RIGHT_RELEASE", MIMICOR_RIGHT_RELEASE, {WM_RBUTTONUP}},
    {"MIMICOR_MIDDLE_PRESS", MIMICOR_MIDDLE_PRESS, {WM_MBUTTONDOWN}},
    {"MIMICOR_MIDDLE_RELEASE", MIMICOR_MIDDLE_RELEASE, {WM_MBUTTONUP}},
    {"MIMICOR_LEFT_CLICK", MIMICOR_LEFT_CLICK, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
    {"MIMICOR_RIGHT_CLICK", MIMICOR_RIGHT_CLICK, {WM_RBUTTONDOWN, WM_RBUTTONUP}},
    {"MIMICOR_LEFT_DOUBLE_CLICK", MIMICOR_LEFT_DOUBLE_CLICK, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
    {"MIMICOR_RIGHT_DOUBLE_CLICK", MIMICOR_RIGHT_DOUBLE_CLICK, {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}},
};

// Performs every action constant over the front window, whose corner is (100, 200), and one refused action.
static void check_actions()
{
    const POINT away = parking_point(), at = hook_point({110, 220}), click = {110, 220};
    for (const ActionUse& use : ACTIONS) {
        move_cursor(away.x, away.y);
        hooks_clear();
        guard_batch(&click, (std::string("before ") + use.name).c_str());
        const MimicorInt32 result = mevent(use.action, 10, 20, 0);
        pump_for(30);
        HookEvent seen[8];
        const uint32_t count = hooks_events(seen, 8);
        uint32_t expected = 0;
        bool same = true;
        for (UINT message : use.messages) {
            if (message == 0)
                break;
            same = same && expected < count && seen[expected].message == message && seen[expected].point.x == at.x &&
                   seen[expected].point.y == at.y;
            expected++;
        }
        check(result == MIMICOR_OK, "%s: result %ld", use.name, static_cast<long>(result));
        check(same && count == expected, "%s: the hook saw %u button events, not the action's %u at (110, 220)", use.name,
              count, expected);
    }

    move_cursor(away.x, away.y);
    hooks_clear();
    guard_batch(&click, "before the refused actions");
    check(mevent(MIMICOR_LAST_ACTION + 1, 10, 20, 0) == MIMICOR_REFUSED, "mevent past MIMICOR_LAST_ACTION: MIMICOR_REFUSED");
    check(mevent(MIMICOR_FIRST_ACTION - 1, 10, 20, 0) == MIMICOR_REFUSED, "mevent before MIMICOR_FIRST_ACTION: MIMICOR_REFUSED");
    pump_for(30);
    HookEvent seen[4];
    POINT cursor;
    GetCursorPos(&cursor);
    check(hooks_events(seen, 4) == 0 && cursor.x == away.x && cursor.y == away.y,
          "a refused action moved the cursor or pressed a button");
}

// Places the cursor through the header's modes and record offset.
static void check_placement(HWND host, HWND other)
{
    guard_batch(nullptr, "before MIMICOR_ABSOLUTE");
    SetActiveWindow(other);
    const POINT away = parking_point();
    move_cursor(away.x, away.y);
    check(mspos(nullptr, 400, 300, MIMICOR_ABSOLUTE) == MIMICOR_OK, "mspos absolute with no record: MIMICOR_OK");
    POINT at;
    check(cursor_settles_at({400, 300}, &at), "MIMICOR_ABSOLUTE put the cursor at (%ld, %ld), expected (400, 300)", at.x,
          at.y);
    check(GetActiveWindow() == other, "MIMICOR_ABSOLUTE activated a window");

    // The host's own record: the handle at the header's offset, garbage elsewhere.
    uint8_t record[RECORD_SIZE], before[RECORD_SIZE];
    memset(record, RECORD_GARBAGE, sizeof record);
    // The handle's 4 bytes, as hosts keep it; the garbage after them stays, so that a DLL that read 8
    // bytes would take the high half from it.
    const uint32_t handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(host));
    memcpy(record + MIMICOR_RECORD_HANDLE_OFFSET, &handle, sizeof handle);
    memcpy(before, record, sizeof record);
    guard_batch(nullptr, "before MIMICOR_RELATIVE");
    check(mspos(record, 10, 20, MIMICOR_RELATIVE) == MIMICOR_OK, "mspos relative: MIMICOR_OK");
    const POINT want = {100 + 10 + MIMICOR_HOST_ORIGIN_X, 200 + 20 + MIMICOR_HOST_ORIGIN_Y};
    check(cursor_settles_at(want, &at), "MIMICOR_RELATIVE put the cursor at (%ld, %ld), expected (%ld, %ld)", at.x,
          at.y, want.x, want.y);
    check(GetActiveWindow() == host, "MIMICOR_RELATIVE did not activate the host window");
    check(memcmp(record, before, sizeof record) == 0, "mspos wrote the record");

    check(mspos(nullptr, 10, 20, MIMICOR_RELATIVE) == MIMICOR_REFUSED, "mspos relative with no record: MIMICOR_REFUSED");
}

int main()
{
    start_input();
    const std::string names = imported_names();
    check(names == "_kevent@16 _mevent@16 _mspos@16", "imports from Mimicor.dll: %s", names.c_str());

    // SS_NOTIFY: a static window is otherwise transparent to the mouse, and its clicks would land beneath it.
    HWND host = CreateWindowExA(0, "STATIC", "host", WS_POPUP | WS_VISIBLE | SS_NOTIFY, 100, 200, 400, 300, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 700, 600, 200, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(host);
    pump_for(100);
    RECT rect;
    GetWindowRect(host, &rect);
    check(GetForegroundWindow() == host && rect.left == 100 && rect.top == 200,
          "the host window is in front with its corner at (%ld, %ld)", rect.left, rect.top);

    check_keys();
    check_actions();
    check_placement(host, other);
    DestroyWindow(other);
    DestroyWindow(host);
    return finish();
}
