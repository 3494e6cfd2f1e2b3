// The live windows and the button messages they received.
#include "checks/live_window.h"

static ButtonMessage received[16];
static uint32_t received_count = 0;

// Keeps the main window's button messages.
static LRESULT CALLBACK main_procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK && received_count < 16)
        received[received_count++] = {message, {static_cast<int16_t>(LOWORD(l)), static_cast<int16_t>(HIWORD(l))}};
    return DefWindowProcW(window, message, w, l);
}

// Registers the main window's class once.
static const wchar_t* main_class()
{
    static const wchar_t* const NAME = L"MimicorCheck";
    WNDCLASSW window_class = {};
    window_class.style = CS_DBLCLKS;
    window_class.lpfnWndProc = main_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = NAME;
    RegisterClassW(&window_class);
    return NAME;
}

bool open_live_window(LiveWindow& window)
{
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int32_t left = work.left + 60, top = work.top + 60;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    window.main = CreateWindowExW(WS_EX_TOPMOST, main_class(), L"mimicor-check: live checks, hands off",
                                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, left, top, 520, 260, nullptr, nullptr,
                                  instance, nullptr);
    window.edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 12, 12, 320, 26,
                                  window.main, nullptr, instance, nullptr);
    window.decoy = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"mimicor-check", WS_OVERLAPPED | WS_CAPTION, left,
                                   top + 300, 240, 100, nullptr, nullptr, instance, nullptr);
    if (window.main == nullptr || window.edit == nullptr || window.decoy == nullptr)
        return false;
    ShowWindow(window.main, SW_SHOWNOACTIVATE);
    ShowWindow(window.decoy, SW_SHOWNOACTIVATE);
    return true;
}

void close_live_window(LiveWindow& window)
{
    DestroyWindow(window.decoy);
    DestroyWindow(window.main);
}

uint32_t button_messages(ButtonMessage* messages, uint32_t max)
{
    const uint32_t n = received_count < max ? received_count : max;
    for (uint32_t i = 0; i < n; ++i)
        messages[i] = received[i];
    return n;
}

void clear_button_messages()
{
    received_count = 0;
}

POINT screen_point(HWND window, int32_t x, int32_t y)
{
    POINT point = {x, y};
    ClientToScreen(window, &point);
    return point;
}
