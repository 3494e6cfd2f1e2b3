# Writes OUT, the header that tells mimicor-check which Mimicor.dll it was built with:
# the SHA-256 of DLL and the version. Rewritten only when it changes.
file(SHA256 ${DLL} sha256)
file(WRITE ${OUT}.new "// Written by the build after Mimicor.dll is linked.\n"
    "#define BUILT_DLL_SHA256 \"${sha256}\"\n"
    "#define BUILT_DLL_VERSION \"${VERSION}\"\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
