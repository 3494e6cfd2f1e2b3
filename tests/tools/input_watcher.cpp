// Watches the real input stream for a test in another language: input_watcher EVENTS STOP
// starts low-level keyboard and mouse hooks that hold nothing back, writes "ready" to EVENTS
// once they are on, then one line per injected key or button event as it comes ("key down
// 0x41", "button left up"; moves are left out), and exits 0 once STOP exists, 1 after 60 s.
#include <windows.h>

#include <stdio.h>

#include "desktop/desktop.h"
#include "desktop/hooks.h"

// The line for an event, empty for one the protocol leaves out.
static void event_line(const HookEvent& event, char* line, size_t size)
{
    line[0] = '\0';
    if (event.key) {
        if ((event.flags & LLKHF_INJECTED) != 0)
            snprintf(line, size, "key %s 0x%02X", (event.flags & LLKHF_UP) != 0 ? "up" : "down", event.code & 0xff);
        return;
    }
    if ((event.flags & LLMHF_INJECTED) == 0)
        return;
    const char* button = nullptr;
    const char* how = nullptr;
    switch (event.message) {
    case WM_LBUTTONDOWN: button = "left", how = "down"; break;
    case WM_LBUTTONUP: button = "left", how = "up"; break;
    case WM_RBUTTONDOWN: button = "right", how = "down"; break;
    case WM_RBUTTONUP: button = "right", how = "up"; break;
    case WM_MBUTTONDOWN: button = "middle", how = "down"; break;
    case WM_MBUTTONUP: button = "middle", how = "up"; break;
    default: return;
    }
    snprintf(line, size, "button %s %s", button, how);
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: input_watcher EVENTS_FILE STOP_FILE\n");
        return 2;
    }
    FILE* out = fopen(argv[1], "w");
    if (out == nullptr) {
        fprintf(stderr, "input_watcher: cannot write %s\n", argv[1]);
        return 2;
    }
    hooks_watch_only();
    if (!hooks_start()) {
        fprintf(stderr, "input_watcher: the low-level hooks could not be set\n");
        return 2;
    }
    fputs("ready\n", out);
    fflush(out);

    // The hooks keep every event since their start; the ones up to written are out already.
    static HookEvent events[4096];
    uint32_t written = 0;
    const ULONGLONG end = GetTickCount64() + 60000;
    int code = 1;
    for (;;) {
        const uint32_t count = hooks_events(events, 4096);
        for (; written < count; ++written) {
            char line[64];
            event_line(events[written], line, sizeof line);
            if (line[0] != '\0')
                fprintf(out, "%s\n", line);
        }
        fflush(out);
        if (GetFileAttributesA(argv[2]) != INVALID_FILE_ATTRIBUTES) {
            code = 0;
            break;
        }
        if (GetTickCount64() >= end)
            break;
        pump_for(20);
    }
    hooks_stop();
    fclose(out);
    return code;
}
