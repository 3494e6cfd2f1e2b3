// Loading and unloading the DLL ten thousand times costs the process nothing:
// its committed private memory and its next handle value stay where they were.
// A leak grows with every cycle; the loader itself may commit more heap once while
// it warms up (Wine 10 does, 64 KiB within the first two thousand cycles), so the
// cycles are measured after a warm-up.
#include <stdio.h>

#include "tests/wine/harness.h"

// Committed private memory of this process, summed over its regions.
static uint64_t private_bytes()
{
    uint64_t total = 0;
    MEMORY_BASIC_INFORMATION region;
    for (uint8_t* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<uint8_t*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += region.RegionSize;
        if (reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize < reinterpret_cast<uintptr_t>(at))
            break;
    }
    return total;
}

// The value the next new handle gets; it climbs when handles leak.
static uintptr_t next_handle()
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(event);
    return reinterpret_cast<uintptr_t>(event);
}

// Loads, calls nothing, and unloads, count times.
static bool cycle(int count)
{
    for (int i = 0; i < count; ++i) {
        HMODULE module = LoadLibraryA("Mimicor.dll");
        if (module == nullptr || !FreeLibrary(module))
            return false;
    }
    return true;
}

// The meters see a leak: 64 KiB committed and one handle kept open move them by exactly that.
static void check_meters_see_a_leak()
{
    const uint64_t bytes = private_bytes();
    const uintptr_t handle = next_handle();
    void* block = VirtualAlloc(nullptr, 65536, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    HANDLE kept = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    const uint64_t grown = private_bytes() - bytes;
    const bool moved = next_handle() != handle;
    CloseHandle(kept);
    VirtualFree(block, 0, MEM_RELEASE);
    check(grown == 65536, "64 KiB committed moved the private bytes by %llu", static_cast<unsigned long long>(grown));
    check(moved, "a handle kept open did not move the next handle");
}

int main()
{
    check_meters_see_a_leak();
    check(cycle(5000), "warm-up load and unload");
    const uint64_t bytes_before = private_bytes();
    const uintptr_t handle_before = next_handle();
    check(cycle(10000), "10000 loads and unloads");
    const uint64_t bytes_after = private_bytes();
    const uintptr_t handle_after = next_handle();
    printf("figure: 10000 load/unload cycles: private bytes %llu before, %llu after; next handle %#lx before, %#lx after\n",
           static_cast<unsigned long long>(bytes_before), static_cast<unsigned long long>(bytes_after),
           static_cast<unsigned long>(handle_before), static_cast<unsigned long>(handle_after));
    check(bytes_after == bytes_before, "private bytes moved by %lld", static_cast<long long>(bytes_after - bytes_before));
    check(handle_after == handle_before, "the next handle moved from %#lx to %#lx", static_cast<unsigned long>(handle_before),
          static_cast<unsigned long>(handle_after));
    return finish();
}
