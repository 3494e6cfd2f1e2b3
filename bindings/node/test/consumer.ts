// A typed consumer of the package: it compiles against index.d.ts only as the API is.
import * as mimicor from 'mimicor';

const statuses: number[] = [
  mimicor.kevent(0x41, 0, 0, mimicor.constants.ONE_KEY),
  mimicor.mevent(mimicor.constants.LEFT_CLICK, 10, 10, 0),
  mimicor.mspos(null, 100, 100, mimicor.constants.ABSOLUTE),
  mimicor.mspos(new Uint8Array(56), 0, 0, mimicor.constants.RELATIVE),
  mimicor.pressKey(0x0d),
  mimicor.pressKeys(0x11, 0x43),
  mimicor.leftPress(1, 2),
  mimicor.leftRelease(1, 2),
  mimicor.rightPress(1, 2),
  mimicor.rightRelease(1, 2),
  mimicor.middlePress(1, 2),
  mimicor.middleRelease(1, 2),
  mimicor.leftClick(1, 2),
  mimicor.rightClick(1, 2),
  mimicor.leftDoubleClick(1, 2),
  mimicor.rightDoubleClick(1, 2),
  mimicor.moveCursorTo(-500, 300),
  mimicor.moveCursorIntoWindow(0x10004, 5, 5),
  mimicor.moveCursorIntoWindow(0x10004n, 5, 5),
];
const offset: 52 = mimicor.constants.RECORD_HANDLE_OFFSET;
const name: string = mimicor.constants.KEVENT_NAME;
const path: string = mimicor.dllPath;

// @ts-expect-error: a window handle is a number or a bigint
mimicor.moveCursorIntoWindow('0x10004', 5, 5);
// @ts-expect-error: every argument is there
mimicor.kevent(0x41, 0, 0);
// @ts-expect-error: the record is bytes or null
mimicor.mspos({}, 0, 0, 0);
// @ts-expect-error: the constants are read-only
mimicor.constants.OK = 1;

export { statuses, offset, name, path };
