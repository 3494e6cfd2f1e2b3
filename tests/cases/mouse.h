// Mouse actions: arguments, the scripted desktop, and the exact platform calls that must follow.
#pragma once

#include "tests/cases/recorder.h"

const uint32_t FRONT = 0x10020;  // the foreground window
const Desktop DESKTOP = {FRONT, 100, 200, false};
const uint32_t HIGH_FRONT = 0x80005678;  // a foreground window whose handle has its high bit set
// These must equal ButtonFlags in platform/platform.h. They are written out here, so a value
// changed there alone fails the rows that use it. They are signed because button() and Call hold
// int32_t.
const int32_t LD = 0x02, LU = 0x04, RD = 0x08, RU = 0x10, MD = 0x20, MU = 0x40;

const Case MOUSE_CASES[] = {
    // Each action at (10, 20) from the foreground window's corner (100, 200).
    {"left press", Export::Mevent, {0, 10, 20, 0}, DESKTOP, 0, {foreground(), rect(FRONT), cursor(110, 220), button(LD, 110, 220)}},
    {"left release", Export::Mevent, {1, 10, 20, 0}, DESKTOP, 0, {foreground(), rect(FRONT), cursor(110, 220), button(LU, 110, 220)}},
    {"right press", Export::Mevent, {2, 10, 20, 0}, DESKTOP, 0, {foreground(), rect(FRONT), cursor(110, 220), button(RD, 110, 220)}},
    {"right release", Export::Mevent, {3, 10, 20, 0}, DESKTOP, 0, {foreground(), rect(FRONT), cursor(110, 220), button(RU, 110, 220)}},
    {"middle press", Export::Mevent, {4, 10, 20, 0}, DESKTOP, 0, {foreground(), rect(FRONT), cursor(110, 220), button(MD, 110, 220)}},
    {"middle release", Export::Mevent, {5, 10, 20, 0}, DESKTOP, 0, {foreground(), rect(FRONT), cursor(110, 220), button(MU, 110, 220)}},
    {"left click", Export::Mevent, {6, 10, 20, 0}, DESKTOP, 0,
     {foreground(), rect(FRONT), cursor(110, 220), button(LD, 110, 220), button(LU, 110, 220)}},
    {"right click", Export::Mevent, {7, 10, 20, 0}, DESKTOP, 0,
     {foreground(), rect(FRONT), cursor(110, 220), button(RD, 110, 220), button(RU, 110, 220)}},
    {"left double click", Export::Mevent, {8, 10, 20, 0}, DESKTOP, 0,
     {foreground(), rect(FRONT), cursor(110, 220), button(LD, 110, 220), button(LU, 110, 220), button(LD, 110, 220),
      button(LU, 110, 220)}},
    {"right double click", Export::Mevent, {9, 10, 20, 0}, DESKTOP, 0,
     {foreground(), rect(FRONT), cursor(110, 220), button(RD, 110, 220), button(RU, 110, 220), button(RD, 110, 220),
      button(RU, 110, 220)}},
    // An action outside 0..9 makes no platform call at all.
    {"action -1", Export::Mevent, {-1, 10, 20, 0}, DESKTOP, -1, {}},
    {"action 10", Export::Mevent, {10, 10, 20, 0}, DESKTOP, -1, {}},
    {"action 262 (low byte 6)", Export::Mevent, {262, 10, 20, 0}, DESKTOP, -1, {}},
    {"action INT32_MIN", Export::Mevent, {INT32_MIN, 10, 20, 0}, DESKTOP, -1, {}},
    {"action INT32_MAX", Export::Mevent, {INT32_MAX, 10, 20, 0}, DESKTOP, -1, {}},
    // Positions: nothing is clamped, sums wrap modulo 2^32.
    {"offsets 0, 0", Export::Mevent, {0, 0, 0, 0}, DESKTOP, 0, {foreground(), rect(FRONT), cursor(100, 200), button(LD, 100, 200)}},
    {"negative offsets", Export::Mevent, {0, -150, -250, 0}, DESKTOP, 0,
     {foreground(), rect(FRONT), cursor(-50, -50), button(LD, -50, -50)}},
    {"window left of the primary screen", Export::Mevent, {0, 5, 5, 0}, {FRONT, -1920, -50, false}, 0,
     {foreground(), rect(FRONT), cursor(-1915, -45), button(LD, -1915, -45)}},
    // On a monitor left of the primary one, where a desktop has one (-1024..0 wide, 0..768 high).
    {"window on a monitor left of the primary", Export::Mevent, {6, 20, 30, 0}, {FRONT, -900, 100, false}, 0,
     {foreground(), rect(FRONT), cursor(-880, 130), button(LD, -880, 130), button(LU, -880, 130)}},
    {"offsets onto a monitor left of the window", Export::Mevent, {9, -300, 10, 0}, DESKTOP, 0,
     {foreground(), rect(FRONT), cursor(-200, 210), button(RD, -200, 210), button(RU, -200, 210), button(RD, -200, 210),
      button(RU, -200, 210)}},
    {"sums wrap", Export::Mevent, {0, INT32_MAX, INT32_MIN, 0}, DESKTOP, 0,
     {foreground(), rect(FRONT), cursor(INT32_MIN + 99, INT32_MIN + 200), button(LD, INT32_MIN + 99, INT32_MIN + 200)}},
    {"both sums wrap upwards", Export::Mevent, {0, INT32_MAX, INT32_MAX, 0}, DESKTOP, 0,
     {foreground(), rect(FRONT), cursor(INT32_MIN + 99, INT32_MIN + 199), button(LD, INT32_MIN + 99, INT32_MIN + 199)}},
    {"both sums wrap downwards", Export::Mevent, {0, INT32_MIN, INT32_MIN, 0}, {FRONT, -100, -200, false}, 0,
     {foreground(), rect(FRONT), cursor(INT32_MAX - 99, INT32_MAX - 199), button(LD, INT32_MAX - 99, INT32_MAX - 199)}},
    {"reserved is ignored", Export::Mevent, {6, 10, 20, 7}, DESKTOP, 0,
     {foreground(), rect(FRONT), cursor(110, 220), button(LD, 110, 220), button(LU, 110, 220)}},
    // Without a rectangle the origin is (0, 0).
    {"no foreground window", Export::Mevent, {6, 10, 20, 0}, {0, 0, 0, true}, 0,
     {foreground(), rect(0), cursor(10, 20), button(LD, 10, 20), button(LU, 10, 20)}},
    {"left click in a window whose handle has its high bit set", Export::Mevent, {6, 10, 20, 0},
     {HIGH_FRONT, 100, 200, false}, 0,
     {foreground(), rect(HIGH_FRONT), cursor(110, 220), button(LD, 110, 220), button(LU, 110, 220)}},
    {"rectangle query fails", Export::Mevent, {0, -7, 9, 0}, {FRONT, 100, 200, true}, 0,
     {foreground(), rect(FRONT), cursor(-7, 9), button(LD, -7, 9)}},
};
