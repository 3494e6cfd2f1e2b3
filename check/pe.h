// A small reader of 32-bit PE images: what the image tests and mimicor-check look at.
// Every read is bounded by the file: no input makes it read outside its bytes or loop
// for longer than the file is long. The version walk is bounded more tightly still: by
// each node's own end, the end of the section that holds the resource, and the limits below.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

struct Section {
    std::string name;
    uint32_t virtualAddress;
    uint32_t virtualSize;
    uint32_t rawOffset;
    uint32_t rawSize;
    uint32_t characteristics;
};

struct Image {
    std::vector<uint8_t> bytes;
    bool isPe = false;         // an MZ header pointing at a PE signature
    uint32_t headersEnd = 0;   // where the section table ends, from the start of the file
    uint16_t machine = 0;
    uint32_t timeDateStamp = 0;
    uint16_t characteristics = 0;
    uint16_t magic = 0;
    uint32_t entryPoint = 0;
    uint32_t imageBase = 0;
    uint16_t osMajor = 0, osMinor = 0, subsystemMajor = 0, subsystemMinor = 0;
    uint16_t dllCharacteristics = 0;
    uint32_t directoryRva[16] = {};
    uint32_t directorySize[16] = {};
    std::vector<Section> sections;
};

// Data directory indexes.
enum {
    EXPORTS = 0, IMPORTS = 1, RESOURCES = 2, RELOCATIONS = 5, DEBUG = 6, TLS = 9, LOAD_CONFIG = 10, BOUND_IMPORTS = 11,
    DELAY_IMPORTS = 13
};

// The section that holds an RVA, or nullptr.
const Section* section_of(const Image& image, uint32_t rva);

// Limits on what a table read from the file may hold; a real image is far below them.
const uint32_t MAX_IMPORT_DLLS = 256;
const uint32_t MAX_IMPORTS = 4096;  // function names, over all DLLs
const uint32_t MAX_EXPORT_NAMES = 4096;
const uint32_t MAX_STRING = 4096;
const uint32_t MAX_GUARD_FUNCTIONS = 4096;
const uint32_t MAX_VERSION_NODES = 1000;
const uint32_t MAX_VERSION_TEXT = 64 * 1024;  // bytes of the keys and values kept

// Parses a file's bytes; isPe is false, and nothing else is read, when they hold no PE signature.
Image parse_image(std::vector<uint8_t> bytes);

// Reads the file at path; an empty image when it is not a 32-bit PE file.
Image read_image(const std::string& path);

// Whether length bytes from offset lie inside the file.
bool in_file(const Image& image, uint32_t offset, uint32_t length);

// The file offset of an RVA, or 0 when no section holds it.
uint32_t offset_of(const Image& image, uint32_t rva);

// Little-endian reads at a file offset; 0 beyond the end.
uint16_t u16(const Image& image, uint32_t offset);
uint32_t u32(const Image& image, uint32_t offset);

// The NUL-terminated string at an RVA, at most MAX_STRING characters.
std::string string_at(const Image& image, uint32_t rva);

struct Export {
    uint32_t ordinal;
    std::string name;
    uint32_t rva;
};
struct ExportTable {
    std::string moduleName;
    uint32_t base = 0;
    uint32_t functions = 0;
    std::vector<Export> named;  // in the name table's order
};
ExportTable read_exports(const Image& image);

// Imported function names by DLL name; "#N" for an import by ordinal.
std::map<std::string, std::vector<std::string>> read_imports(const Image& image);

// The strings of the version resource's StringFileInfo, and its fixed file and product versions.
// A walk that reaches MAX_VERSION_NODES or MAX_VERSION_TEXT stops there and sets tooLarge;
// one that meets a node shorter than a node's header stops there too, keeping what it read.
struct VersionInfo {
    bool found = false;
    bool tooLarge = false;
    uint32_t fileVersion[4] = {};
    uint32_t productVersion[4] = {};
    std::map<std::string, std::string> strings;
};
VersionInfo read_version(const Image& image);

// The 32-bit load configuration's fields that the loaders read, and the guard function table's
// RVAs. Addresses are VAs, as in the file.
struct LoadConfig {
    bool found = false;
    uint32_t size = 0;
    uint32_t securityCookie = 0, seHandlerTable = 0, seHandlerCount = 0;
    uint32_t guardCheckFunctionPointer = 0, guardDispatchFunctionPointer = 0;
    uint32_t guardFunctionTable = 0, guardFunctionCount = 0, guardFlags = 0;
    uint32_t guardIatTable = 0, guardIatCount = 0, guardLongJumpTable = 0, guardLongJumpCount = 0;
    std::vector<uint32_t> guardFunctions;
};
LoadConfig read_load_config(const Image& image);

// One entry of the debug directory; a CodeView entry names its PDB.
struct DebugEntry {
    uint32_t type;
    uint32_t timeDateStamp;
    uint32_t codeViewSignature;  // 'RSDS' for a PDB 7.0 reference
    uint8_t pdbGuid[16];
    uint32_t pdbAge;
    std::string pdbName;
};
std::vector<DebugEntry> read_debug_entries(const Image& image);
