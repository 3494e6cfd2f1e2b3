// Cursor placement on the real desktop: the cursor cases of the shared table
// whose points lie on a monitor, played with a real host window whose outer
// corner is where the case's desktop puts it (on a monitor left of the primary
// too, where the desktop has one), and a second window that is active before each call.
#include <stdio.h>

#include <iterator>

#include "tests/cases/cursor.h"
#include "tests/wine/harness.h"

// A real window of this thread at a given outer corner.
static HWND make_window(const char* title, int32_t left, int32_t top)
{
    return CreateWindowExA(0, "STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, left, top, 300, 200, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

int main()
{
    Mimicor mimicor = load_mimicor();
    start_input();
    HWND host = make_window("host", HOST_AT.left, HOST_AT.top);
    HWND other = make_window("other", 600, 500);
    HWND gone = make_window("gone", 50, 50);
    DestroyWindow(gone);  // its handle no longer names a window
    SetForegroundWindow(other);
    pump_for(100);
    RECT rect;
    GetWindowRect(host, &rect);
    check(host != nullptr && rect.left == HOST_AT.left && rect.top == HOST_AT.top,
          "the host window's corner is at (%ld, %ld)", rect.left, rect.top);

    hooks_clear();
    uint32_t played = 0, elsewhere = 0;
    char before[96];
    for (const Case& c : CURSOR_CASES) {
        // A case whose window is gone has no corner: a destroyed window stands in for it.
        if (!on_screen(c, !c.desktop.rectFails))
            continue;
        snprintf(before, sizeof before, "before the cursor case \"%s\"", c.name);
        guard_batch(nullptr, before);
        played++;
        elsewhere += points_off_primary(c);
        uint8_t record[RECORD_SIZE], before[RECORD_SIZE];
        make_record(record, c.desktop.rectFails ? gone : host);
        memcpy(before, record, sizeof record);
        SetWindowPos(host, nullptr, c.desktop.left, c.desktop.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetActiveWindow(other);
        const POINT away = parking_point();
        GetWindowRect(host, &rect);
        check(move_cursor(away.x, away.y) && GetActiveWindow() == other &&
                  (c.desktop.rectFails || (rect.left == c.desktop.left && rect.top == c.desktop.top)),
              "%s: could not set the scene", c.name);
        hooks_clear();

        const int32_t result = mimicor.mspos(c.fn == Export::MsposNull ? nullptr : record, c.args[1], c.args[2], c.args[3]);

        POINT expected = away;
        bool activates = false;
        for (const Call& call : c.calls) {
            if (call.op == Op::Cursor)
                expected = {call.a, call.b};
            activates = activates || call.op == Op::Activate;
        }
        POINT cursor;
        cursor_settles_at(expected, &cursor);
        HWND active_expected = activates && !c.desktop.rectFails ? host : other;
        check(result == c.result, "%s: result %ld", c.name, static_cast<long>(result));
        check(cursor.x == expected.x && cursor.y == expected.y, "%s: cursor at (%ld, %ld), expected (%ld, %ld)", c.name,
              cursor.x, cursor.y, expected.x, expected.y);
        check(GetActiveWindow() == active_expected, "%s: the %s window should be active", c.name,
              active_expected == host ? "host" : "other");
        check(memcmp(record, before, sizeof record) == 0, "%s: the record was written", c.name);
        HookEvent seen[4];
        check(hooks_events(seen, 4) == 0, "%s: a key or button event was emitted", c.name);
    }
    printf("%u of the %u cursor cases played on the real desktop, %u of them left of or above the primary monitor\n",
           played, static_cast<unsigned>(std::size(CURSOR_CASES)), elsewhere);
    check(GetSystemMetrics(SM_XVIRTUALSCREEN) >= 0 || elsewhere > 0,
          "the desktop has a monitor left of the primary, but no case was played there");
    return finish();
}
