// Key presses: arguments, and the exact platform calls that must follow.
#pragma once

#include "tests/cases/recorder.h"

const Desktop NO_DESKTOP = {0, 0, 0, false};
const int32_t SHIFT = 0x10, A = 0x41, B = 0x42;

const Case KEY_CASES[] = {
    {"one key", Export::Kevent, {A, 0, 0, 0}, NO_DESKTOP, 0, {key_down(A, 0), hold(), key_up(A, 0)}},
    {"lowest key code", Export::Kevent, {3, 0, 0, 0}, NO_DESKTOP, 0, {key_down(3, 0), hold(), key_up(3, 0)}},
    {"highest key code", Export::Kevent, {123, 0, 0, 0}, NO_DESKTOP, 0, {key_down(123, 0), hold(), key_up(123, 0)}},
    // An out-of-range first key becomes 1, never the nearer bound; the whole argument is tested.
    {"first key 0", Export::Kevent, {0, 0, 0, 0}, NO_DESKTOP, 0, {key_down(1, 0), hold(), key_up(1, 0)}},
    {"first key 2", Export::Kevent, {2, 0, 0, 0}, NO_DESKTOP, 0, {key_down(1, 0), hold(), key_up(1, 0)}},
    {"first key 124", Export::Kevent, {124, 0, 0, 0}, NO_DESKTOP, 0, {key_down(1, 0), hold(), key_up(1, 0)}},
    {"first key 255", Export::Kevent, {255, 0, 0, 0}, NO_DESKTOP, 0, {key_down(1, 0), hold(), key_up(1, 0)}},
    {"first key -1", Export::Kevent, {-1, 0, 0, 0}, NO_DESKTOP, 0, {key_down(1, 0), hold(), key_up(1, 0)}},
    {"first key 321 (low byte 65)", Export::Kevent, {321, 0, 0, 0}, NO_DESKTOP, 0, {key_down(1, 0), hold(), key_up(1, 0)}},
    {"first key INT32_MIN", Export::Kevent, {INT32_MIN, 0, 0, 0}, NO_DESKTOP, 0, {key_down(1, 0), hold(), key_up(1, 0)}},
    {"first key INT32_MAX", Export::Kevent, {INT32_MAX, 0, 0, 0}, NO_DESKTOP, 0, {key_down(1, 0), hold(), key_up(1, 0)}},
    // The scan code is 0 or 1, in every event of the call; anything else becomes 0.
    {"scan code 1", Export::Kevent, {A, 1, 0, 0}, NO_DESKTOP, 0, {key_down(A, 1), hold(), key_up(A, 1)}},
    {"scan code 2", Export::Kevent, {A, 2, 0, 0}, NO_DESKTOP, 0, {key_down(A, 0), hold(), key_up(A, 0)}},
    {"scan code -1", Export::Kevent, {A, -1, 0, 0}, NO_DESKTOP, 0, {key_down(A, 0), hold(), key_up(A, 0)}},
    {"scan code 257 (low byte 1)", Export::Kevent, {A, 257, 0, 0}, NO_DESKTOP, 0, {key_down(A, 0), hold(), key_up(A, 0)}},
    // Two keys: both down, one hold, released first key first.
    {"combination", Export::Kevent, {SHIFT, 0, A, 1}, NO_DESKTOP, 0,
     {key_down(SHIFT, 0), key_down(A, 0), hold(), key_up(SHIFT, 0), key_up(A, 0)}},
    {"combination with scan code 1", Export::Kevent, {SHIFT, 1, B, 1}, NO_DESKTOP, 0,
     {key_down(SHIFT, 1), key_down(B, 1), hold(), key_up(SHIFT, 1), key_up(B, 1)}},
    {"combination at the bounds", Export::Kevent, {3, 0, 123, 1}, NO_DESKTOP, 0,
     {key_down(3, 0), key_down(123, 0), hold(), key_up(3, 0), key_up(123, 0)}},
    // The scan code's range and fallback hold for every event of a combination too.
    {"combination with scan code -1", Export::Kevent, {SHIFT, -1, A, 1}, NO_DESKTOP, 0,
     {key_down(SHIFT, 0), key_down(A, 0), hold(), key_up(SHIFT, 0), key_up(A, 0)}},
    {"combination with scan code 2", Export::Kevent, {SHIFT, 2, A, 1}, NO_DESKTOP, 0,
     {key_down(SHIFT, 0), key_down(A, 0), hold(), key_up(SHIFT, 0), key_up(A, 0)}},
    // The second key's range ends are sent as they are.
    {"second key 3", Export::Kevent, {SHIFT, 0, 3, 1}, NO_DESKTOP, 0,
     {key_down(SHIFT, 0), key_down(3, 0), hold(), key_up(SHIFT, 0), key_up(3, 0)}},
    {"second key 123", Export::Kevent, {SHIFT, 0, 123, 1}, NO_DESKTOP, 0,
     {key_down(SHIFT, 0), key_down(123, 0), hold(), key_up(SHIFT, 0), key_up(123, 0)}},
    // An out-of-range second key becomes 0, not 1.
    {"second key 2", Export::Kevent, {SHIFT, 0, 2, 1}, NO_DESKTOP, 0,
     {key_down(SHIFT, 0), key_down(0, 0), hold(), key_up(SHIFT, 0), key_up(0, 0)}},
    {"second key 124", Export::Kevent, {SHIFT, 0, 124, 1}, NO_DESKTOP, 0,
     {key_down(SHIFT, 0), key_down(0, 0), hold(), key_up(SHIFT, 0), key_up(0, 0)}},
    {"second key 321", Export::Kevent, {SHIFT, 0, 321, 1}, NO_DESKTOP, 0,
     {key_down(SHIFT, 0), key_down(0, 0), hold(), key_up(SHIFT, 0), key_up(0, 0)}},
    {"every argument out of range", Export::Kevent, {-1, -1, -1, 1}, NO_DESKTOP, 0,
     {key_down(1, 0), key_down(0, 0), hold(), key_up(1, 0), key_up(0, 0)}},
    // Any mode but 1 presses the first key alone; the second key then has no effect.
    {"mode 0 ignores the second key", Export::Kevent, {A, 0, B, 0}, NO_DESKTOP, 0, {key_down(A, 0), hold(), key_up(A, 0)}},
    {"mode 2", Export::Kevent, {A, 0, B, 2}, NO_DESKTOP, 0, {key_down(A, 0), hold(), key_up(A, 0)}},
    {"mode -1", Export::Kevent, {A, 0, B, -1}, NO_DESKTOP, 0, {key_down(A, 0), hold(), key_up(A, 0)}},
    {"mode 257 (low byte 1)", Export::Kevent, {A, 0, B, 257}, NO_DESKTOP, 0, {key_down(A, 0), hold(), key_up(A, 0)}},
};
