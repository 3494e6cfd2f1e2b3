// Proves that a condition of tests/conditions.txt took effect before its tests run: the
// Wine version, WOW64, the DPI that scales DPI-unaware programs, and the monitors.
//   condition_test wine=MAJOR arch=win32|win64 dpi=DPI monitors=MONITORS [COLUMN=VALUE...]
// takes the columns by name, as scripts/wine-desktop fields prints them, and ignores the others.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "desktop/system.h"
#include "tests/wine/harness.h"

typedef HANDLE(WINAPI* SetThreadDpiAwarenessContextFn)(HANDLE);

// The monitors as this thread sees them, each WIDTHxHEIGHT+LEFT+TOP, the primary first.
static std::string monitor_list()
{
    std::string list;
    for (const Monitor& m : monitors()) {
        const RECT& r = m.rect;
        char text[64];
        snprintf(text, sizeof text, "%ldx%ld%+ld%+ld", r.right - r.left, r.bottom - r.top, r.left, r.top);
        list += (list.empty() ? "" : ",") + std::string(text);
    }
    return list;
}

// The value of the argument COLUMN=VALUE, or nullptr when there is none.
static const char* column(int argc, char** argv, const char* name)
{
    const size_t length = strlen(name);
    for (int i = 1; i < argc; ++i)
        if (strncmp(argv[i], name, length) == 0 && argv[i][length] == '=')
            return argv[i] + length + 1;
    return nullptr;
}

int main(int argc, char** argv)
{
    const char* wine_column = column(argc, argv, "wine");
    const char* arch = column(argc, argv, "arch");
    const char* dpi_column = column(argc, argv, "dpi");
    const char* expected_monitors = column(argc, argv, "monitors");
    if (wine_column == nullptr || arch == nullptr || dpi_column == nullptr || expected_monitors == nullptr ||
        (strcmp(arch, "win32") != 0 && strcmp(arch, "win64") != 0) || strchr(expected_monitors, 'x') == nullptr) {
        printf("usage: condition_test wine=MAJOR arch=win32|win64 dpi=DPI monitors=MONITORS [COLUMN=VALUE...]\n");
        return 2;
    }
    const int wine_major = atoi(wine_column);
    const bool wow64_expected = strcmp(arch, "win64") == 0;
    const int dpi = atoi(dpi_column);

    const auto wine_version = system_functions().wine_get_version;
    const char* version = wine_version != nullptr ? wine_version() : "none";
    printf("Wine %s\n", version);
    check(atoi(version) == wine_major, "Wine major version %d, expected %d", atoi(version), wine_major);

    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    printf("IsWow64Process: %s\n", wow64 ? "TRUE" : "FALSE");
    check((wow64 != FALSE) == wow64_expected, "IsWow64Process %s, expected %s for arch %s", wow64 ? "TRUE" : "FALSE",
          wow64_expected ? "TRUE" : "FALSE", arch);

    // As a DPI-unaware program, which this one is, the screen is scaled down by the DPI.
    const int physical_width = atoi(expected_monitors), physical_height = atoi(strchr(expected_monitors, 'x') + 1);
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    printf("the primary monitor as a DPI-unaware program sees it: %dx%d\n", width, height);
    check(width == MulDiv(physical_width, 96, dpi) && height == MulDiv(physical_height, 96, dpi),
          "a DPI-unaware program sees %dx%d, expected %dx%d at %d dpi", width, height,
          MulDiv(physical_width, 96, dpi), MulDiv(physical_height, 96, dpi), dpi);

    // Per-monitor aware, the DPI and the monitors as they are.
    SetThreadDpiAwarenessContextFn set_awareness = reinterpret_cast<SetThreadDpiAwarenessContextFn>(
        export_address(GetModuleHandleA("user32.dll"), "SetThreadDpiAwarenessContext"));
    if (set_awareness == nullptr || set_awareness(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4))) == nullptr)
        SetProcessDPIAware();
    HDC screen = GetDC(nullptr);
    const int system_dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    printf("DPI %d\n", system_dpi);
    check(system_dpi == dpi, "DPI %d, expected %d", system_dpi, dpi);
    const std::string seen = monitor_list();
    printf("monitors %s\n", seen.c_str());
    check(seen == expected_monitors, "monitors %s, expected %s", seen.c_str(), expected_monitors);
    return finish();
}
