'use strict';
// What the tests see of the desktop, through koffi and user32 as any Node program would:
// the cursor, a window of the test's own, and the input_watcher test tool's file of the
// injected keys and buttons.

const fs = require('node:fs');
const path = require('node:path');
const { spawn } = require('node:child_process');
const koffi = require('koffi');

const user32 = koffi.load('user32.dll');
const POINT = koffi.struct('POINT', { x: 'int32_t', y: 'int32_t' });
const RECT = koffi.struct('RECT', { left: 'int32_t', top: 'int32_t', right: 'int32_t', bottom: 'int32_t' });
const GetCursorPos = user32.func('int __stdcall GetCursorPos(_Out_ POINT *point)');
const SetCursorPos = user32.func('int __stdcall SetCursorPos(int x, int y)');
const GetWindowRect = user32.func('int __stdcall GetWindowRect(intptr_t window, _Out_ RECT *rect)');
const CreateWindowExW = user32.func('intptr_t __stdcall CreateWindowExW(uint32_t exStyle, const char16_t *className, ' +
  'const char16_t *title, uint32_t style, int x, int y, int width, int height, intptr_t parent, intptr_t menu, ' +
  'intptr_t instance, intptr_t param)');
const PeekMessageW = user32.func('int __stdcall PeekMessageW(_Out_ uint8_t *msg, intptr_t window, uint32_t first, ' +
  'uint32_t last, uint32_t remove)');
const DispatchMessageW = user32.func('intptr_t __stdcall DispatchMessageW(const uint8_t *msg)');

// Handles this thread's messages, so that its window answers as a live window does.
function pump() {
  const msg = Buffer.alloc(64);
  while (PeekMessageW(msg, 0, 0, 0, 1 /* PM_REMOVE */)) DispatchMessageW(msg);
}

function sleep(ms) {
  const until = Date.now() + ms;
  while (Date.now() < until) {
    pump();
    Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 10);
  }
}

function cursor() {
  const point = {};
  GetCursorPos(point);
  return { x: point.x, y: point.y };
}

function windowRect(window) {
  const rect = {};
  GetWindowRect(window, rect);
  return rect;
}

// A visible top-level window of this thread's, placed at (x, y); it goes with the process.
function createWindow(x, y) {
  const WS_POPUP = 0x80000000, WS_VISIBLE = 0x10000000, WS_BORDER = 0x00800000, WS_EX_TOPMOST = 0x8;
  const window = CreateWindowExW(WS_EX_TOPMOST, 'STATIC', 'mimicor node test', WS_POPUP | WS_VISIBLE | WS_BORDER,
    x, y, 400, 300, 0, 0, 0, 0);
  pump();
  return window;
}

// The watcher as a child process; lines() gives what it wrote after "ready".
async function startWatcher(program, folder) {
  const events = path.join(folder, 'events.txt');
  const stop = path.join(folder, 'stop');
  fs.rmSync(events, { force: true });
  fs.rmSync(stop, { force: true });
  const child = spawn(program, [events, stop], { stdio: 'ignore' });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const read = () => (fs.existsSync(events) ? fs.readFileSync(events, 'latin1').split(/\r?\n/).filter(Boolean) : []);
  for (let i = 0; i < 1000 && read()[0] !== 'ready'; ++i) await new Promise((resolve) => setTimeout(resolve, 20));
  if (read()[0] !== 'ready') throw new Error(`${program} did not start its hooks`);
  return {
    lines: () => read().slice(1),
    async stop() {
      fs.writeFileSync(stop, '');
      return exited;
    },
  };
}

module.exports = { pump, sleep, cursor, windowRect, createWindow, startWatcher, SetCursorPos };
