// Reads the short import members of a COFF import library (an ar archive).
#pragma once

#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

// One short import member: what a host's symbol imports, from which DLL, and how.
struct ShortImport {
    uint16_t ordinal;  // the ordinal imported, for IMPORT_ORDINAL; else a hint
    uint16_t type;     // bits 0-1: code, data, const; bits 2-4: name type
    std::string symbol;
    std::string dll;
    std::string exportName;  // IMPORT_NAME_EXPORTAS only: the name imported, after the DLL's
};

// Name types of a short import.
enum { IMPORT_ORDINAL = 0, IMPORT_NAME = 1, IMPORT_NAME_NOPREFIX = 2, IMPORT_NAME_UNDECORATE = 3, IMPORT_NAME_EXPORTAS = 4 };

// Lists the short import members of an archive; empty when it is not one.
inline std::vector<ShortImport> short_imports(const std::vector<uint8_t>& bytes)
{
    std::vector<ShortImport> imports;
    if (bytes.size() < 8 || std::string(bytes.begin(), bytes.begin() + 8) != "!<arch>\n")
        return imports;
    for (size_t at = 8; at + 60 <= bytes.size();) {
        const size_t size = strtoul(std::string(bytes.begin() + at + 48, bytes.begin() + at + 58).c_str(), nullptr, 10);
        const size_t body = at + 60;
        if (body + size > bytes.size())
            break;
        // Sig1 0, Sig2 0xFFFF, then version, machine, time stamp, size of data, hint, type, names.
        if (size > 22 && bytes[body] == 0 && bytes[body + 1] == 0 && bytes[body + 2] == 0xff && bytes[body + 3] == 0xff) {
            ShortImport entry;
            entry.ordinal = static_cast<uint16_t>(bytes[body + 16] | bytes[body + 17] << 8);
            entry.type = static_cast<uint16_t>(bytes[body + 18] | bytes[body + 19] << 8);
            size_t name = body + 20;
            for (; name < body + size && bytes[name] != 0; ++name)
                entry.symbol += static_cast<char>(bytes[name]);
            for (++name; name < body + size && bytes[name] != 0; ++name)
                entry.dll += static_cast<char>(bytes[name]);
            for (++name; name < body + size && bytes[name] != 0; ++name)
                entry.exportName += static_cast<char>(bytes[name]);
            imports.push_back(entry);
        }
        at = body + size + (size & 1);
    }
    return imports;
}

// The name the loader looks up for a short import, as the linker derives it.
inline std::string import_name(const ShortImport& entry)
{
    const int nameType = (entry.type >> 2) & 7;
    std::string name = entry.symbol;
    if (nameType == IMPORT_ORDINAL)
        return "(ordinal)";
    if (nameType == IMPORT_NAME_EXPORTAS)
        return entry.exportName;
    if (nameType >= IMPORT_NAME_NOPREFIX && !name.empty() && (name[0] == '_' || name[0] == '@' || name[0] == '?'))
        name.erase(0, 1);
    if (nameType == IMPORT_NAME_UNDECORATE && name.find('@') != std::string::npos)
        name.erase(name.find('@'));
    return name;
}
