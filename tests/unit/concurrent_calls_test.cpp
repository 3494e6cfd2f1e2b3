// Many threads calling every operation at once: with no shared state, each
// thread's calls come out exactly as they would alone. Built with ThreadSanitizer.
#include <gtest/gtest.h>

#include <stdio.h>

#include <atomic>
#include <thread>
#include <vector>

#include "input/input.h"
#include "tests/cases/recorder.h"

const int THREADS = 16;
const int CALLS = 100000;

// Calls each operation CALLS times with arguments of its own; returns how many calls went wrong.
static int hammer(int thread)
{
    int wrong = 0;
    uint8_t record[RECORD_SIZE];
    const int32_t handle = 0x1000 + thread;
    fill_record(record, static_cast<uint32_t>(handle));
    for (int i = 0; i < CALLS; ++i) {
        const int32_t key = 3 + (thread + i) % 121;
        recorder = Recorder{};
        wrong += press_keys(key, 1, 65, 1) != 0 || recorder.count != 5 || !(recorder.calls[0] == key_down(key, 1)) ||
                 !(recorder.calls[4] == key_up(65, 1));

        recorder = Recorder{};
        recorder.desktop = {static_cast<uint32_t>(handle), thread, i, false};
        wrong += mouse_action(i % 10, 1, 2) != 0 || recorder.count < 4 || !(recorder.calls[2] == cursor(thread + 1, i + 2));

        recorder = Recorder{};
        recorder.desktop = {0, 10 * thread, i, false};
        wrong += place_cursor(record, 0, 0, 0) != 0 || recorder.count != 3 || !(recorder.calls[0] == activate(handle)) ||
                 !(recorder.calls[2] == cursor(10 * thread + MIMICOR_HOST_ORIGIN_X, i + MIMICOR_HOST_ORIGIN_Y));
    }
    return wrong;
}

TEST(Threads, CallsFromManyThreadsStayApart)
{
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
        threads.emplace_back([t, &wrong] { wrong += hammer(t); });
    for (std::thread& thread : threads)
        thread.join();
    printf("figure: native, %d threads x %d calls of each operation: %d went wrong\n", THREADS, CALLS, wrong.load());
    EXPECT_EQ(wrong.load(), 0);
}
