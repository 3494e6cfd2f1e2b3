// Files made to stall the version walk. Each is a minimal 32-bit PE DLL whose one section,
// .rsrc, runs to the end of the file and holds the resource tree RT_VERSION -> 1 -> 0x409,
// ending in a data entry that claims 0x7ffffff0 bytes of version data at CRAFTED_VERSION_AT.
#pragma once

#include <stdint.h>

#include <vector>

// File offsets of the parts that the tests change.
const uint32_t CRAFTED_RAW_SIZE_AT = 0x138 + 16;  // the section's raw size
const uint32_t CRAFTED_CLAIMED_AT = 0x200 + 0x4c;  // the data entry's size
const uint32_t CRAFTED_VERSION_AT = 0x200 + 0x58;  // the version data
const uint32_t CRAFTED_CLAIMED = 0x7ffffff0u;

// Writes a little-endian value of size bytes at an offset, if it fits.
inline void put_le(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t value, uint32_t size)
{
    for (uint32_t i = 0; i < size && offset + i < bytes.size(); ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The DLL of size bytes (a multiple of 512, at least 1024) with zeros where the version data goes.
inline std::vector<uint8_t> crafted_dll(uint32_t size)
{
    std::vector<uint8_t> bytes(size, 0);
    const uint32_t raw = size - 0x200;
    put_le(bytes, 0, 0x5a4d, 2);
    put_le(bytes, 0x3c, 0x40, 4);
    put_le(bytes, 0x40, 0x4550, 4);
    // COFF header: i386, one section, a 224-byte optional header, an executable DLL.
    put_le(bytes, 0x44, 0x14c, 2);
    put_le(bytes, 0x46, 1, 2);
    put_le(bytes, 0x54, 0xe0, 2);
    put_le(bytes, 0x56, 0x2102, 2);
    // Optional header: no code and no entry point; the image base, alignments, Windows 6.0.
    const uint32_t optional = 0x58;
    put_le(bytes, optional, 0x10b, 2);
    put_le(bytes, optional + 28, 0x10000000, 4);
    put_le(bytes, optional + 32, 0x1000, 4);
    put_le(bytes, optional + 36, 0x200, 4);
    put_le(bytes, optional + 40, 6, 2);
    put_le(bytes, optional + 48, 6, 2);
    put_le(bytes, optional + 56, 0x1000 + ((raw + 0xfff) & ~0xfffu), 4);
    put_le(bytes, optional + 60, 0x200, 4);
    put_le(bytes, optional + 68, 2, 2);
    put_le(bytes, optional + 70, 0x100, 2);
    put_le(bytes, optional + 72, 0x100000, 4);
    put_le(bytes, optional + 76, 0x1000, 4);
    put_le(bytes, optional + 80, 0x100000, 4);
    put_le(bytes, optional + 84, 0x1000, 4);
    put_le(bytes, optional + 92, 16, 4);
    put_le(bytes, optional + 96 + 8 * 2, 0x1000, 4);  // the resource directory
    put_le(bytes, optional + 100 + 8 * 2, raw, 4);
    // The section: .rsrc at RVA 0x1000, file offset 0x200, to the end of the file; read-only data.
    const uint32_t section = 0x138;
    const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    for (uint32_t i = 0; i < 8; ++i)
        bytes[section + i] = static_cast<uint8_t>(name[i]);
    put_le(bytes, section + 8, raw, 4);
    put_le(bytes, section + 12, 0x1000, 4);
    put_le(bytes, section + 16, raw, 4);
    put_le(bytes, section + 20, 0x200, 4);
    put_le(bytes, section + 36, 0x40000040, 4);
    // The resource tree, one entry a level; the top bit marks a subdirectory.
    const uint32_t rsrc = 0x200;
    put_le(bytes, rsrc + 14, 1, 2);
    put_le(bytes, rsrc + 16, 16, 4);  // RT_VERSION
    put_le(bytes, rsrc + 20, 0x80000018u, 4);
    put_le(bytes, rsrc + 0x18 + 14, 1, 2);
    put_le(bytes, rsrc + 0x18 + 16, 1, 4);
    put_le(bytes, rsrc + 0x18 + 20, 0x80000030u, 4);
    put_le(bytes, rsrc + 0x30 + 14, 1, 2);
    put_le(bytes, rsrc + 0x30 + 16, 0x409, 4);
    put_le(bytes, rsrc + 0x30 + 20, 0x48, 4);
    put_le(bytes, rsrc + 0x48, 0x1000 + 0x58, 4);  // the data entry: the version data's RVA and size
    put_le(bytes, CRAFTED_CLAIMED_AT, CRAFTED_CLAIMED, 4);
    return bytes;
}

// The file that held mimicor-check for ten minutes: a root node of length 0 with key "A",
// then the 4 bytes 01 00 vv vv over and over to the end, vv a pseudo-random byte other than 0,
// so that no two of the 4,096-character keys that an unbounded walk reads there are alike.
inline std::vector<uint8_t> zero_length_version_file(uint32_t size)
{
    std::vector<uint8_t> bytes = crafted_dll(size);
    put_le(bytes, CRAFTED_VERSION_AT + 6, 'A', 2);
    uint32_t random = 1;
    for (uint32_t at = CRAFTED_VERSION_AT + 12; at + 4 <= size; at += 4) {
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
    put_le(bytes, CRAFTED_VERSION_AT, 12 + 8 * children, 2);
    put_le(bytes, CRAFTED_VERSION_AT + 6, 'A', 2);
    for (uint32_t i = 0; i < children; ++i) {
        put_le(bytes, CRAFTED_VERSION_AT + 12 + 8 * i, 8, 2);
        put_le(bytes, CRAFTED_VERSION_AT + 12 + 8 * i + 4, 1, 2);
    }
    return bytes;
}

// As many children as a root node can hold: 8,190.
const uint32_t MOST_VERSION_CHILDREN = (0xffff - 12) / 8;
