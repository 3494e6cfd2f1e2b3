// A live demonstration: opens Notepad, clicks into it with mevent, types a
// sentence with kevent, moves the cursor with mspos, reads Notepad's text back
// and saves a screenshot. Usage: demo SCREENSHOT.png
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "desktop/desktop.h"
#include "demo/screenshot.h"
#include "include/mimicor.h"

static const char SENTENCE[] = "Hello World! Mimicor typed this at 50 ms a key (Shift for capitals).";

static MimicorKeventFn kevent_fn;
static MimicorMeventFn mevent_fn;
static MimicorMsposFn mspos_fn;

// Finds the key for a character on a US layout, and whether Shift goes with it; false if none fits 3..123.
static bool key_for(char c, int32_t* key, bool* shift)
{
    static const char shifted_digits[] = ")!@#$%^&*(";
    *shift = false;
    if (c >= 'a' && c <= 'z')
        *key = c - 'a' + 'A';
    else if (c >= 'A' && c <= 'Z')
        *key = c, *shift = true;
    else if (c >= '0' && c <= '9')
        *key = c;
    else if (c != '\0' && strchr(shifted_digits, c) != nullptr)
        *key = '0' + static_cast<int32_t>(strchr(shifted_digits, c) - shifted_digits), *shift = true;
    else if (c == ' ')
        *key = VK_SPACE;
    else if (c == '.')
        *key = VK_DECIMAL;  // the keypad's; the main keyboard's period lies above 123
    else if (c == '-')
        *key = VK_SUBTRACT;
    else
        return false;
    return true;
}

// Types text; capitals and shifted signs are Shift and the key together. Stops once the hooks
// held a press back: another window has the front.
static void type_text(const char* text)
{
    for (; *text != '\0' && held_back_reason().empty(); ++text) {
        int32_t key;
        bool shift;
        if (!key_for(*text, &key, &shift))
            continue;
        if (shift)
            kevent_fn(VK_SHIFT, 0, key, MIMICOR_TWO_KEYS);
        else
            kevent_fn(key, 0, 0, MIMICOR_ONE_KEY);
    }
}

// How long Notepad may take to show what was typed: on a busy machine its queue lags behind the keys.
static const DWORD READ_BACK_BOUND_MS = 15000;

// Reads Notepad's text until it is the sentence or a bound runs out; returns the milliseconds waited.
static DWORD read_back(HWND edit, char* text, int32_t size, DWORD bound)
{
    const DWORD start = GetTickCount();
    for (;;) {
        SendMessageA(edit, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(text));
        const DWORD waited = GetTickCount() - start;
        if (strcmp(text, SENTENCE) == 0 || waited >= bound)
            return waited;
        pump_for(50);
    }
}

// Waits, within a bound, for a window to be the foreground window; false if it is not.
static bool wait_for_front(HWND window)
{
    for (int i = 0; i < 100 && GetForegroundWindow() != window; ++i)
        pump_for(50);
    return GetForegroundWindow() == window;
}

// Waits for a top-level window of a class, of the given process, to appear: another
// program's Notepad, or one a person has open, is not the one the demo started.
static HWND wait_for_window(const char* window_class, DWORD process)
{
    for (int i = 0; i < 100; ++i) {
        HWND window = nullptr;
        while ((window = FindWindowExA(nullptr, window, window_class, nullptr)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == process)
                return window;
        }
        Sleep(100);
    }
    return nullptr;
}

int main(int argc, char** argv)
{
    const char* screenshot = argc > 1 ? argv[1] : "demo.png";
    HMODULE dll = LoadLibraryA("Mimicor.dll");
    if (dll != nullptr) {
        kevent_fn = reinterpret_cast<MimicorKeventFn>(reinterpret_cast<void*>(GetProcAddress(dll, MIMICOR_KEVENT_NAME)));
        mevent_fn = reinterpret_cast<MimicorMeventFn>(reinterpret_cast<void*>(GetProcAddress(dll, MIMICOR_MEVENT_NAME)));
        mspos_fn = reinterpret_cast<MimicorMsposFn>(reinterpret_cast<void*>(GetProcAddress(dll, MIMICOR_MSPOS_NAME)));
    }
    if (kevent_fn == nullptr || mevent_fn == nullptr || mspos_fn == nullptr) {
        printf("demo: Mimicor.dll or one of its exports is missing\n");
        return 1;
    }

    // This program's own window, for placing the cursor relative to it.
    HWND own = CreateWindowExA(0, "STATIC", "Mimicor demo host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 840, 80, 300, 160,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION notepad = {};
    char command[] = "notepad.exe";
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &notepad)) {
        printf("demo: could not start Notepad, error %lu\n", GetLastError());
        return 1;
    }
    WaitForInputIdle(notepad.hProcess, 10000);
    HWND window = wait_for_window("Notepad", notepad.dwProcessId);
    HWND edit = window != nullptr ? FindWindowExA(window, nullptr, "Edit", nullptr) : nullptr;
    if (edit == nullptr) {
        printf("demo: Notepad's window did not appear\n");
        TerminateProcess(notepad.hProcess, 1);
        return 1;
    }
    MoveWindow(window, 60, 60, 760, 420, TRUE);
    pump_for(300);
    // Notepad is the one other window the demo types and clicks into: the hooks hold back any
    // press of its that would land elsewhere.
    if (!hooks_start()) {
        printf("demo: the low-level hooks could not be set\n");
        TerminateProcess(notepad.hProcess, 1);
        return 1;
    }
    hooks_admit_window(window);

    // The cursor: relative to this program's window (activating it), then absolutely over Notepad.
    unsigned char record[64] = {};
    memcpy(record + MIMICOR_RECORD_HANDLE_OFFSET, &own, sizeof own);
    mspos_fn(record, 40, 30, MIMICOR_RELATIVE);
    POINT relative;
    GetCursorPos(&relative);
    pump_for(100);
    mspos_fn(record, 400, 300, MIMICOR_ABSOLUTE);
    POINT absolute;
    GetCursorPos(&absolute);
    pump_for(100);

    SetForegroundWindow(window);
    if (!wait_for_front(window))
        printf("demo: Notepad did not come to the front; the click brings it there\n");
    pump_for(100);

    // Click into Notepad's text: the offsets are from its outer top-left corner.
    mevent_fn(MIMICOR_LEFT_CLICK, 200, 150, 0);
    pump_for(100);
    type_text(SENTENCE);
    // Named at once, while the window it names is still there; Notepad's text is then not waited for.
    pump_for(100);
    std::string held = held_back_reason();

    char text[256] = "";
    const DWORD waited = read_back(edit, text, sizeof text, held.empty() ? READ_BACK_BOUND_MS : 0);
    pump_for(300);
    if (held.empty())
        held = held_back_reason();
    hooks_stop();

    const RECT area = {40, 40, 1160, 500};
    const bool saved = save_screenshot(area, screenshot);
    TerminateProcess(notepad.hProcess, 0);
    // Gone, with its window, before the next program looks for a Notepad.
    WaitForSingleObject(notepad.hProcess, 5000);
    CloseHandle(notepad.hProcess);
    CloseHandle(notepad.hThread);
    DestroyWindow(own);

    const bool same = strcmp(text, SENTENCE) == 0;
    printf("typed:      %s\n", SENTENCE);
    printf("read back:  %s\n", text);
    if (!same)
        printf("            (what had arrived after %lu ms%s)\n", static_cast<unsigned long>(waited),
               held.empty() ? ", the bound" : "");
    printf("cursor:     (%ld, %ld) relative to the demo window, then (%ld, %ld) absolute\n", relative.x, relative.y,
           absolute.x, absolute.y);
    printf("screenshot: %s %s\n", screenshot, saved ? "saved" : "could not be saved");
    if (!held.empty())
        printf("hooks:      %s\n", held.c_str());
    printf("%s\n", same ? "Notepad received exactly what was typed." : "Notepad's text differs from what was typed.");
    return same && saved && held.empty() ? 0 : 1;
}
