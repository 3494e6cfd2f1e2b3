// A small reader of PE images, PE32 and PE32+: what the image tests and mimicor-check look at.
// Every read is bounded by the file: no input makes it read outside its bytes or loop
// for longer than the file is long. The version walk is bounded more tightly still: by
// each node's own end, the end of the section that holds the resource, and the limits below.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "pe/machine.h"

// The headers' fields, each an offset from the start of its header or table entry, and
// the values of theirs that the reader, the file checks or the tests look for.
// A name ending in _SIZE is the size of a header or entry; one ending in _LENGTH is a field
// that holds a length in bytes. Only the fields that the reader or the tests touch are named.

// The DOS header: the "MZ" signature, and e_lfanew, the file offset of the PE signature.
const uint32_t DOS_MAGIC = 0;
const uint32_t DOS_LFANEW = 60;
const uint16_t MZ_SIGNATURE = 0x5a4d;
// The PE signature "PE\0\0"; the COFF file header follows it.
const uint32_t PE_SIGNATURE = 0x4550;
const uint32_t PE_SIGNATURE_SIZE = 4;

// The COFF file header.
const uint32_t COFF_MACHINE = 0;
const uint32_t COFF_SECTIONS = 2;
const uint32_t COFF_TIME_DATE_STAMP = 4;
const uint32_t COFF_OPTIONAL_LENGTH = 16;
const uint32_t COFF_CHARACTERISTICS = 18;
const uint32_t COFF_HEADER_SIZE = 20;
// Characteristics.
const uint16_t FILE_RELOCS_STRIPPED = 0x0001;
const uint16_t FILE_EXECUTABLE = 0x0002;
const uint16_t FILE_32BIT = 0x0100;
const uint16_t FILE_IS_DLL = 0x2000;

// The PE32 optional header, which ends in its data directories.
const uint32_t OPTIONAL_MAGIC = 0;
const uint32_t OPTIONAL_ENTRY_POINT = 16;
const uint32_t OPTIONAL_IMAGE_BASE = 28;
const uint32_t OPTIONAL_SECTION_ALIGNMENT = 32;
const uint32_t OPTIONAL_FILE_ALIGNMENT = 36;
const uint32_t OPTIONAL_OS_MAJOR = 40;
const uint32_t OPTIONAL_OS_MINOR = 42;
const uint32_t OPTIONAL_SUBSYSTEM_MAJOR = 48;
const uint32_t OPTIONAL_SUBSYSTEM_MINOR = 50;
const uint32_t OPTIONAL_IMAGE_LENGTH = 56;
const uint32_t OPTIONAL_HEADERS_LENGTH = 60;
const uint32_t OPTIONAL_SUBSYSTEM = 68;
const uint32_t OPTIONAL_DLL_CHARACTERISTICS = 70;
const uint32_t OPTIONAL_STACK_RESERVE = 72;
const uint32_t OPTIONAL_STACK_COMMIT = 76;
const uint32_t OPTIONAL_HEAP_RESERVE = 80;
const uint32_t OPTIONAL_HEAP_COMMIT = 84;
const uint32_t OPTIONAL_RVA_AND_SIZES = 92;  // how many data directories follow
const uint32_t OPTIONAL_DIRECTORIES = 96;
const uint16_t PE32_MAGIC = 0x10b;
// PE32+, the 64-bit optional header: the same fields up to here, but an 8-byte image base
// (no BaseOfData) and 8-byte stack and heap sizes, which move the directories.
const uint16_t PE32_PLUS_MAGIC = 0x20b;
const uint32_t OPTIONAL_PLUS_IMAGE_BASE = 24;
const uint32_t OPTIONAL_PLUS_RVA_AND_SIZES = 108;
const uint32_t OPTIONAL_PLUS_DIRECTORIES = 112;
const uint16_t SUBSYSTEM_WINDOWS_GUI = 2;
// DllCharacteristics.
const uint16_t DLL_HIGH_ENTROPY_VA = 0x0020;
const uint16_t DLL_DYNAMIC_BASE = 0x0040;
const uint16_t DLL_NX_COMPAT = 0x0100;
const uint16_t DLL_NO_SEH = 0x0400;
const uint16_t DLL_GUARD_CF = 0x4000;

// A data directory: an RVA and a length; the optional header holds at most DIRECTORY_ENTRIES.
const uint32_t DIRECTORY_RVA = 0;
const uint32_t DIRECTORY_LENGTH = 4;
const uint32_t DIRECTORY_SIZE = 8;
const uint32_t DIRECTORY_ENTRIES = 16;
// The optional header with every data directory, as linkers write it.
const uint32_t OPTIONAL_HEADER_SIZE = OPTIONAL_DIRECTORIES + DIRECTORY_ENTRIES * DIRECTORY_SIZE;

// A section header; the table of them follows the optional header.
const uint32_t SECTION_NAME = 0;
const uint32_t SECTION_NAME_SIZE = 8;
const uint32_t SECTION_VIRTUAL_LENGTH = 8;
const uint32_t SECTION_VIRTUAL_ADDRESS = 12;
const uint32_t SECTION_RAW_LENGTH = 16;
const uint32_t SECTION_RAW_OFFSET = 20;
const uint32_t SECTION_CHARACTERISTICS = 36;
const uint32_t SECTION_HEADER_SIZE = 40;
// Characteristics.
const uint32_t SECTION_INITIALIZED_DATA = 0x00000040;
const uint32_t SECTION_EXECUTE = 0x20000000;
const uint32_t SECTION_READ = 0x40000000;
const uint32_t SECTION_WRITE = 0x80000000;

// The export directory; its tables hold 4-byte RVAs, 4-byte name RVAs and 2-byte indexes.
const uint32_t EXPORT_MODULE_NAME = 12;
const uint32_t EXPORT_ORDINAL_BASE = 16;
const uint32_t EXPORT_FUNCTION_COUNT = 20;
const uint32_t EXPORT_NAME_COUNT = 24;
const uint32_t EXPORT_FUNCTIONS = 28;
const uint32_t EXPORT_NAMES = 32;
const uint32_t EXPORT_ORDINALS = 36;
const uint32_t EXPORT_DIRECTORY_SIZE = 40;

// An import descriptor; a zero DLL name ends their table. Each lookup entry is 4 bytes: an
// ordinal with the top bit set, else the RVA of a 2-byte hint followed by the function's name.
const uint32_t IMPORT_LOOKUP_TABLE = 0;
const uint32_t IMPORT_DLL_NAME = 12;
const uint32_t IMPORT_ADDRESS_TABLE = 16;
const uint32_t IMPORT_DESCRIPTOR_SIZE = 20;
const uint32_t IMPORT_HINT_SIZE = 2;
const uint32_t IMPORT_BY_ORDINAL = 0x80000000;  // in PE32+, entries are 8 bytes, this bit in the upper half

// A resource directory, followed by its named entries, then its entries by ID.
const uint32_t RESOURCE_NAMED_ENTRIES = 12;
const uint32_t RESOURCE_ID_ENTRIES = 14;
const uint32_t RESOURCE_DIRECTORY_SIZE = 16;
// A resource directory entry: a type, name or language, then the offset of what it points to
// from the start of the resource section: a directory when the top bit is set, else a data entry.
const uint32_t RESOURCE_ENTRY_ID = 0;
const uint32_t RESOURCE_ENTRY_OFFSET = 4;
const uint32_t RESOURCE_ENTRY_SIZE = 8;
const uint32_t RESOURCE_SUBDIRECTORY = 0x80000000;
// The type of the version resource, RT_VERSION.
const uint32_t VERSION_RESOURCE = 16;
// A resource data entry: the RVA and length of the resource's bytes.
const uint32_t RESOURCE_DATA_RVA = 0;
const uint32_t RESOURCE_DATA_LENGTH = 4;
const uint32_t RESOURCE_DATA_ENTRY_SIZE = 16;

// A node of the version resource's tree: this header, then its UTF-16 key and its NUL.
const uint32_t VERSION_NODE_LENGTH = 0;
const uint32_t VERSION_NODE_VALUE_LENGTH = 2;  // in characters for a text node, else in bytes
const uint32_t VERSION_NODE_TYPE = 4;
const uint32_t VERSION_NODE_HEADER_SIZE = 6;
const uint16_t VERSION_NODE_BINARY = 0;
const uint16_t VERSION_NODE_TEXT = 1;

// VS_FIXEDFILEINFO, the root node's value; each version is two 32-bit halves, high first.
const uint32_t FIXED_SIGNATURE = 0;
const uint32_t FIXED_STRUCT_VERSION = 4;
const uint32_t FIXED_FILE_VERSION_MS = 8;
const uint32_t FIXED_FILE_VERSION_LS = 12;
const uint32_t FIXED_PRODUCT_VERSION_MS = 16;
const uint32_t FIXED_PRODUCT_VERSION_LS = 20;
const uint32_t FIXED_FILE_INFO_SIZE = 52;
const uint32_t FIXED_FILE_INFO_MAGIC = 0xfeef04bd;

// A debug directory entry.
const uint32_t DEBUG_TIME_DATE_STAMP = 4;
const uint32_t DEBUG_TYPE = 12;
const uint32_t DEBUG_DATA_OFFSET = 24;  // the file offset of the entry's data
const uint32_t DEBUG_ENTRY_SIZE = 28;
const uint32_t DEBUG_TYPE_CODEVIEW = 2;
// A CodeView entry's data, for a PDB 7.0 reference: signature, GUID, age, then the PDB's name.
const uint32_t CODEVIEW_SIGNATURE = 0;
const uint32_t CODEVIEW_GUID = 4;
const uint32_t CODEVIEW_GUID_SIZE = 16;
const uint32_t CODEVIEW_AGE = 20;
const uint32_t CODEVIEW_PDB_NAME = 24;
const uint32_t CODEVIEW_RSDS = 0x53445352;  // "RSDS"

// The 32-bit load configuration: its own length, then the fields the loaders read.
const uint32_t LOAD_CONFIG_LENGTH = 0;
const uint32_t LOAD_CONFIG_SECURITY_COOKIE = 60;
const uint32_t LOAD_CONFIG_SE_HANDLER_TABLE = 64;
const uint32_t LOAD_CONFIG_SE_HANDLER_COUNT = 68;
const uint32_t LOAD_CONFIG_GUARD_CHECK = 72;
const uint32_t LOAD_CONFIG_GUARD_DISPATCH = 76;
const uint32_t LOAD_CONFIG_GUARD_FUNCTION_TABLE = 80;
const uint32_t LOAD_CONFIG_GUARD_FUNCTION_COUNT = 84;
const uint32_t LOAD_CONFIG_GUARD_FLAGS = 88;
const uint32_t LOAD_CONFIG_GUARD_IAT_TABLE = 104;
const uint32_t LOAD_CONFIG_GUARD_IAT_COUNT = 108;
const uint32_t LOAD_CONFIG_GUARD_LONG_JUMP_TABLE = 112;
const uint32_t LOAD_CONFIG_GUARD_LONG_JUMP_COUNT = 116;
// The 64-bit load configuration: the same fields, each address 8 bytes.
const uint32_t LOAD_CONFIG_PLUS_SECURITY_COOKIE = 88;
const uint32_t LOAD_CONFIG_PLUS_SE_HANDLER_TABLE = 96;
const uint32_t LOAD_CONFIG_PLUS_SE_HANDLER_COUNT = 104;
const uint32_t LOAD_CONFIG_PLUS_GUARD_CHECK = 112;
const uint32_t LOAD_CONFIG_PLUS_GUARD_DISPATCH = 120;
const uint32_t LOAD_CONFIG_PLUS_GUARD_FUNCTION_TABLE = 128;
const uint32_t LOAD_CONFIG_PLUS_GUARD_FUNCTION_COUNT = 136;
const uint32_t LOAD_CONFIG_PLUS_GUARD_FLAGS = 144;  // 4 bytes
const uint32_t LOAD_CONFIG_PLUS_GUARD_IAT_TABLE = 160;
const uint32_t LOAD_CONFIG_PLUS_GUARD_IAT_COUNT = 168;
const uint32_t LOAD_CONFIG_PLUS_GUARD_LONG_JUMP_TABLE = 176;
const uint32_t LOAD_CONFIG_PLUS_GUARD_LONG_JUMP_COUNT = 184;

// An entry of the x64 exception directory (.pdata): a function's start and end RVAs and its unwind data's.
const uint32_t RUNTIME_FUNCTION_BEGIN = 0;
const uint32_t RUNTIME_FUNCTION_END = 4;
const uint32_t RUNTIME_FUNCTION_UNWIND = 8;
const uint32_t RUNTIME_FUNCTION_SIZE = 12;

// The top nibble of GuardFlags: how many bytes of flags follow each RVA of the guard function table.
const uint32_t GUARD_STRIDE_SHIFT = 28;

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
    bool plus = false;  // PE32+: a 64-bit image
    uint32_t entryPoint = 0;
    uint64_t imageBase = 0;
    uint16_t osMajor = 0, osMinor = 0, subsystemMajor = 0, subsystemMinor = 0;
    uint16_t subsystem = 0;
    uint16_t dllCharacteristics = 0;
    uint32_t directoryRva[DIRECTORY_ENTRIES] = {};
    uint32_t directorySize[DIRECTORY_ENTRIES] = {};
    std::vector<Section> sections;
};

// Data directory indexes.
enum {
    EXPORTS = 0, IMPORTS = 1, RESOURCES = 2, EXCEPTIONS = 3, RELOCATIONS = 5, DEBUG = 6, TLS = 9, LOAD_CONFIG = 10, BOUND_IMPORTS = 11,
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
uint64_t u64(const Image& image, uint32_t offset);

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

// The load configuration's fields that the loaders read, 32-bit or 64-bit, and the guard function
// table's RVAs. Addresses are VAs, as in the file.
struct LoadConfig {
    bool found = false;
    uint32_t size = 0;
    uint64_t securityCookie = 0, seHandlerTable = 0, seHandlerCount = 0;
    uint64_t guardCheckFunctionPointer = 0, guardDispatchFunctionPointer = 0;
    uint64_t guardFunctionTable = 0, guardFunctionCount = 0, guardFlags = 0;
    uint64_t guardIatTable = 0, guardIatCount = 0, guardLongJumpTable = 0, guardLongJumpCount = 0;
    std::vector<uint32_t> guardFunctions;
};
LoadConfig read_load_config(const Image& image);

// The x64 exception directory's entries, in the file's order; empty for an image without one.
struct RuntimeFunction {
    uint32_t begin, end, unwind;
};
std::vector<RuntimeFunction> read_runtime_functions(const Image& image);

// One entry of the debug directory; a CodeView entry names its PDB.
struct DebugEntry {
    uint32_t type;
    uint32_t timeDateStamp;
    uint32_t codeViewSignature;  // 'RSDS' for a PDB 7.0 reference
    uint8_t pdbGuid[CODEVIEW_GUID_SIZE];
    uint32_t pdbAge;
    std::string pdbName;
};
std::vector<DebugEntry> read_debug_entries(const Image& image);
