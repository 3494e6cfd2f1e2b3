//go:build windows && (386 || amd64)

// Package mimicor drives the keyboard and mouse of a Windows desktop through Mimicor.dll.
//
// A program loads the DLL once, with Load, and calls its three exports (Kevent, Mevent and
// Mspos, each returning the export's status) or the helpers around them, which say what they
// do: PressKey, LeftClick, MoveTo, MoveIntoWindow and the others. A 386 program loads the
// 32-bit Mimicor.dll and an amd64 program the 64-bit one.
package mimicor

import (
	"encoding/binary"
	"errors"
	"fmt"
	"os"
	"path/filepath"
	"strconv"
	"sync"
	"syscall"
	"unsafe"
)

// DLL is a loaded Mimicor.dll with its three exports found. Its methods may be called from
// any goroutine; each call blocks until the export returns.
type DLL struct {
	// Path is the file that was loaded.
	Path                  string
	kevent, mevent, mspos uintptr
}

var (
	besideOnce sync.Once
	beside     *DLL
	besideErr  error
)

// Load loads Mimicor.dll from path and finds its exports. An empty path loads the
// Mimicor.dll beside the program's executable, once: later calls return the same DLL. The
// error names the file and the system's reason, or the export the file lacks.
func Load(path string) (*DLL, error) {
	if path != "" {
		return load(path)
	}
	besideOnce.Do(func() {
		exe, err := os.Executable()
		if err != nil {
			besideErr = fmt.Errorf("mimicor: finding the program's folder: %w", err)
			return
		}
		beside, besideErr = load(filepath.Join(filepath.Dir(exe), "Mimicor.dll"))
	})
	return beside, besideErr
}

// The system's reason for a DLL of the other bitness; package syscall does not name it.
const errorBadExeFormat syscall.Errno = 193

func load(path string) (*DLL, error) {
	module, err := syscall.LoadLibrary(path)
	if errors.Is(err, errorBadExeFormat) {
		return nil, fmt.Errorf("mimicor: loading %s: %w (a %d-bit program needs the %d-bit Mimicor.dll)",
			path, err, strconv.IntSize, strconv.IntSize)
	} else if err != nil {
		return nil, fmt.Errorf("mimicor: loading %s: %w", path, err)
	}
	d := &DLL{Path: path}
	for _, export := range []struct {
		name string
		addr *uintptr
	}{{KeventName, &d.kevent}, {MeventName, &d.mevent}, {MsposName, &d.mspos}} {
		if *export.addr, err = syscall.GetProcAddress(module, export.name); err != nil {
			syscall.FreeLibrary(module)
			return nil, fmt.Errorf("mimicor: %s has no export %s: %w", path, export.name, err)
		}
	}
	return d, nil
}

// call passes 32-bit arguments sign-extended, as the exports' C signature does, and keeps
// the result's low 32 bits: on amd64 the rest of the register is undefined.
func call(export uintptr, a, b, c, d int32) int32 {
	r, _, _ := syscall.SyscallN(export, uintptr(a), uintptr(b), uintptr(c), uintptr(d))
	return int32(uint32(r))
}

// Kevent calls _kevent@16: it presses firstKey, or firstKey and secondKey together in mode
// TwoKeys, for KeyHoldMS milliseconds, each event with scanCode (0 or 1). It returns OK.
func (d *DLL) Kevent(firstKey, scanCode, secondKey, mode int32) int32 {
	return call(d.kevent, firstKey, scanCode, secondKey, mode)
}

// Mevent calls _mevent@16: it moves the cursor to the foreground window's outer top-left
// corner plus the offsets and performs action (LeftPress to RightDoubleClick). It returns OK,
// or Refused for an action outside FirstAction..LastAction. reserved is ignored.
func (d *DLL) Mevent(action, offsetX, offsetY, reserved int32) int32 {
	return call(d.mevent, action, offsetX, offsetY, reserved)
}

// ErrShortRecord is returned by Mspos for a record too short to hold the window handle,
// which the DLL would read past its end.
var ErrShortRecord = errors.New("mimicor: the record is shorter than its window handle's " +
	strconv.Itoa(RecordHandleOffset+4) + " bytes")

// Mspos calls _mspos@16 with the host's record, whose 4-byte window handle lies at
// RecordHandleOffset. In mode Relative (any mode but Absolute) it activates that window and
// places the cursor at its outer top-left corner plus (x+HostOriginX, y+HostOriginY); in mode
// Absolute at (x, y) on the screen. It returns OK, or Refused for a nil record in mode Relative.
// A non-nil record too short for the handle is not passed on: the error is ErrShortRecord.
func (d *DLL) Mspos(record []byte, x, y, mode int32) (int32, error) {
	if record == nil {
		return call(d.mspos, 0, x, y, mode), nil
	}
	if len(record) < RecordHandleOffset+4 {
		return 0, ErrShortRecord
	}
	r, _, _ := syscall.SyscallN(d.mspos, uintptr(unsafe.Pointer(&record[0])), uintptr(x), uintptr(y), uintptr(mode))
	return int32(uint32(r)), nil
}

// PressKey presses the key of the virtual-key code key (FirstKey..LastKey) and releases it
// KeyHoldMS milliseconds later.
func (d *DLL) PressKey(key int32) int32 { return d.Kevent(key, 0, 0, OneKey) }

// PressKeys presses first and second together, holds them KeyHoldMS milliseconds and
// releases first, then second.
func (d *DLL) PressKeys(first, second int32) int32 { return d.Kevent(first, 0, second, TwoKeys) }

// The mouse actions, each at (x, y) from the foreground window's outer top-left corner.

// LeftPress presses the left button at (x, y) from the foreground window's outer corner.
func (d *DLL) LeftPress(x, y int32) int32 { return d.Mevent(LeftPress, x, y, 0) }

// LeftRelease releases the left button at (x, y) from the foreground window's outer corner.
func (d *DLL) LeftRelease(x, y int32) int32 { return d.Mevent(LeftRelease, x, y, 0) }

// RightPress presses the right button at (x, y) from the foreground window's outer corner.
func (d *DLL) RightPress(x, y int32) int32 { return d.Mevent(RightPress, x, y, 0) }

// RightRelease releases the right button at (x, y) from the foreground window's outer corner.
func (d *DLL) RightRelease(x, y int32) int32 { return d.Mevent(RightRelease, x, y, 0) }

// MiddlePress presses the middle button at (x, y) from the foreground window's outer corner.
func (d *DLL) MiddlePress(x, y int32) int32 { return d.Mevent(MiddlePress, x, y, 0) }

// MiddleRelease releases the middle button at (x, y) from the foreground window's outer corner.
func (d *DLL) MiddleRelease(x, y int32) int32 { return d.Mevent(MiddleRelease, x, y, 0) }

// LeftClick clicks the left button at (x, y) from the foreground window's outer corner.
func (d *DLL) LeftClick(x, y int32) int32 { return d.Mevent(LeftClick, x, y, 0) }

// RightClick clicks the right button at (x, y) from the foreground window's outer corner.
func (d *DLL) RightClick(x, y int32) int32 { return d.Mevent(RightClick, x, y, 0) }

// LeftDoubleClick double-clicks the left button at (x, y) from the foreground window's outer corner.
func (d *DLL) LeftDoubleClick(x, y int32) int32 { return d.Mevent(LeftDoubleClick, x, y, 0) }

// RightDoubleClick double-clicks the right button at (x, y) from the foreground window's outer corner.
func (d *DLL) RightDoubleClick(x, y int32) int32 { return d.Mevent(RightDoubleClick, x, y, 0) }

// MoveTo places the cursor at (x, y) on the screen, where a monitor left of or above the
// primary one has negative coordinates.
func (d *DLL) MoveTo(x, y int32) int32 {
	status, _ := d.Mspos(nil, x, y, Absolute)
	return status
}

// MoveIntoWindow activates the window of handle window (an HWND of the calling thread) and
// places the cursor at its outer top-left corner plus (x+HostOriginX, y+HostOriginY), through
// a host record it builds. A handle that does not fit the record's 32 bits is an error, and
// nothing is called.
func (d *DLL) MoveIntoWindow(window uintptr, x, y int32) (int32, error) {
	// Window handles are 32-bit values, sign-extended on 64-bit Windows.
	if uint64(window) != uint64(int64(int32(window))) && uint64(window) != uint64(uint32(window)) {
		return 0, fmt.Errorf("mimicor: window handle %#x does not fit the record's 32 bits", uint64(window))
	}
	record := make([]byte, RecordHandleOffset+4)
	binary.LittleEndian.PutUint32(record[RecordHandleOffset:], uint32(window))
	return d.Mspos(record, x, y, Relative)
}
