//go:build !(windows && (386 || amd64))

package mimicor

// Building for any other target stops here, with this name in the compiler's message.
var _ = mimicor_builds_only_for_windows_386_and_windows_amd64
