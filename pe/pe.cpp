// Reads the parts of a PE image that the image checks and mimicor-check look at.
// Offsets and RVAs are 32-bit values from the file: sums of them wrap in uint32_t,
// and every read goes through in_file, so a wrapped offset reads nothing.
#include "pe/pe.h"

#include <fstream>
#include <iterator>

// How deep the version resource's tree may nest; a real one is four levels deep.
static const uint32_t MAX_VERSION_DEPTH = 8;

bool in_file(const Image& image, uint32_t offset, uint32_t length)
{
    const size_t size = image.bytes.size();
    return length <= size && offset <= size - length;
}

uint16_t u16(const Image& image, uint32_t offset)
{
    if (!in_file(image, offset, 2))
        return 0;
    return static_cast<uint16_t>(image.bytes[offset] | image.bytes[offset + 1] << 8);
}

uint32_t u32(const Image& image, uint32_t offset)
{
    if (!in_file(image, offset, 4))
        return 0;
    return static_cast<uint32_t>(u16(image, offset)) | static_cast<uint32_t>(u16(image, offset + 2)) << 16;
}

uint64_t u64(const Image& image, uint32_t offset)
{
    if (!in_file(image, offset, 8))
        return 0;
    return static_cast<uint64_t>(u32(image, offset)) | static_cast<uint64_t>(u32(image, offset + 4)) << 32;
}

// Reads the section table that starts at a file offset.
static void read_sections(Image& image, uint32_t table, uint16_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = table + SECTION_HEADER_SIZE * i;
        const uint32_t name = at + SECTION_NAME;
        Section s;
        for (uint32_t j = 0; j < SECTION_NAME_SIZE && in_file(image, name + j, 1) && image.bytes[name + j] != 0; ++j)
            s.name += static_cast<char>(image.bytes[name + j]);
        s.virtualSize = u32(image, at + SECTION_VIRTUAL_LENGTH);
        s.virtualAddress = u32(image, at + SECTION_VIRTUAL_ADDRESS);
        s.rawSize = u32(image, at + SECTION_RAW_LENGTH);
        s.rawOffset = u32(image, at + SECTION_RAW_OFFSET);
        s.characteristics = u32(image, at + SECTION_CHARACTERISTICS);
        image.sections.push_back(s);
    }
}

Image parse_image(std::vector<uint8_t> bytes)
{
    Image image;
    image.bytes = std::move(bytes);
    const uint32_t pe = u32(image, DOS_LFANEW);
    if (u16(image, DOS_MAGIC) != MZ_SIGNATURE || u32(image, pe) != PE_SIGNATURE)
        return image;
    image.isPe = true;
    const uint32_t coff = pe + PE_SIGNATURE_SIZE;
    image.machine = u16(image, coff + COFF_MACHINE);
    const uint16_t sections = u16(image, coff + COFF_SECTIONS);
    image.timeDateStamp = u32(image, coff + COFF_TIME_DATE_STAMP);
    const uint16_t optionalSize = u16(image, coff + COFF_OPTIONAL_LENGTH);
    image.characteristics = u16(image, coff + COFF_CHARACTERISTICS);
    const uint32_t optional = coff + COFF_HEADER_SIZE;
    image.magic = u16(image, optional + OPTIONAL_MAGIC);
    image.plus = image.magic == PE32_PLUS_MAGIC;
    image.entryPoint = u32(image, optional + OPTIONAL_ENTRY_POINT);
    image.imageBase = image.plus ? u64(image, optional + OPTIONAL_PLUS_IMAGE_BASE)
                                 : u32(image, optional + OPTIONAL_IMAGE_BASE);
    image.osMajor = u16(image, optional + OPTIONAL_OS_MAJOR);
    image.osMinor = u16(image, optional + OPTIONAL_OS_MINOR);
    image.subsystemMajor = u16(image, optional + OPTIONAL_SUBSYSTEM_MAJOR);
    image.subsystemMinor = u16(image, optional + OPTIONAL_SUBSYSTEM_MINOR);
    image.subsystem = u16(image, optional + OPTIONAL_SUBSYSTEM);
    image.dllCharacteristics = u16(image, optional + OPTIONAL_DLL_CHARACTERISTICS);
    const uint32_t directories = u32(image, optional + (image.plus ? OPTIONAL_PLUS_RVA_AND_SIZES : OPTIONAL_RVA_AND_SIZES));
    const uint32_t first = optional + (image.plus ? OPTIONAL_PLUS_DIRECTORIES : OPTIONAL_DIRECTORIES);
    for (uint32_t i = 0; i < directories && i < DIRECTORY_ENTRIES; ++i) {
        const uint32_t directory = first + DIRECTORY_SIZE * i;
        image.directoryRva[i] = u32(image, directory + DIRECTORY_RVA);
        image.directorySize[i] = u32(image, directory + DIRECTORY_LENGTH);
    }
    image.headersEnd = optional + optionalSize + SECTION_HEADER_SIZE * sections;
    read_sections(image, optional + optionalSize, sections);
    return image;
}

Image read_image(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    Image image = parse_image(std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    return image.isPe ? image : Image{};
}

const Section* section_of(const Image& image, uint32_t rva)
{
    for (const Section& s : image.sections)
        if (rva >= s.virtualAddress && rva - s.virtualAddress < s.virtualSize)
            return &s;
    return nullptr;
}

// The section whose raw data holds an RVA, or nullptr.
static const Section* raw_section_of(const Image& image, uint32_t rva)
{
    for (const Section& s : image.sections)
        if (rva >= s.virtualAddress && rva - s.virtualAddress < s.rawSize)
            return &s;
    return nullptr;
}

uint32_t offset_of(const Image& image, uint32_t rva)
{
    const Section* s = raw_section_of(image, rva);
    return s != nullptr ? rva - s->virtualAddress + s->rawOffset : 0;
}

// Where a section's raw data ends, clipped to the file (and to the offsets a uint32_t holds).
static uint32_t raw_end(const Image& image, const Section& s)
{
    const uint32_t size = image.bytes.size() < 0xffffffffu ? static_cast<uint32_t>(image.bytes.size()) : 0xffffffffu;
    return s.rawOffset < size && s.rawSize < size - s.rawOffset ? s.rawOffset + s.rawSize : size;
}

std::string string_at(const Image& image, uint32_t rva)
{
    std::string text;
    const uint32_t start = offset_of(image, rva);
    for (uint32_t at = start; start != 0 && text.size() < MAX_STRING && in_file(image, at, 1) && image.bytes[at] != 0;
         ++at)
        text += static_cast<char>(image.bytes[at]);
    return text;
}

ExportTable read_exports(const Image& image)
{
    ExportTable table;
    const uint32_t at = offset_of(image, image.directoryRva[EXPORTS]);
    if (at == 0 || !in_file(image, at, EXPORT_DIRECTORY_SIZE))
        return table;
    table.moduleName = string_at(image, u32(image, at + EXPORT_MODULE_NAME));
    table.base = u32(image, at + EXPORT_ORDINAL_BASE);
    table.functions = u32(image, at + EXPORT_FUNCTION_COUNT);
    const uint32_t names = u32(image, at + EXPORT_NAME_COUNT);
    const uint32_t functionTable = offset_of(image, u32(image, at + EXPORT_FUNCTIONS));
    const uint32_t nameTable = offset_of(image, u32(image, at + EXPORT_NAMES));
    const uint32_t ordinalTable = offset_of(image, u32(image, at + EXPORT_ORDINALS));
    for (uint32_t i = 0; i < names && i < MAX_EXPORT_NAMES; ++i) {
        if (!in_file(image, nameTable + 4 * i, 4) || !in_file(image, ordinalTable + 2 * i, 2))
            break;
        const uint16_t index = u16(image, ordinalTable + 2 * i);
        table.named.push_back({table.base + index, string_at(image, u32(image, nameTable + 4 * i)),
                               u32(image, functionTable + 4u * index)});
    }
    return table;
}

std::map<std::string, std::vector<std::string>> read_imports(const Image& image)
{
    std::map<std::string, std::vector<std::string>> imports;
    uint32_t at = offset_of(image, image.directoryRva[IMPORTS]);
    uint32_t budget = MAX_IMPORTS;
    for (uint32_t n = 0; at != 0 && n < MAX_IMPORT_DLLS && in_file(image, at, IMPORT_DESCRIPTOR_SIZE) &&
                         u32(image, at + IMPORT_DLL_NAME) != 0;
         ++n, at += IMPORT_DESCRIPTOR_SIZE) {
        std::vector<std::string>& functions = imports[string_at(image, u32(image, at + IMPORT_DLL_NAME))];
        // The lookup table, or the address table where a linker left the lookup table out.
        const uint32_t lookupTable = u32(image, at + IMPORT_LOOKUP_TABLE);
        const uint32_t lookup = lookupTable != 0 ? lookupTable : u32(image, at + IMPORT_ADDRESS_TABLE);
        // A PE32+ entry is 8 bytes: the name's RVA in the lower half, the ordinal flag atop the upper.
        const uint32_t size = image.plus ? 8 : 4;
        for (uint32_t entry = offset_of(image, lookup);
             entry != 0 && budget > 0 && (u32(image, entry) != 0 || (image.plus && u32(image, entry + 4) != 0));
             entry += size, --budget) {
            const uint32_t value = u32(image, entry);
            const uint32_t flags = image.plus ? u32(image, entry + 4) : value;
            if (flags & IMPORT_BY_ORDINAL)
                functions.push_back("#" + std::to_string(value & 0xffff));
            else
                functions.push_back(string_at(image, value + IMPORT_HINT_SIZE));
        }
    }
    return imports;
}

// Reads a UTF-16LE string of ASCII characters at a file offset, up to its NUL, MAX_STRING
// characters or end; sets next past its NUL, or to where it stopped without one.
static std::string utf16_at(const Image& image, uint32_t at, uint32_t end, uint32_t* next)
{
    std::string text;
    for (; text.size() < MAX_STRING && end - at >= 2 && u16(image, at) != 0; at += 2)
        text += static_cast<char>(u16(image, at));
    *next = end - at >= 2 && u16(image, at) == 0 ? at + 2 : at;
    return text;
}

// The first 4-byte boundary from at on, or end when that lies past end (or past 4 GiB).
static uint32_t align4(uint32_t at, uint32_t end)
{
    const uint32_t aligned = (at + 3) & ~3u;
    return aligned >= at && aligned <= end ? aligned : end;
}

// Whether a VS_FIXEDFILEINFO with its signature lies at a file offset, before end.
static bool is_fixed_file_info(const Image& image, uint32_t at, uint32_t end)
{
    return end - at >= FIXED_FILE_INFO_SIZE && u32(image, at + FIXED_SIGNATURE) == FIXED_FILE_INFO_MAGIC;
}

// Reads the file and product versions of the VS_FIXEDFILEINFO at a file offset.
static void read_fixed_file_info(const Image& image, uint32_t at, VersionInfo& info)
{
    info.found = true;
    const uint32_t fileMs = u32(image, at + FIXED_FILE_VERSION_MS), fileLs = u32(image, at + FIXED_FILE_VERSION_LS);
    const uint32_t productMs = u32(image, at + FIXED_PRODUCT_VERSION_MS);
    const uint32_t productLs = u32(image, at + FIXED_PRODUCT_VERSION_LS);
    const uint32_t file[4] = {fileMs >> 16, fileMs & 0xffff, fileLs >> 16, fileLs & 0xffff};
    const uint32_t product[4] = {productMs >> 16, productMs & 0xffff, productLs >> 16, productLs & 0xffff};
    for (int i = 0; i < 4; ++i) {
        info.fileVersion[i] = file[i];
        info.productVersion[i] = product[i];
    }
}

// The version walk so far: what it found, and the nodes and bytes of text it has read.
struct VersionWalk {
    const Image& image;
    VersionInfo& info;
    uint32_t nodes;
    uint32_t text;
};

// Walks one node of the version tree (length, value length, type, key, value, children) at
// a file offset before limit; the node ends by limit, and its children by the node's own end.
// False when the walk must stop: a node shorter than its header, or a limit reached.
static bool read_version_node(VersionWalk& walk, uint32_t at, uint32_t limit, uint32_t depth)
{
    const Image& image = walk.image;
    if (walk.nodes == MAX_VERSION_NODES) {
        walk.info.tooLarge = true;
        return false;
    }
    walk.nodes++;
    const uint16_t length = u16(image, at + VERSION_NODE_LENGTH);
    if (length < VERSION_NODE_HEADER_SIZE || limit - at < VERSION_NODE_HEADER_SIZE)
        return false;
    const uint32_t end = length < limit - at ? at + length : limit;
    const uint16_t valueLength = u16(image, at + VERSION_NODE_VALUE_LENGTH);
    const uint16_t type = u16(image, at + VERSION_NODE_TYPE);
    uint32_t keyEnd, valueEnd;
    const std::string key = utf16_at(image, at + VERSION_NODE_HEADER_SIZE, end, &keyEnd);
    const uint32_t value = align4(keyEnd, end);
    if (key == "VS_VERSION_INFO" && is_fixed_file_info(image, value, end)) {
        read_fixed_file_info(image, value, walk.info);
    } else if (type == VERSION_NODE_TEXT && valueLength > 0 && key != "StringFileInfo" && key != "VarFileInfo") {
        const std::string text = utf16_at(image, value, end, &valueEnd);
        const uint32_t kept = static_cast<uint32_t>(key.size() + text.size());
        if (kept > MAX_VERSION_TEXT - walk.text) {
            walk.info.tooLarge = true;
            return false;
        }
        walk.text += kept;
        walk.info.strings[key] = text;
    }
    if (depth >= MAX_VERSION_DEPTH)
        return true;
    const uint32_t valueBytes = type == VERSION_NODE_TEXT ? valueLength * 2u : valueLength;
    uint32_t child = valueBytes < end - value ? align4(value + valueBytes, end) : end;
    while (child < end) {
        if (!read_version_node(walk, child, end, depth + 1))
            return false;
        // The child went on, so its length covers at least its header: the walk moves on.
        const uint16_t childLength = u16(image, child + VERSION_NODE_LENGTH);
        child = childLength < end - child ? align4(child + childLength, end) : end;
    }
    return true;
}

// Walks the version data that the resource's data entry puts at an RVA and claims size bytes
// for, no further than the end of the section whose raw data holds its start.
static void read_version_data(const Image& image, uint32_t rva, uint32_t size, VersionInfo& info)
{
    const Section* section = raw_section_of(image, rva);
    if (section == nullptr)
        return;
    const uint32_t at = rva - section->virtualAddress + section->rawOffset;
    const uint32_t end = raw_end(image, *section);
    if (at < section->rawOffset || at >= end)  // wrapped past 4 GiB, or outside the file
        return;
    VersionWalk walk = {image, info, 0, 0};
    read_version_node(walk, at, size < end - at ? at + size : end, 0);
}

VersionInfo read_version(const Image& image)
{
    VersionInfo info;
    const uint32_t root = offset_of(image, image.directoryRva[RESOURCES]);
    if (root == 0)
        return info;
    // Resource tree: type, then name, then language; each a directory and its entries.
    // The version resource's type at the first level; then the first name and language.
    const uint32_t base = root;
    uint32_t directory = root;
    for (int level = 0; level < 3; ++level) {
        const uint32_t entries =
            u16(image, directory + RESOURCE_NAMED_ENTRIES) + u16(image, directory + RESOURCE_ID_ENTRIES);
        const uint32_t first = directory + RESOURCE_DIRECTORY_SIZE;
        uint32_t next = 0;
        for (uint32_t i = 0; i < entries && next == 0; ++i) {
            const uint32_t entry = first + RESOURCE_ENTRY_SIZE * i;
            if (!in_file(image, entry, RESOURCE_ENTRY_SIZE))
                break;
            if (level == 0 && u32(image, entry + RESOURCE_ENTRY_ID) != VERSION_RESOURCE)
                continue;
            next = u32(image, entry + RESOURCE_ENTRY_OFFSET);
        }
        if (next == 0)
            return info;
        if (level < 2) {
            if ((next & RESOURCE_SUBDIRECTORY) == 0)
                return info;
            directory = base + (next & ~RESOURCE_SUBDIRECTORY);
        } else {
            const uint32_t data = base + next;
            const uint32_t rva = u32(image, data + RESOURCE_DATA_RVA);
            read_version_data(image, rva, u32(image, data + RESOURCE_DATA_LENGTH), info);
        }
    }
    return info;
}

// A field of the load configuration at a file offset, of 4 bytes, or of 8 in a PE32+ image
// when wide; 0 past the structure's own length, where fields are absent, not zero-filled in the file.
static uint64_t config_field(const Image& image, uint32_t at, const LoadConfig& config, uint32_t offset, bool wide)
{
    const uint32_t size = wide ? 8 : 4;
    if (offset + size > config.size)
        return 0;
    return wide ? u64(image, at + offset) : u32(image, at + offset);
}

// The offset of a field in the image's kind of load configuration, and whether it is 8 bytes wide.
struct ConfigField {
    uint32_t offset, plusOffset;
    bool address;  // a VA or a count: 8 bytes in PE32+
};
static uint64_t config_field(const Image& image, uint32_t at, const LoadConfig& config, ConfigField field)
{
    return image.plus ? config_field(image, at, config, field.plusOffset, field.address)
                      : config_field(image, at, config, field.offset, false);
}

// Reads the Control Flow Guard fields of the load configuration at a file offset, and its
// guard function table's RVAs.
static void read_guard(const Image& image, uint32_t at, LoadConfig& config)
{
    config.guardCheckFunctionPointer = config_field(image, at, config, {LOAD_CONFIG_GUARD_CHECK, LOAD_CONFIG_PLUS_GUARD_CHECK, true});
    config.guardDispatchFunctionPointer = config_field(image, at, config, {LOAD_CONFIG_GUARD_DISPATCH, LOAD_CONFIG_PLUS_GUARD_DISPATCH, true});
    config.guardFunctionTable = config_field(image, at, config, {LOAD_CONFIG_GUARD_FUNCTION_TABLE, LOAD_CONFIG_PLUS_GUARD_FUNCTION_TABLE, true});
    config.guardFunctionCount = config_field(image, at, config, {LOAD_CONFIG_GUARD_FUNCTION_COUNT, LOAD_CONFIG_PLUS_GUARD_FUNCTION_COUNT, true});
    config.guardFlags = config_field(image, at, config, {LOAD_CONFIG_GUARD_FLAGS, LOAD_CONFIG_PLUS_GUARD_FLAGS, false});
    config.guardIatTable = config_field(image, at, config, {LOAD_CONFIG_GUARD_IAT_TABLE, LOAD_CONFIG_PLUS_GUARD_IAT_TABLE, true});
    config.guardIatCount = config_field(image, at, config, {LOAD_CONFIG_GUARD_IAT_COUNT, LOAD_CONFIG_PLUS_GUARD_IAT_COUNT, true});
    config.guardLongJumpTable = config_field(image, at, config, {LOAD_CONFIG_GUARD_LONG_JUMP_TABLE, LOAD_CONFIG_PLUS_GUARD_LONG_JUMP_TABLE, true});
    config.guardLongJumpCount = config_field(image, at, config, {LOAD_CONFIG_GUARD_LONG_JUMP_COUNT, LOAD_CONFIG_PLUS_GUARD_LONG_JUMP_COUNT, true});
    // Each entry is an RVA followed by as many bytes of flags as the top nibble of GuardFlags says.
    const uint32_t stride = 4 + static_cast<uint32_t>(config.guardFlags >> GUARD_STRIDE_SHIFT);
    const uint32_t table = offset_of(image, static_cast<uint32_t>(config.guardFunctionTable - image.imageBase));
    for (uint32_t i = 0; table != 0 && i < config.guardFunctionCount && i < MAX_GUARD_FUNCTIONS &&
                         in_file(image, table + stride * i, 4);
         ++i)
        config.guardFunctions.push_back(u32(image, table + stride * i));
}

LoadConfig read_load_config(const Image& image)
{
    LoadConfig config;
    const uint32_t at = offset_of(image, image.directoryRva[LOAD_CONFIG]);
    if (at == 0 || !in_file(image, at, 4))
        return config;
    config.found = true;
    config.size = u32(image, at + LOAD_CONFIG_LENGTH);
    config.securityCookie = config_field(image, at, config, {LOAD_CONFIG_SECURITY_COOKIE, LOAD_CONFIG_PLUS_SECURITY_COOKIE, true});
    config.seHandlerTable = config_field(image, at, config, {LOAD_CONFIG_SE_HANDLER_TABLE, LOAD_CONFIG_PLUS_SE_HANDLER_TABLE, true});
    config.seHandlerCount = config_field(image, at, config, {LOAD_CONFIG_SE_HANDLER_COUNT, LOAD_CONFIG_PLUS_SE_HANDLER_COUNT, true});
    read_guard(image, at, config);
    return config;
}

std::vector<RuntimeFunction> read_runtime_functions(const Image& image)
{
    std::vector<RuntimeFunction> functions;
    const uint32_t at = offset_of(image, image.directoryRva[EXCEPTIONS]);
    for (uint32_t i = 0; at != 0 && image.plus && i < image.directorySize[EXCEPTIONS] / RUNTIME_FUNCTION_SIZE &&
                         in_file(image, at + RUNTIME_FUNCTION_SIZE * i, RUNTIME_FUNCTION_SIZE);
         ++i) {
        const uint32_t entry = at + RUNTIME_FUNCTION_SIZE * i;
        functions.push_back({u32(image, entry + RUNTIME_FUNCTION_BEGIN), u32(image, entry + RUNTIME_FUNCTION_END),
                             u32(image, entry + RUNTIME_FUNCTION_UNWIND)});
    }
    return functions;
}

std::vector<DebugEntry> read_debug_entries(const Image& image)
{
    std::vector<DebugEntry> entries;
    const uint32_t at = offset_of(image, image.directoryRva[DEBUG]);
    for (uint32_t i = 0; at != 0 && i < image.directorySize[DEBUG] / DEBUG_ENTRY_SIZE &&
                         in_file(image, at + DEBUG_ENTRY_SIZE * i, DEBUG_ENTRY_SIZE);
         ++i) {
        const uint32_t entry = at + DEBUG_ENTRY_SIZE * i;
        DebugEntry e = {u32(image, entry + DEBUG_TYPE), u32(image, entry + DEBUG_TIME_DATE_STAMP), 0, {}, 0, ""};
        const uint32_t data = u32(image, entry + DEBUG_DATA_OFFSET);
        if (e.type == DEBUG_TYPE_CODEVIEW) {
            e.codeViewSignature = u32(image, data + CODEVIEW_SIGNATURE);
            const uint32_t guid = data + CODEVIEW_GUID;
            for (uint32_t j = 0; j < CODEVIEW_GUID_SIZE; ++j)
                e.pdbGuid[j] = in_file(image, guid + j, 1) ? image.bytes[guid + j] : 0;
            e.pdbAge = u32(image, data + CODEVIEW_AGE);
            for (uint32_t j = data + CODEVIEW_PDB_NAME; e.pdbName.size() < MAX_STRING && in_file(image, j, 1) &&
                                                         image.bytes[j] != 0;
                 ++j)
                e.pdbName += static_cast<char>(image.bytes[j]);
        }
        entries.push_back(e);
    }
    return entries;
}
