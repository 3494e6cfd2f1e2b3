// Makes every short import of an import library import its symbol's exact name
// (IMPORT_NAME), as MSVC's lib tool does for decorated __stdcall names: the
// symbol _kevent@16 then imports the export "_kevent@16". llvm-dlltool writes
// the MinGW name type instead, which would drop the leading underscore.
// Usage: import-names IN OUT
#include <stdio.h>

#include <fstream>
#include <iterator>

#include "tools/import_library.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: import-names IN OUT\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<ShortImport> imports = short_imports(bytes);
    if (imports.empty()) {
        fprintf(stderr, "import-names: %s has no short import members\n", argv[1]);
        return 1;
    }
    for (const ShortImport& entry : imports) {
        const uint16_t type = static_cast<uint16_t>((entry.type & ~(7u << 2)) | IMPORT_NAME << 2);
        bytes[entry.typeOffset] = static_cast<uint8_t>(type & 0xff);
        bytes[entry.typeOffset + 1] = static_cast<uint8_t>(type >> 8);
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
