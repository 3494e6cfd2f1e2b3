// Writes a copy of Mimicor.dll with one defect that mimicor-check must name, for its tests
// under Wine: each kind is a way a broken build or a wrong DLL differs from the real one.
//   bad_dll KIND IN OUT
//   module-name-ff         the export table names the module "Mimi\xFFor.dll"
//   module-name-lowercase  ... "mimicor.dll", which a case-blind comparison would take
//   sleep-from-user32      Sleep imported from USER32.dll, not KERNEL32.dll
//   swapped-ordinals       _kevent@16 and _mevent@16 at each other's ordinals
//   program                the file marked a program, not a DLL
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pe/pe.h"

// Overwrites bytes at a file offset; false when they do not fit.
static bool put(std::vector<uint8_t>& bytes, uint32_t offset, const void* data, uint32_t size)
{
    if (offset == 0 || offset > bytes.size() || bytes.size() - offset < size)
        return false;
    memcpy(bytes.data() + offset, data, size);
    return true;
}

// The file offset of the import descriptor whose DLL name is name, 0 when there is none.
static uint32_t import_name_offset(const Image& image, const char* name)
{
    const uint32_t table = offset_of(image, image.directoryRva[IMPORTS]);
    for (uint32_t at = table; table != 0 && u32(image, at + IMPORT_DLL_NAME) != 0; at += IMPORT_DESCRIPTOR_SIZE)
        if (string_at(image, u32(image, at + IMPORT_DLL_NAME)) == name)
            return offset_of(image, u32(image, at + IMPORT_DLL_NAME));
    return 0;
}

// Makes the defect in the bytes; false for an unknown kind or one that does not fit the file.
static bool make_defect(const std::string& kind, std::vector<uint8_t>& bytes)
{
    const Image image = parse_image(bytes);
    const uint32_t exports = offset_of(image, image.directoryRva[EXPORTS]);
    const uint32_t moduleName = offset_of(image, u32(image, exports + EXPORT_MODULE_NAME));
    if (kind == "module-name-ff")
        return put(bytes, moduleName + 4, "\xff", 1);
    if (kind == "module-name-lowercase")
        return put(bytes, moduleName, "m", 1);
    if (kind == "sleep-from-user32")
        return put(bytes, import_name_offset(image, "KERNEL32.dll"), "USER32.dll\0\0", 12);
    if (kind == "swapped-ordinals") {
        const uint32_t ordinals = offset_of(image, u32(image, exports + EXPORT_ORDINALS));
        const uint16_t swapped[2] = {u16(image, ordinals + 2), u16(image, ordinals)};
        return put(bytes, ordinals, swapped, sizeof swapped);
    }
    if (kind == "program") {
        const uint32_t characteristics = u32(image, DOS_LFANEW) + PE_SIGNATURE_SIZE + COFF_CHARACTERISTICS;
        const uint16_t program = static_cast<uint16_t>(u16(image, characteristics) & ~FILE_IS_DLL);
        return put(bytes, characteristics, &program, sizeof program);
    }
    return false;
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: bad_dll KIND IN OUT\n");
        return 2;
    }
    std::ifstream in(argv[2], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!make_defect(argv[1], bytes)) {
        fprintf(stderr, "bad_dll: cannot make \"%s\" in %s\n", argv[1], argv[2]);
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
