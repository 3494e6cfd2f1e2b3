// Files made to stall the version walk. Each is a minimal 32-bit PE DLL whose one section,
// .rsrc, runs to the end of the file and holds the resource tree RT_VERSION -> 1 -> 0x409,
// ending in a data entry that claims 0x7ffffff0 bytes of version data at CRAFTED_VERSION_AT.
#pragma once

#include <stdint.h>

#include <vector>

#include "pe/pe.h"

// Where the headers go, and the section's data: .rsrc at RVA 0x1000, file offset 0x200.
const uint32_t CRAFTED_PE_AT = 0x40;
const uint32_t CRAFTED_COFF_AT = CRAFTED_PE_AT + PE_SIGNATURE_SIZE;
const uint32_t CRAFTED_OPTIONAL_AT = CRAFTED_COFF_AT + COFF_HEADER_SIZE;
const uint32_t CRAFTED_SECTION_AT = CRAFTED_OPTIONAL_AT + OPTIONAL_HEADER_SIZE;
const uint32_t CRAFTED_RSRC_AT = 0x200;
const uint32_t CRAFTED_RSRC_RVA = 0x1000;
static_assert(CRAFTED_SECTION_AT + SECTION_HEADER_SIZE <= CRAFTED_RSRC_AT, "the headers end before .rsrc");
// The resource tree's three levels, each a directory with one entry, then its data entry.
const uint32_t CRAFTED_LEVEL_SIZE = RESOURCE_DIRECTORY_SIZE + RESOURCE_ENTRY_SIZE;
const uint32_t CRAFTED_DATA_ENTRY_AT = CRAFTED_RSRC_AT + 3 * CRAFTED_LEVEL_SIZE;

// File offsets of the parts that the tests change.
const uint32_t CRAFTED_RAW_SIZE_AT = CRAFTED_SECTION_AT + SECTION_RAW_LENGTH;  // the section's raw size
const uint32_t CRAFTED_CLAIMED_AT = CRAFTED_DATA_ENTRY_AT + RESOURCE_DATA_LENGTH;  // the data entry's size
const uint32_t CRAFTED_VERSION_AT = CRAFTED_DATA_ENTRY_AT + RESOURCE_DATA_ENTRY_SIZE;  // the version data
const uint32_t CRAFTED_CLAIMED = 0x7ffffff0u;

// Writes a little-endian value of size bytes at an offset, if it fits.
inline void put_le(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t value, uint32_t size)
{
    for (uint32_t i = 0; i < size && offset + i < bytes.size(); ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Writes the DOS header, the PE signature and the COFF header: i386, one section, an optional
// header with every data directory, an executable DLL.
inline void put_file_header(std::vector<uint8_t>& bytes)
{
    put_le(bytes, DOS_MAGIC, MZ_SIGNATURE, 2);
    put_le(bytes, DOS_LFANEW, CRAFTED_PE_AT, 4);
    put_le(bytes, CRAFTED_PE_AT, PE_SIGNATURE, 4);
    const uint32_t coff = CRAFTED_COFF_AT;
    put_le(bytes, coff + COFF_MACHINE, MACHINE_I386, 2);
    put_le(bytes, coff + COFF_SECTIONS, 1, 2);
    put_le(bytes, coff + COFF_OPTIONAL_LENGTH, OPTIONAL_HEADER_SIZE, 2);
    put_le(bytes, coff + COFF_CHARACTERISTICS, FILE_IS_DLL | FILE_32BIT | FILE_EXECUTABLE, 2);
}

// Writes the optional header for raw bytes of .rsrc: no code and no entry point; the image
// base, alignments and sizes, Windows 6.0, the stack and heap, and the resource directory.
inline void put_optional_header(std::vector<uint8_t>& bytes, uint32_t raw)
{
    const uint32_t optional = CRAFTED_OPTIONAL_AT;
    put_le(bytes, optional + OPTIONAL_MAGIC, PE32_MAGIC, 2);
    put_le(bytes, optional + OPTIONAL_IMAGE_BASE, 0x10000000, 4);
    put_le(bytes, optional + OPTIONAL_SECTION_ALIGNMENT, 0x1000, 4);
    put_le(bytes, optional + OPTIONAL_FILE_ALIGNMENT, 0x200, 4);
    put_le(bytes, optional + OPTIONAL_IMAGE_LENGTH, CRAFTED_RSRC_RVA + ((raw + 0xfff) & ~0xfffu), 4);
    put_le(bytes, optional + OPTIONAL_HEADERS_LENGTH, CRAFTED_RSRC_AT, 4);
    put_le(bytes, optional + OPTIONAL_OS_MAJOR, 6, 2);
    put_le(bytes, optional + OPTIONAL_SUBSYSTEM_MAJOR, 6, 2);
    put_le(bytes, optional + OPTIONAL_SUBSYSTEM, SUBSYSTEM_WINDOWS_GUI, 2);
    put_le(bytes, optional + OPTIONAL_DLL_CHARACTERISTICS, DLL_NX_COMPAT, 2);
    put_le(bytes, optional + OPTIONAL_STACK_RESERVE, 0x100000, 4);
    put_le(bytes, optional + OPTIONAL_STACK_COMMIT, 0x1000, 4);
    put_le(bytes, optional + OPTIONAL_HEAP_RESERVE, 0x100000, 4);
    put_le(bytes, optional + OPTIONAL_HEAP_COMMIT, 0x1000, 4);
    put_le(bytes, optional + OPTIONAL_RVA_AND_SIZES, DIRECTORY_ENTRIES, 4);
    const uint32_t resources = optional + OPTIONAL_DIRECTORIES + DIRECTORY_SIZE * RESOURCES;
    put_le(bytes, resources + DIRECTORY_RVA, CRAFTED_RSRC_RVA, 4);
    put_le(bytes, resources + DIRECTORY_LENGTH, raw, 4);
}

// Writes the section header of .rsrc, raw bytes of read-only data to the end of the file.
inline void put_section_header(std::vector<uint8_t>& bytes, uint32_t raw)
{
    const uint32_t section = CRAFTED_SECTION_AT;
    const char name[SECTION_NAME_SIZE] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    for (uint32_t i = 0; i < SECTION_NAME_SIZE; ++i)
        bytes[section + SECTION_NAME + i] = static_cast<uint8_t>(name[i]);
    put_le(bytes, section + SECTION_VIRTUAL_LENGTH, raw, 4);
    put_le(bytes, section + SECTION_VIRTUAL_ADDRESS, CRAFTED_RSRC_RVA, 4);
    put_le(bytes, section + SECTION_RAW_LENGTH, raw, 4);
    put_le(bytes, section + SECTION_RAW_OFFSET, CRAFTED_RSRC_AT, 4);
    put_le(bytes, section + SECTION_CHARACTERISTICS, SECTION_READ | SECTION_INITIALIZED_DATA, 4);
}

// Writes the resource tree RT_VERSION -> 1 -> 0x409, each level's directory after the one
// before, and its data entry; an entry's offset is from the start of .rsrc.
inline void put_resource_tree(std::vector<uint8_t>& bytes)
{
    const uint32_t ids[3] = {VERSION_RESOURCE, 1, 0x409};
    for (uint32_t level = 0; level < 3; ++level) {
        const uint32_t directory = CRAFTED_RSRC_AT + CRAFTED_LEVEL_SIZE * level;
        const uint32_t entry = directory + RESOURCE_DIRECTORY_SIZE;
        const uint32_t next = CRAFTED_LEVEL_SIZE * (level + 1);
        put_le(bytes, directory + RESOURCE_ID_ENTRIES, 1, 2);
        put_le(bytes, entry + RESOURCE_ENTRY_ID, ids[level], 4);
        put_le(bytes, entry + RESOURCE_ENTRY_OFFSET, level < 2 ? RESOURCE_SUBDIRECTORY | next : next, 4);
    }
    const uint32_t versionRva = CRAFTED_RSRC_RVA + (CRAFTED_VERSION_AT - CRAFTED_RSRC_AT);
    put_le(bytes, CRAFTED_DATA_ENTRY_AT + RESOURCE_DATA_RVA, versionRva, 4);
    put_le(bytes, CRAFTED_CLAIMED_AT, CRAFTED_CLAIMED, 4);
}

// The DLL of size bytes (a multiple of 512, at least 1024) with zeros where the version data goes.
inline std::vector<uint8_t> crafted_dll(uint32_t size)
{
    std::vector<uint8_t> bytes(size, 0);
    const uint32_t raw = size - CRAFTED_RSRC_AT;
    put_file_header(bytes);
    put_optional_header(bytes, raw);
    put_section_header(bytes, raw);
    put_resource_tree(bytes);
    return bytes;
}

// The root node "A" up to its value or first child: the header, "A" and its NUL, padding.
const uint32_t CRAFTED_ROOT_HEAD = 12;
// A child of version_nodes_file: a text node with only a header and an empty key.
const uint32_t CRAFTED_CHILD_SIZE = VERSION_NODE_HEADER_SIZE + 2;

// The file that held mimicor-check for ten minutes: a root node of length 0 with key "A",
// then the 4 bytes 01 00 vv vv over and over to the end, vv a pseudo-random byte other than 0,
// so that no two of the 4,096-character keys that an unbounded walk reads there are alike.
inline std::vector<uint8_t> zero_length_version_file(uint32_t size)
{
    std::vector<uint8_t> bytes = crafted_dll(size);
    put_le(bytes, CRAFTED_VERSION_AT + VERSION_NODE_HEADER_SIZE, 'A', 2);
    uint32_t random = 1;
    for (uint32_t at = CRAFTED_VERSION_AT + CRAFTED_ROOT_HEAD; at + 4 <= size; at += 4) {
        random = random * 1664525u + 1013904223u;
        const uint32_t v = 1 + (random >> 24) % 255;
        put_le(bytes, at, 1 | v << 16 | v << 24, 4);
    }
    return bytes;
}

// A root node with key "A" and the given number of children: 8-byte nodes with an empty key.
inline std::vector<uint8_t> version_nodes_file(uint32_t size, uint32_t children)
{
    std::vector<uint8_t> bytes = crafted_dll(size);
    put_le(bytes, CRAFTED_VERSION_AT + VERSION_NODE_LENGTH, CRAFTED_ROOT_HEAD + CRAFTED_CHILD_SIZE * children, 2);
    put_le(bytes, CRAFTED_VERSION_AT + VERSION_NODE_HEADER_SIZE, 'A', 2);
    for (uint32_t i = 0; i < children; ++i) {
        const uint32_t child = CRAFTED_VERSION_AT + CRAFTED_ROOT_HEAD + CRAFTED_CHILD_SIZE * i;
        put_le(bytes, child + VERSION_NODE_LENGTH, CRAFTED_CHILD_SIZE, 2);
        put_le(bytes, child + VERSION_NODE_TYPE, VERSION_NODE_TEXT, 2);
    }
    return bytes;
}

// As many children as a root node can hold: 8,190.
const uint32_t MOST_VERSION_CHILDREN = (0xffff - CRAFTED_ROOT_HEAD) / CRAFTED_CHILD_SIZE;
