// Mimicor.dll for Node.js on Windows. Every number is a 32-bit signed integer; anything else
// throws a TypeError or RangeError before the DLL is called. Each function returns the
// export's status: constants.OK, or constants.REFUSED.

/** The values of the DLL's interface: actions, modes, the key hold, the record's layout. */
export declare const constants: typeof import('./constants');

/** The path of the Mimicor.dll loaded, the one of this process's architecture. */
export declare const dllPath: string;

/** Presses firstKey, or with mode constants.TWO_KEYS firstKey and secondKey together, for constants.KEY_HOLD_MS. */
export declare function kevent(firstKey: number, scanCode: number, secondKey: number, mode: number): number;
/** Performs an action (constants.LEFT_PRESS ...) at (offsetX, offsetY) from the foreground window's outer corner. */
export declare function mevent(action: number, offsetX: number, offsetY: number, reserved: number): number;
/**
 * Places the cursor: with mode constants.ABSOLUTE at (x, y) on the screen; otherwise relative
 * to the host window whose handle the record holds at constants.RECORD_HANDLE_OFFSET.
 */
export declare function mspos(record: ArrayBufferView | null, x: number, y: number, mode: number): number;

/** Presses a key (a virtual-key code) for constants.KEY_HOLD_MS. */
export declare function pressKey(key: number): number;
/** Presses two keys together, as Ctrl+C is pressed. */
export declare function pressKeys(firstKey: number, secondKey: number): number;

/** A mouse action at (offsetX, offsetY) from the foreground window's outer top-left corner. */
export type MouseAction = (offsetX: number, offsetY: number) => number;
export declare const leftPress: MouseAction;
export declare const leftRelease: MouseAction;
export declare const rightPress: MouseAction;
export declare const rightRelease: MouseAction;
export declare const middlePress: MouseAction;
export declare const middleRelease: MouseAction;
export declare const leftClick: MouseAction;
export declare const rightClick: MouseAction;
export declare const leftDoubleClick: MouseAction;
export declare const rightDoubleClick: MouseAction;

/** Places the cursor at (x, y) on the screen. */
export declare function moveCursorTo(x: number, y: number): number;
/**
 * Activates the window and places the cursor at its outer corner plus
 * (x + constants.HOST_ORIGIN_X, y + constants.HOST_ORIGIN_Y). window is its handle (HWND),
 * a number or a bigint of 32 bits.
 */
export declare function moveCursorIntoWindow(window: number | bigint, x: number, y: number): number;
