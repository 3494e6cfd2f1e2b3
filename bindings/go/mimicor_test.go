//go:build windows && (386 || amd64)

package mimicor

import (
	"encoding/binary"
	"errors"
	"flag"
	"os"
	"os/exec"
	"path/filepath"
	"runtime"
	"strings"
	"syscall"
	"testing"
	"time"
	"unsafe"
)

var (
	negativeMonitor = flag.String("negative-monitor", "no", "yes: a monitor lies left of the primary one, at (-1024, 0)")
	otherDLL        = flag.String("other-dll", "", "Mimicor.dll of the other bitness, which must not load")
)

var (
	user32               = syscall.NewLazyDLL("user32.dll")
	procCreateWindowEx   = user32.NewProc("CreateWindowExW")
	procDestroyWindow    = user32.NewProc("DestroyWindow")
	procSetForeground    = user32.NewProc("SetForegroundWindow")
	procGetForeground    = user32.NewProc("GetForegroundWindow")
	procSetActiveWindow  = user32.NewProc("SetActiveWindow")
	procGetActiveWindow  = user32.NewProc("GetActiveWindow")
	procGetWindowRect    = user32.NewProc("GetWindowRect")
	procGetCursorPos     = user32.NewProc("GetCursorPos")
	procSetCursorPos     = user32.NewProc("SetCursorPos")
	procPeekMessage      = user32.NewProc("PeekMessageW")
	procTranslateMessage = user32.NewProc("TranslateMessage")
	procDispatchMessage  = user32.NewProc("DispatchMessageW")
)

type point struct{ X, Y int32 }
type rect struct{ Left, Top, Right, Bottom int32 }

// pump handles this thread's messages for d, so that its windows answer.
func pump(d time.Duration) {
	var msg [64]byte // MSG, with room on either bitness
	for end := time.Now().Add(d); ; {
		for {
			if r, _, _ := procPeekMessage.Call(uintptr(unsafe.Pointer(&msg)), 0, 0, 0, 1); r == 0 {
				break
			}
			procTranslateMessage.Call(uintptr(unsafe.Pointer(&msg)))
			procDispatchMessage.Call(uintptr(unsafe.Pointer(&msg)))
		}
		if time.Now().After(end) {
			return
		}
		time.Sleep(5 * time.Millisecond)
	}
}

func cursor() point {
	var p point
	procGetCursorPos.Call(uintptr(unsafe.Pointer(&p)))
	return p
}

// cursorSettles waits for the cursor to reach want, as Wine moves it asynchronously, and
// returns where it is.
func cursorSettles(want point) point {
	for end := time.Now().Add(time.Second); cursor() != want && time.Now().Before(end); {
		pump(10 * time.Millisecond)
	}
	return cursor()
}

func park(t *testing.T, at point) {
	procSetCursorPos.Call(uintptr(at.X), uintptr(at.Y))
	if got := cursorSettles(at); got != at {
		t.Fatalf("could not park the cursor at %v: it is at %v", at, got)
	}
}

func windowRect(window uintptr) rect {
	var r rect
	procGetWindowRect.Call(window, uintptr(unsafe.Pointer(&r)))
	return r
}

func activeWindow() uintptr { r, _, _ := procGetActiveWindow.Call(); return r }

// newWindow makes a top-level window of this thread at (left, top), destroyed at the end.
func newWindow(t *testing.T, title string, left, top int32) uintptr {
	class, _ := syscall.UTF16PtrFromString("STATIC")
	name, _ := syscall.UTF16PtrFromString(title)
	const overlappedVisible = 0x00CF0000 | 0x10000000 // WS_OVERLAPPEDWINDOW | WS_VISIBLE
	window, _, err := procCreateWindowEx.Call(0, uintptr(unsafe.Pointer(class)), uintptr(unsafe.Pointer(name)),
		overlappedVisible, uintptr(left), uintptr(top), 300, 200, 0, 0, 0, 0)
	if window == 0 {
		t.Fatalf("CreateWindowEx: %v", err)
	}
	t.Cleanup(func() { procDestroyWindow.Call(window) })
	pump(50 * time.Millisecond)
	return window
}

// toFront brings window to the front, as a program just started may.
func toFront(t *testing.T, window uintptr) {
	for i := 0; i < 40; i++ {
		if r, _, _ := procGetForeground.Call(); r == window {
			return
		}
		procSetForeground.Call(window)
		pump(50 * time.Millisecond)
	}
	t.Fatal("the test's window did not come to the front")
}

func loadBeside(t *testing.T) *DLL {
	d, err := Load("")
	if err != nil {
		t.Fatal(err)
	}
	return d
}

func TestLoad(t *testing.T) {
	d := loadBeside(t)
	exe, _ := os.Executable()
	if want := filepath.Join(filepath.Dir(exe), "Mimicor.dll"); d.Path != want {
		t.Errorf("loaded %s, want the DLL beside the program, %s", d.Path, want)
	}
	if again, _ := Load(""); again != d {
		t.Error("a second Load(\"\") loaded the DLL again")
	}
}

// copyFile copies from into dir/name and returns its path.
func copyFile(t *testing.T, from, dir, name string) string {
	data, err := os.ReadFile(from)
	if err != nil {
		t.Fatal(err)
	}
	to := filepath.Join(dir, name)
	if err := os.MkdirAll(dir, 0o755); err != nil {
		t.Fatal(err)
	}
	if err := os.WriteFile(to, data, 0o644); err != nil {
		t.Fatal(err)
	}
	return to
}

func TestLoadErrors(t *testing.T) {
	temp := t.TempDir()
	// Read by a 32-bit program under WOW64, System32 is the 32-bit one.
	system := filepath.Join(os.Getenv("SystemRoot"), "System32")
	cases := []struct {
		name   string
		path   func() string
		errno  syscall.Errno
		naming []string
	}{
		{"no such file", func() string { return filepath.Join(temp, "none", "Mimicor.dll") },
			syscall.ERROR_MOD_NOT_FOUND, nil},
		{"another DLL, without the exports", func() string {
			return copyFile(t, filepath.Join(system, "version.dll"), filepath.Join(temp, "other"), "Mimicor.dll")
		}, syscall.ERROR_PROC_NOT_FOUND, []string{KeventName}},
		{"the DLL of the other bitness", func() string {
			if *otherDLL == "" {
				t.Skip("no -other-dll given")
			}
			return *otherDLL
		}, errorBadExeFormat, []string{"needs the"}},
	}
	for _, c := range cases {
		t.Run(c.name, func(t *testing.T) {
			path := c.path()
			d, err := Load(path)
			if err == nil {
				t.Fatalf("Load(%s) loaded %v", path, d)
			}
			if !errors.Is(err, c.errno) {
				t.Errorf("the error %q is not the system's %d (%v)", err, uintptr(c.errno), c.errno)
			}
			for _, part := range append(c.naming, path) {
				if !strings.Contains(err.Error(), part) {
					t.Errorf("the error %q does not name %q", err, part)
				}
			}
		})
	}
}

// The cursor to a screen point, and the host record's path into a window of the test's own.
func TestCursor(t *testing.T) {
	runtime.LockOSThread() // the windows, SetActiveWindow and the DLL's calls on one thread
	defer runtime.UnlockOSThread()
	d := loadBeside(t)
	host := newWindow(t, "host", 200, 150)
	other := newWindow(t, "other", 600, 400)
	toFront(t, other)
	corner := windowRect(host)
	if corner.Left != 200 || corner.Top != 150 {
		t.Fatalf("the host window's corner is at (%d, %d), want (200, 150)", corner.Left, corner.Top)
	}
	record := func(size int) []byte {
		r := make([]byte, size)
		for i := range r {
			r[i] = 0xEE // nothing but the handle is read
		}
		if size >= RecordHandleOffset+4 {
			binary.LittleEndian.PutUint32(r[RecordHandleOffset:], uint32(host))
		}
		return r
	}
	away := point{800, 640} // on the screen a DPI-unaware program sees at 150%, 853x683
	cases := []struct {
		name      string
		call      func() (int32, error)
		status    int32
		wantErr   bool
		at        point // away: the cursor stays where it was
		activates bool
		skip      string
	}{
		{"MoveTo", func() (int32, error) { return d.MoveTo(10, 20), nil }, OK, false, point{10, 20}, false, ""},
		{"MoveTo elsewhere", func() (int32, error) { return d.MoveTo(700, 500), nil }, OK, false, point{700, 500}, false, ""},
		{"MoveTo left of the primary monitor", func() (int32, error) { return d.MoveTo(-500, 300), nil },
			OK, false, point{-500, 300}, false, map[bool]string{false: "no monitor left of the primary one"}[*negativeMonitor == "yes"]},
		{"MoveIntoWindow", func() (int32, error) { return d.MoveIntoWindow(host, 0, 0) },
			OK, false, point{200 + HostOriginX, 150 + HostOriginY}, true, ""},
		{"MoveIntoWindow with offsets", func() (int32, error) { return d.MoveIntoWindow(host, 40, -10) },
			OK, false, point{200 + 40 + HostOriginX, 150 - 10 + HostOriginY}, true, ""},
		{"Mspos mode 2 is relative", func() (int32, error) { return d.Mspos(record(RecordHandleOffset+4), 5, 6, 2) },
			OK, false, point{205 + HostOriginX, 156 + HostOriginY}, true, ""},
		{"Mspos with a longer record", func() (int32, error) { return d.Mspos(record(200), 7, 8, Relative) },
			OK, false, point{207 + HostOriginX, 158 + HostOriginY}, true, ""},
		{"Mspos absolute", func() (int32, error) { return d.Mspos(record(RecordHandleOffset+4), 100, 120, Absolute) },
			OK, false, point{100, 120}, false, ""},
		{"Mspos refuses no record", func() (int32, error) { return d.Mspos(nil, 1, 2, Relative) },
			Refused, false, away, false, ""},
		{"Mspos short record not passed on", func() (int32, error) { return d.Mspos(record(RecordHandleOffset+3), 1, 2, Relative) },
			0, true, away, false, ""},
		{"MoveIntoWindow handle beyond 32 bits not passed on", func() (int32, error) {
			return d.MoveIntoWindow(uintptr(uint64(host)|uint64(1)<<32), 0, 0)
		}, 0, true, away, false, map[bool]string{true: "every 32-bit handle fits"}[unsafe.Sizeof(uintptr(0)) == 4]},
	}
	for _, c := range cases {
		if c.skip != "" {
			t.Logf("%s: skipped: %s", c.name, c.skip)
			continue
		}
		park(t, away)
		procSetActiveWindow.Call(other)
		if activeWindow() != other {
			t.Fatalf("%s: the other window could not be made active", c.name)
		}
		status, err := c.call()
		if (err != nil) != c.wantErr {
			t.Errorf("%s: error %v, want an error: %v", c.name, err, c.wantErr)
		}
		if status != c.status {
			t.Errorf("%s: status %d, want %d", c.name, status, c.status)
		}
		if got := cursorSettles(c.at); got != c.at {
			t.Errorf("%s: the cursor is at %v, want %v", c.name, got, c.at)
		}
		if want := map[bool]uintptr{true: host, false: other}[c.activates]; activeWindow() != want {
			t.Errorf("%s: the active window is %#x, want %#x", c.name, activeWindow(), want)
		}
	}
}

// watcher starts the test tools' input watcher beside the test binary and returns a
// function that waits for the next n events, or a short while for none, and returns them.
func watcher(t *testing.T) func(n int) []string {
	exe, _ := os.Executable()
	dir := t.TempDir()
	events, stop := filepath.Join(dir, "events.txt"), filepath.Join(dir, "stop")
	cmd := exec.Command(filepath.Join(filepath.Dir(exe), "input_watcher.exe"), events, stop)
	if err := cmd.Start(); err != nil {
		t.Fatal(err)
	}
	t.Cleanup(func() {
		os.WriteFile(stop, nil, 0o644)
		if err := cmd.Wait(); err != nil {
			t.Errorf("input_watcher: %v", err)
		}
	})
	seen := 0
	lines := func() []string {
		data, _ := os.ReadFile(events)
		all := strings.SplitAfter(string(data), "\n")
		var whole []string
		for _, line := range all {
			if strings.HasSuffix(line, "\n") {
				whole = append(whole, strings.TrimRight(line, "\r\n"))
			}
		}
		return whole
	}
	next := func(n int) []string {
		wait := 2 * time.Second
		if n == 0 {
			wait = 200 * time.Millisecond
		}
		for end := time.Now().Add(wait); len(lines()) < seen+n && time.Now().Before(end); {
			pump(10 * time.Millisecond)
		}
		pump(50 * time.Millisecond) // for an event too many
		got := lines()[seen:]
		seen += len(got)
		return got
	}
	if ready := next(1); len(ready) != 1 || ready[0] != "ready" {
		t.Fatalf("input_watcher wrote %q, want ready", ready)
	}
	return next
}

// The keys and buttons that reach the input stream, and where each mouse action clicks.
func TestInput(t *testing.T) {
	runtime.LockOSThread()
	defer runtime.UnlockOSThread()
	d := loadBeside(t)
	front := newWindow(t, "front", 250, 200)
	toFront(t, front)
	events := watcher(t)
	down := func(what string) string { return what + " down" }
	up := func(what string) string { return what + " up" }
	const a, b, c = "key 0x41", "key 0x42", "key 0x43"
	keyDown := func(k string) string { return "key down " + strings.TrimPrefix(k, "key ") }
	keyUp := func(k string) string { return "key up " + strings.TrimPrefix(k, "key ") }
	left, right, middle := "button left", "button right", "button middle"
	none := point{-1, -1}
	cases := []struct {
		name   string
		call   func() int32
		status int32
		events []string
		at     point // from the front window's outer corner; none: the cursor stays
	}{
		{"PressKey", func() int32 { return d.PressKey(0x41) }, OK, []string{keyDown(a), keyUp(a)}, none},
		{"PressKeys", func() int32 { return d.PressKeys(0x41, 0x42) }, OK,
			[]string{keyDown(a), keyDown(b), keyUp(a), keyUp(b)}, none},
		{"Kevent mode 2 is one key", func() int32 { return d.Kevent(0x43, 0, 0x42, 2) }, OK,
			[]string{keyDown(c), keyUp(c)}, none},
		{"Kevent scan code 1", func() int32 { return d.Kevent(0x42, 1, 0x43, TwoKeys) }, OK,
			[]string{keyDown(b), keyDown(c), keyUp(b), keyUp(c)}, none},
		{"LeftPress", func() int32 { return d.LeftPress(40, 50) }, OK, []string{down(left)}, point{40, 50}},
		{"LeftRelease", func() int32 { return d.LeftRelease(45, 55) }, OK, []string{up(left)}, point{45, 55}},
		{"RightPress", func() int32 { return d.RightPress(50, 60) }, OK, []string{down(right)}, point{50, 60}},
		{"RightRelease", func() int32 { return d.RightRelease(55, 65) }, OK, []string{up(right)}, point{55, 65}},
		{"MiddlePress", func() int32 { return d.MiddlePress(60, 70) }, OK, []string{down(middle)}, point{60, 70}},
		{"MiddleRelease", func() int32 { return d.MiddleRelease(65, 75) }, OK, []string{up(middle)}, point{65, 75}},
		{"LeftClick", func() int32 { return d.LeftClick(70, 80) }, OK, []string{down(left), up(left)}, point{70, 80}},
		{"RightClick", func() int32 { return d.RightClick(75, 85) }, OK, []string{down(right), up(right)}, point{75, 85}},
		{"LeftDoubleClick", func() int32 { return d.LeftDoubleClick(80, 90) }, OK,
			[]string{down(left), up(left), down(left), up(left)}, point{80, 90}},
		{"RightDoubleClick", func() int32 { return d.RightDoubleClick(85, 95) }, OK,
			[]string{down(right), up(right), down(right), up(right)}, point{85, 95}},
		{"Mevent ignores reserved", func() int32 { return d.Mevent(LeftClick, 90, 100, 7) }, OK,
			[]string{down(left), up(left)}, point{90, 100}},
		{"Mevent refuses action 10", func() int32 { return d.Mevent(LastAction+1, 5, 5, 0) }, Refused, nil, none},
		{"Mevent refuses action -1", func() int32 { return d.Mevent(FirstAction-1, 5, 5, 0) }, Refused, nil, none},
	}
	away := point{800, 640} // on the screen a DPI-unaware program sees at 150%, 853x683
	for _, c := range cases {
		park(t, away)
		status := c.call()
		got := events(len(c.events))
		if status != c.status {
			t.Errorf("%s: status %d, want %d", c.name, status, c.status)
		}
		if strings.Join(got, "|") != strings.Join(c.events, "|") {
			t.Errorf("%s: the watcher saw %q, want %q", c.name, got, c.events)
		}
		want := away
		if c.at != none {
			corner := windowRect(front)
			want = point{corner.Left + c.at.X, corner.Top + c.at.Y}
		}
		if at := cursorSettles(want); at != want {
			t.Errorf("%s: the cursor is at %v, want %v", c.name, at, want)
		}
	}
}
