// Cursor placement: arguments, the scripted desktop, and the exact platform calls that must follow.
#pragma once

#include "tests/cases/recorder.h"

const uint32_t HOST = 0x20040;  // the host's window, as stored in its record
const Desktop HOST_AT = {0x10020, 100, 200, false};
// A handle with its high bit set: a 64-bit process gets it as 0xFFFFFFFF80001234.
const uint32_t HIGH_HOST = 0x80001234;

const Case CURSOR_CASES[] = {
    // Relative: activate, query, then the outer corner plus (3, 21) plus the offsets.
    {"relative at 0, 0", Export::Mspos, {HOST, 0, 0, 0}, HOST_AT, 0, {activate(HOST), rect(HOST), cursor(103, 221)}},
    {"relative at 10, 20", Export::Mspos, {HOST, 10, 20, 0}, HOST_AT, 0, {activate(HOST), rect(HOST), cursor(113, 241)}},
    {"relative, negative offsets", Export::Mspos, {HOST, -200, -300, 0}, HOST_AT, 0,
     {activate(HOST), rect(HOST), cursor(-97, -79)}},
    {"relative sums wrap", Export::Mspos, {HOST, INT32_MAX, INT32_MIN, 0}, HOST_AT, 0,
     {activate(HOST), rect(HOST), cursor(INT32_MIN + 102, INT32_MIN + 221)}},
    {"relative, both sums wrap upwards", Export::Mspos, {HOST, INT32_MAX, INT32_MAX, 0}, HOST_AT, 0,
     {activate(HOST), rect(HOST), cursor(INT32_MIN + 102, INT32_MIN + 220)}},
    {"relative, both sums wrap downwards", Export::Mspos, {HOST, INT32_MIN, INT32_MIN, 0}, {0x10020, -100, -200, false}, 0,
     {activate(HOST), rect(HOST), cursor(INT32_MAX - 96, INT32_MAX - 178)}},
    {"relative, only the corner offset wraps", Export::Mspos, {HOST, INT32_MAX - 100, INT32_MAX - 200, 0}, HOST_AT, 0,
     {activate(HOST), rect(HOST), cursor(INT32_MIN + 2, INT32_MIN + 20)}},
    {"relative to a window on a monitor left of the primary", Export::Mspos, {HOST, 10, 20, 0}, {0x10020, -900, 100, false},
     0, {activate(HOST), rect(HOST), cursor(-887, 141)}},
    {"relative to a window whose handle has its high bit set", Export::Mspos, {static_cast<int32_t>(HIGH_HOST), 10, 20, 0},
     HOST_AT, 0, {activate(HIGH_HOST), rect(HIGH_HOST), cursor(113, 241)}},
    {"relative, window gone", Export::Mspos, {HOST, 10, 20, 0}, {0x10020, 100, 200, true}, 0,
     {activate(HOST), rect(HOST), cursor(13, 41)}},
    // Any mode but 1 is relative.
    {"mode 2", Export::Mspos, {HOST, 0, 0, 2}, HOST_AT, 0, {activate(HOST), rect(HOST), cursor(103, 221)}},
    {"mode 5", Export::Mspos, {HOST, 0, 0, 5}, HOST_AT, 0, {activate(HOST), rect(HOST), cursor(103, 221)}},
    {"mode -1", Export::Mspos, {HOST, 0, 0, -1}, HOST_AT, 0, {activate(HOST), rect(HOST), cursor(103, 221)}},
    {"mode 257 (low byte 1)", Export::Mspos, {HOST, 0, 0, 257}, HOST_AT, 0, {activate(HOST), rect(HOST), cursor(103, 221)}},
    // Absolute: the point as given, no window activated or queried.
    {"absolute", Export::Mspos, {HOST, 10, 20, 1}, HOST_AT, 0, {cursor(10, 20)}},
    {"absolute, negative", Export::Mspos, {HOST, -5, -7, 1}, HOST_AT, 0, {cursor(-5, -7)}},
    {"absolute on a monitor left of the primary", Export::Mspos, {HOST, -500, 300, 1}, HOST_AT, 0, {cursor(-500, 300)}},
    {"absolute extremes", Export::Mspos, {HOST, INT32_MIN, INT32_MAX, 1}, HOST_AT, 0, {cursor(INT32_MIN, INT32_MAX)}},
    // A null record: refused in relative mode, never read in absolute mode.
    {"null record, relative", Export::MsposNull, {0, 10, 20, 0}, HOST_AT, -1, {}},
    {"null record, mode 7", Export::MsposNull, {0, 10, 20, 7}, HOST_AT, -1, {}},
    {"null record, absolute", Export::MsposNull, {0, 10, 20, 1}, HOST_AT, 0, {cursor(10, 20)}},
};
