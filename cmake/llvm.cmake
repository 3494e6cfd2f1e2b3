# The one LLVM release whose clang and lld build Mimicor.dll, its import library for MSVC
# and the MSVC-style test hosts: a major version that Debian 12 and 13 both carry.
# scripts/setup reads the number from this line.
set(LLVM_MAJOR 19)
