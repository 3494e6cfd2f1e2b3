//go:build windows && (386 || amd64)

package mimicor_test

import (
	"log"

	mimicor "github.com/mimicor/mimicor/bindings/go"
)

// A program with Mimicor.dll beside it clicks into the window in front and saves with Ctrl+S.
func Example() {
	dll, err := mimicor.Load("")
	if err != nil {
		log.Fatal(err)
	}
	dll.LeftClick(120, 80) // from the front window's outer top-left corner
	dll.PressKeys(0x11, 0x53)
}

// The cursor into a window of the program's own, by its handle.
func ExampleDLL_MoveIntoWindow() {
	dll, err := mimicor.Load(`C:\Program Files\Host\Mimicor.dll`)
	if err != nil {
		log.Fatal(err)
	}
	var window uintptr // an HWND from CreateWindowEx, on this thread
	if _, err := dll.MoveIntoWindow(window, 10, 10); err != nil {
		log.Fatal(err)
	}
}
