# What several scripts share; they source it. It needs nothing but bash, sed and awk, so that
# scripts/setup can source it on a new machine before anything is installed.

lib_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Wine for the 32-bit programs (the demonstration), and what the conditions add: 64-bit Wine for
# a WOW64 prefix, and the 32-bit Xinerama library for several monitors. A Debian root installs both.
wine_packages=(wine wine32:i386)
wine_condition_packages=(wine64 libxinerama1:i386)
# Go, whose other Debian release's version builds the Go module in a root too.
go_packages=(golang-go)

# The one LLVM major version of cmake/llvm.cmake.
llvm_major() {
    sed -n 's/^set(LLVM_MAJOR \([0-9]*\))$/\1/p' "$lib_root/cmake/llvm.cmake"
}

# A value of cmake/node.cmake by name: node_value NODE_CACHE.
node_value() {
    sed -n "s/^set($1 \\(.*\\))$/\\1/p" "$lib_root/cmake/node.cmake"
}

# Prints the "figure:" lines of a CTest log, each after INDENT and the name of the condition
# whose test printed it.
figures() {
    awk -v indent="${2:-}" '/^[0-9]+\/[0-9]+ Testing: / { test = $3 }
        /^figure: / { sub(/^figure: /, ""); where = test ~ /\// ? substr(test, 1, index(test, "/") - 1) ": " : ""
                      print indent where $0 }' "$1"
}
