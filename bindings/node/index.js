'use strict';
// Mimicor.dll for Node.js on Windows: the three exports as they are, and helpers named for
// what they do. Every argument is checked here, so that bad input fails with Node's own kind
// of error and never reaches the DLL.

const path = require('node:path');
const constants = require('./constants.js');

if (process.platform !== 'win32' || (process.arch !== 'ia32' && process.arch !== 'x64')) {
  throw new Error(`mimicor needs Node.js for Windows on ia32 or x64; this is Node.js for ${process.platform} on ${process.arch}.`);
}

// Mimicor.dll of this process's own bitness: a 64-bit process cannot load a 32-bit DLL, nor back.
const dllPath = path.join(__dirname, process.arch, 'Mimicor.dll');
const koffi = require('koffi');
const dll = koffi.load(dllPath);
const int32 = 'int32_t';
const native = {
  kevent: dll.func('__stdcall', constants.KEVENT_NAME, int32, [int32, int32, int32, int32]),
  mevent: dll.func('__stdcall', constants.MEVENT_NAME, int32, [int32, int32, int32, int32]),
  mspos: dll.func('__stdcall', constants.MSPOS_NAME, int32, ['void *', int32, int32, int32]),
};

function nodeError(Type, code, message) {
  const error = new Type(message);
  error.code = code;
  return error;
}

function describe(value) {
  if (value === null) return 'null';
  if (typeof value === 'object' || typeof value === 'function') return `an instance of ${value.constructor?.name ?? 'Object'}`;
  return `type ${typeof value} (${String(value)})`;
}

// value as a 32-bit signed integer, or the error Node gives for such an argument.
function int32Arg(name, value) {
  if (value === undefined) {
    throw nodeError(TypeError, 'ERR_MISSING_ARGS', `The "${name}" argument must be specified`);
  }
  if (typeof value !== 'number') {
    throw nodeError(TypeError, 'ERR_INVALID_ARG_TYPE', `The "${name}" argument must be of type number. Received ${describe(value)}`);
  }
  if (!Number.isInteger(value)) {
    throw nodeError(RangeError, 'ERR_OUT_OF_RANGE', `The value of "${name}" is out of range. It must be an integer. Received ${value}`);
  }
  if (value < -0x80000000 || value > 0x7fffffff) {
    throw nodeError(RangeError, 'ERR_OUT_OF_RANGE', `The value of "${name}" is out of range. It must be >= -2147483648 and <= 2147483647. Received ${value}`);
  }
  return value;
}

// A window handle, a number or a bigint: window handles fit in 32 bits on 32-bit and 64-bit
// Windows alike, so either reading of 32 bits is taken, signed or unsigned.
function windowArg(value) {
  if (value === undefined) {
    throw nodeError(TypeError, 'ERR_MISSING_ARGS', 'The "window" argument must be specified');
  }
  if (typeof value !== 'number' && typeof value !== 'bigint') {
    throw nodeError(TypeError, 'ERR_INVALID_ARG_TYPE', `The "window" argument must be of type number or bigint. Received ${describe(value)}`);
  }
  if (typeof value === 'number' && !Number.isInteger(value)) {
    throw nodeError(RangeError, 'ERR_OUT_OF_RANGE', `The value of "window" is out of range. It must be an integer. Received ${value}`);
  }
  const handle = BigInt(value);
  if (handle < -0x80000000n || handle > 0xffffffffn) {
    throw nodeError(RangeError, 'ERR_OUT_OF_RANGE', `The value of "window" is out of range. It must be a window handle of 32 bits. Received ${value}`);
  }
  return Number(BigInt.asIntN(32, handle));
}

// The host record: null, or at least the bytes up to and including the window handle's.
const RECORD_SIZE = constants.RECORD_HANDLE_OFFSET + 4;
function recordArg(value) {
  if (value === undefined) {
    throw nodeError(TypeError, 'ERR_MISSING_ARGS', 'The "record" argument must be specified');
  }
  if (value === null) return null;
  if (!ArrayBuffer.isView(value)) {
    throw nodeError(TypeError, 'ERR_INVALID_ARG_TYPE', `The "record" argument must be null or an instance of Buffer, TypedArray or DataView. Received ${describe(value)}`);
  }
  if (value.byteLength < RECORD_SIZE) {
    throw nodeError(RangeError, 'ERR_OUT_OF_RANGE', `The "record" argument must be at least ${RECORD_SIZE} bytes long. Received ${value.byteLength}`);
  }
  return value;
}

function kevent(firstKey, scanCode, secondKey, mode) {
  return native.kevent(int32Arg('firstKey', firstKey), int32Arg('scanCode', scanCode),
    int32Arg('secondKey', secondKey), int32Arg('mode', mode));
}

function mevent(action, offsetX, offsetY, reserved) {
  return native.mevent(int32Arg('action', action), int32Arg('offsetX', offsetX), int32Arg('offsetY', offsetY),
    int32Arg('reserved', reserved));
}

function mspos(record, x, y, mode) {
  return native.mspos(recordArg(record), int32Arg('x', x), int32Arg('y', y), int32Arg('mode', mode));
}

function pressKey(key) {
  return kevent(int32Arg('key', key), 0, 0, constants.ONE_KEY);
}

function pressKeys(firstKey, secondKey) {
  return kevent(int32Arg('firstKey', firstKey), 0, int32Arg('secondKey', secondKey), constants.TWO_KEYS);
}

function moveCursorTo(x, y) {
  return mspos(null, int32Arg('x', x), int32Arg('y', y), constants.ABSOLUTE);
}

function moveCursorIntoWindow(window, x, y) {
  const handle = windowArg(window);
  int32Arg('x', x);
  int32Arg('y', y);
  const record = Buffer.alloc(RECORD_SIZE);
  record.writeInt32LE(handle, constants.RECORD_HANDLE_OFFSET);
  return mspos(record, x, y, constants.RELATIVE);
}

// One helper per mouse action, (offsetX, offsetY) from the foreground window's outer corner.
function mouseAction(action) {
  return (offsetX, offsetY) => mevent(action, int32Arg('offsetX', offsetX), int32Arg('offsetY', offsetY), 0);
}

module.exports = {
  kevent,
  mevent,
  mspos,
  pressKey,
  pressKeys,
  leftPress: mouseAction(constants.LEFT_PRESS),
  leftRelease: mouseAction(constants.LEFT_RELEASE),
  rightPress: mouseAction(constants.RIGHT_PRESS),
  rightRelease: mouseAction(constants.RIGHT_RELEASE),
  middlePress: mouseAction(constants.MIDDLE_PRESS),
  middleRelease: mouseAction(constants.MIDDLE_RELEASE),
  leftClick: mouseAction(constants.LEFT_CLICK),
  rightClick: mouseAction(constants.RIGHT_CLICK),
  leftDoubleClick: mouseAction(constants.LEFT_DOUBLE_CLICK),
  rightDoubleClick: mouseAction(constants.RIGHT_DOUBLE_CLICK),
  moveCursorTo,
  moveCursorIntoWindow,
  constants,
  dllPath,
};
