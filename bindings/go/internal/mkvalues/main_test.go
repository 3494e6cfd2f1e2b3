package main

import (
	"bytes"
	"os"
	"testing"
)

// The committed values.go is what the header gives today: a value changed in the header
// and not regenerated fails here.
func TestValuesMatchHeader(t *testing.T) {
	header, err := os.Open("../../../../include/mimicor.h")
	if err != nil {
		t.Fatalf("the header, read from the repository: %v", err)
	}
	defer header.Close()
	want, err := generate(header)
	if err != nil {
		t.Fatal(err)
	}
	got, err := os.ReadFile("../../values.go")
	if err != nil {
		t.Fatal(err)
	}
	if !bytes.Equal(got, want) {
		t.Errorf("values.go differs from what include/mimicor.h gives; regenerate it:\n"+
			"go run ./internal/mkvalues ../../include/mimicor.h values.go\nwant:\n%s", want)
	}
}
