'use strict';
// The package as installed from its .tgz, on the real Mimicor.dll: each function's effect on
// the desktop (the cursor, the keys and buttons the input_watcher tool sees), its status, and
// the errors bad input gets before the DLL is called.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const mimicor = require('mimicor');
const desktop = require('./desktop.js');

const config = JSON.parse(fs.readFileSync(path.join(__dirname, 'config.json'), 'utf8'));
let watcher;
let window;

// Runs action and compares what the watcher saw since with expected, exactly; returns the status.
async function expectEvents(action, expected) {
  const before = watcher.lines().length;
  const status = action();
  for (let i = 0; i < 150 && watcher.lines().length < before + expected.length; ++i) desktop.sleep(20);
  desktop.sleep(60); // nothing more may come
  assert.deepEqual(watcher.lines().slice(before), expected);
  return status;
}

test.before(async () => {
  watcher = await desktop.startWatcher(config.watcher, config.folder);
  window = desktop.createWindow(200, 150);
});

test.after(async () => {
  if (watcher) assert.equal(await watcher.stop(), 0);
});

test('the DLL loaded is the one of the process\'s architecture', () => {
  const image = fs.readFileSync(mimicor.dllPath);
  const machine = image.readUInt16LE(image.readUInt32LE(0x3c) + 4);
  assert.equal(machine, { ia32: 0x14c, x64: 0x8664 }[process.arch]);
});

test('the declarations name what the module exports', () => {
  const declarations = fs.readFileSync(require.resolve('mimicor/index.d.ts'), 'utf8');
  const declared = [...declarations.matchAll(/^export declare (?:function|const) (\w+)/gm)].map((m) => m[1]);
  assert.deepEqual(declared.sort(), Object.keys(mimicor).sort());
});

test('the cursor to a screen point', () => {
  assert.equal(mimicor.moveCursorTo(321, 234), 0);
  assert.deepEqual(desktop.cursor(), { x: 321, y: 234 });
  assert.equal(mimicor.mspos(null, 123, 345, 1), 0);
  assert.deepEqual(desktop.cursor(), { x: 123, y: 345 });
});

test('the cursor to a point on the monitor left of the primary one', { skip: !config.negativeMonitor &&
  'the condition has no monitor at negative coordinates' }, () => {
  assert.equal(mimicor.moveCursorTo(-500, 300), 0);
  assert.deepEqual(desktop.cursor(), { x: -500, y: 300 });
});

test('the cursor into a window given by its handle, and by a record of the host\'s', () => {
  assert.equal(mimicor.moveCursorIntoWindow(window, 40, 30), 0);
  let rect = desktop.windowRect(window);
  assert.deepEqual(desktop.cursor(), { x: rect.left + 40 + 3, y: rect.top + 30 + 21 });

  assert.equal(mimicor.moveCursorIntoWindow(BigInt(window), 7, 9), 0);
  assert.deepEqual(desktop.cursor(), { x: rect.left + 7 + 3, y: rect.top + 9 + 21 });

  // A host's own record: longer than needed, the handle at byte 52, the rest not read.
  const record = Buffer.alloc(64, 0xee);
  record.writeInt32LE(window, 52);
  assert.equal(mimicor.mspos(record, 11, 13, 0), 0);
  rect = desktop.windowRect(window);
  assert.deepEqual(desktop.cursor(), { x: rect.left + 11 + 3, y: rect.top + 13 + 21 });
  assert.equal(mimicor.mspos(null, 11, 13, 0), -1, 'relative mode without a record is refused');
});

test('keys, one and two together', async () => {
  assert.equal(await expectEvents(() => mimicor.pressKey(0x41), ['key down 0x41', 'key up 0x41']), 0);
  const together = ['key down 0x41', 'key down 0x42', 'key up 0x41', 'key up 0x42'];
  assert.equal(await expectEvents(() => mimicor.pressKeys(0x41, 0x42), together), 0);
  assert.equal(await expectEvents(() => mimicor.kevent(0x43, 0, 0x44, 1),
    ['key down 0x43', 'key down 0x44', 'key up 0x43', 'key up 0x44']), 0);
  assert.equal(await expectEvents(() => mimicor.kevent(0x45, 0, 0x46, 0), ['key down 0x45', 'key up 0x45']), 0);
});

test('each mouse action by name, from the front window\'s corner', async () => {
  // The window to the front; each action's point, from the front window's corner, shows it is there.
  mimicor.moveCursorIntoWindow(window, 0, 0);
  const down = (button) => `button ${button} down`;
  const up = (button) => `button ${button} up`;
  const cases = [
    ['leftPress', [down('left')]],
    ['leftRelease', [up('left')]],
    ['rightPress', [down('right')]],
    ['rightRelease', [up('right')]],
    ['middlePress', [down('middle')]],
    ['middleRelease', [up('middle')]],
    ['leftClick', [down('left'), up('left')]],
    ['rightClick', [down('right'), up('right')]],
    ['leftDoubleClick', [down('left'), up('left'), down('left'), up('left')]],
    ['rightDoubleClick', [down('right'), up('right'), down('right'), up('right')]],
  ];
  for (const [i, [name, expected]] of cases.entries()) {
    const rect = desktop.windowRect(window);
    const [x, y] = [20 + 7 * i, 30 + 5 * i];
    assert.equal(await expectEvents(() => mimicor[name](x, y), expected), 0, name);
    assert.deepEqual(desktop.cursor(), { x: rect.left + x, y: rect.top + y }, name);
  }
  assert.equal(await expectEvents(() => mimicor.mevent(6, 15, 25, 0), [down('left'), up('left')]), 0);
  assert.equal(await expectEvents(() => mimicor.mevent(10, 15, 25, 0), []), -1);
  assert.equal(await expectEvents(() => mimicor.mevent(-1, 15, 25, 0), []), -1);
});

test('bad input gets Node\'s error, and nothing reaches the DLL', async () => {
  const record = Buffer.alloc(56);
  const cases = [
    [() => mimicor.kevent(), TypeError, 'ERR_MISSING_ARGS', 'firstKey'],
    [() => mimicor.kevent(0x41, 0, 0), TypeError, 'ERR_MISSING_ARGS', 'mode'],
    [() => mimicor.kevent('65', 0, 0, 0), TypeError, 'ERR_INVALID_ARG_TYPE', 'firstKey'],
    [() => mimicor.kevent(65.5, 0, 0, 0), RangeError, 'ERR_OUT_OF_RANGE', 'firstKey'],
    [() => mimicor.kevent(0x41, 2 ** 31, 0, 0), RangeError, 'ERR_OUT_OF_RANGE', 'scanCode'],
    [() => mimicor.kevent(0x41, 0, -(2 ** 31) - 1, 1), RangeError, 'ERR_OUT_OF_RANGE', 'secondKey'],
    [() => mimicor.mevent(6, 10, 10), TypeError, 'ERR_MISSING_ARGS', 'reserved'],
    [() => mimicor.mevent(6, 1.5, 10, 0), RangeError, 'ERR_OUT_OF_RANGE', 'offsetX'],
    [() => mimicor.mevent(6n, 10, 10, 0), TypeError, 'ERR_INVALID_ARG_TYPE', 'action'],
    [() => mimicor.mevent(6, 10, NaN, 0), RangeError, 'ERR_OUT_OF_RANGE', 'offsetY'],
    [() => mimicor.mspos(undefined, 5, 5, 1), TypeError, 'ERR_MISSING_ARGS', 'record'],
    [() => mimicor.mspos({}, 5, 5, 0), TypeError, 'ERR_INVALID_ARG_TYPE', 'record'],
    [() => mimicor.mspos(Buffer.alloc(55), 5, 5, 0), RangeError, 'ERR_OUT_OF_RANGE', 'record'],
    [() => mimicor.mspos(record, 5, 5, Infinity), RangeError, 'ERR_OUT_OF_RANGE', 'mode'],
    [() => mimicor.mspos(null, '5', 5, 1), TypeError, 'ERR_INVALID_ARG_TYPE', 'x'],
    [() => mimicor.pressKey(), TypeError, 'ERR_MISSING_ARGS', 'key'],
    [() => mimicor.pressKeys(0x41), TypeError, 'ERR_MISSING_ARGS', 'secondKey'],
    [() => mimicor.leftClick(10), TypeError, 'ERR_MISSING_ARGS', 'offsetY'],
    [() => mimicor.rightDoubleClick(10, 2 ** 32), RangeError, 'ERR_OUT_OF_RANGE', 'offsetY'],
    [() => mimicor.moveCursorTo(5), TypeError, 'ERR_MISSING_ARGS', 'y'],
    [() => mimicor.moveCursorTo(5.25, 5), RangeError, 'ERR_OUT_OF_RANGE', 'x'],
    [() => mimicor.moveCursorIntoWindow(String(window), 5, 5), TypeError, 'ERR_INVALID_ARG_TYPE', 'window'],
    [() => mimicor.moveCursorIntoWindow(null, 5, 5), TypeError, 'ERR_INVALID_ARG_TYPE', 'window'],
    [() => mimicor.moveCursorIntoWindow(window + 0.5, 5, 5), RangeError, 'ERR_OUT_OF_RANGE', 'window'],
    [() => mimicor.moveCursorIntoWindow(2n ** 32n, 5, 5), RangeError, 'ERR_OUT_OF_RANGE', 'window'],
    [() => mimicor.moveCursorIntoWindow(window, 5), TypeError, 'ERR_MISSING_ARGS', 'y'],
  ];
  mimicor.moveCursorTo(600, 500);
  await expectEvents(() => {
    for (const [call, type, code, name] of cases) {
      assert.throws(call, (error) => error instanceof type && error.code === code && error.message.includes(`"${name}"`),
        call.toString());
      assert.deepEqual(desktop.cursor(), { x: 600, y: 500 }, call.toString());
    }
  }, []);
});

test('the guide\'s first snippet', async () => {
  await expectEvents(() => require('./guide-snippet.js'),
    ['key down 0x41', 'key down 0x42', 'key up 0x41', 'key up 0x42']);
  assert.deepEqual(desktop.cursor(), { x: 300, y: 200 });
});
