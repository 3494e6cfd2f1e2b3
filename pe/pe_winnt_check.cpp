// The reader's names for the PE headers' fields and values, checked against winnt.h and
// winver.h when mimicor-check is built: the reader itself stays portable, for the native
// tests and the fuzzer, and winnt.h is the source its numbers must agree with.
#include <windows.h>

#include <stddef.h>

#include "pe/pe.h"

namespace {

// One of the reader's numbers and winnt.h's.
struct Same {
    uint32_t ours, theirs;
};

// The offsets within each header, then the headers' sizes, then the values looked for.
// (MinGW's winnt.h stops the load configuration at SEHandlerCount: the guard fields are
// pinned by the image tests instead.)
constexpr Same NUMBERS[] = {
    {DOS_LFANEW, offsetof(IMAGE_DOS_HEADER, e_lfanew)},
    {COFF_MACHINE, offsetof(IMAGE_FILE_HEADER, Machine)},
    {COFF_SECTIONS, offsetof(IMAGE_FILE_HEADER, NumberOfSections)},
    {COFF_TIME_DATE_STAMP, offsetof(IMAGE_FILE_HEADER, TimeDateStamp)},
    {COFF_OPTIONAL_LENGTH, offsetof(IMAGE_FILE_HEADER, SizeOfOptionalHeader)},
    {COFF_CHARACTERISTICS, offsetof(IMAGE_FILE_HEADER, Characteristics)},
    {OPTIONAL_MAGIC, offsetof(IMAGE_OPTIONAL_HEADER32, Magic)},
    {OPTIONAL_ENTRY_POINT, offsetof(IMAGE_OPTIONAL_HEADER32, AddressOfEntryPoint)},
    {OPTIONAL_IMAGE_BASE, offsetof(IMAGE_OPTIONAL_HEADER32, ImageBase)},
    {OPTIONAL_SECTION_ALIGNMENT, offsetof(IMAGE_OPTIONAL_HEADER32, SectionAlignment)},
    {OPTIONAL_FILE_ALIGNMENT, offsetof(IMAGE_OPTIONAL_HEADER32, FileAlignment)},
    {OPTIONAL_OS_MAJOR, offsetof(IMAGE_OPTIONAL_HEADER32, MajorOperatingSystemVersion)},
    {OPTIONAL_OS_MINOR, offsetof(IMAGE_OPTIONAL_HEADER32, MinorOperatingSystemVersion)},
    {OPTIONAL_SUBSYSTEM_MAJOR, offsetof(IMAGE_OPTIONAL_HEADER32, MajorSubsystemVersion)},
    {OPTIONAL_SUBSYSTEM_MINOR, offsetof(IMAGE_OPTIONAL_HEADER32, MinorSubsystemVersion)},
    {OPTIONAL_IMAGE_LENGTH, offsetof(IMAGE_OPTIONAL_HEADER32, SizeOfImage)},
    {OPTIONAL_HEADERS_LENGTH, offsetof(IMAGE_OPTIONAL_HEADER32, SizeOfHeaders)},
    {OPTIONAL_SUBSYSTEM, offsetof(IMAGE_OPTIONAL_HEADER32, Subsystem)},
    {OPTIONAL_DLL_CHARACTERISTICS, offsetof(IMAGE_OPTIONAL_HEADER32, DllCharacteristics)},
    {OPTIONAL_STACK_RESERVE, offsetof(IMAGE_OPTIONAL_HEADER32, SizeOfStackReserve)},
    {OPTIONAL_STACK_COMMIT, offsetof(IMAGE_OPTIONAL_HEADER32, SizeOfStackCommit)},
    {OPTIONAL_HEAP_RESERVE, offsetof(IMAGE_OPTIONAL_HEADER32, SizeOfHeapReserve)},
    {OPTIONAL_HEAP_COMMIT, offsetof(IMAGE_OPTIONAL_HEADER32, SizeOfHeapCommit)},
    {OPTIONAL_RVA_AND_SIZES, offsetof(IMAGE_OPTIONAL_HEADER32, NumberOfRvaAndSizes)},
    {OPTIONAL_DIRECTORIES, offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory)},
    {DIRECTORY_RVA, offsetof(IMAGE_DATA_DIRECTORY, VirtualAddress)},
    {DIRECTORY_LENGTH, offsetof(IMAGE_DATA_DIRECTORY, Size)},
    {SECTION_NAME, offsetof(IMAGE_SECTION_HEADER, Name)},
    {SECTION_VIRTUAL_LENGTH, offsetof(IMAGE_SECTION_HEADER, Misc.VirtualSize)},
    {SECTION_VIRTUAL_ADDRESS, offsetof(IMAGE_SECTION_HEADER, VirtualAddress)},
    {SECTION_RAW_LENGTH, offsetof(IMAGE_SECTION_HEADER, SizeOfRawData)},
    {SECTION_RAW_OFFSET, offsetof(IMAGE_SECTION_HEADER, PointerToRawData)},
    {SECTION_CHARACTERISTICS, offsetof(IMAGE_SECTION_HEADER, Characteristics)},
    {EXPORT_MODULE_NAME, offsetof(IMAGE_EXPORT_DIRECTORY, Name)},
    {EXPORT_ORDINAL_BASE, offsetof(IMAGE_EXPORT_DIRECTORY, Base)},
    {EXPORT_FUNCTION_COUNT, offsetof(IMAGE_EXPORT_DIRECTORY, NumberOfFunctions)},
    {EXPORT_NAME_COUNT, offsetof(IMAGE_EXPORT_DIRECTORY, NumberOfNames)},
    {EXPORT_FUNCTIONS, offsetof(IMAGE_EXPORT_DIRECTORY, AddressOfFunctions)},
    {EXPORT_NAMES, offsetof(IMAGE_EXPORT_DIRECTORY, AddressOfNames)},
    {EXPORT_ORDINALS, offsetof(IMAGE_EXPORT_DIRECTORY, AddressOfNameOrdinals)},
    {IMPORT_LOOKUP_TABLE, offsetof(IMAGE_IMPORT_DESCRIPTOR, OriginalFirstThunk)},
    {IMPORT_DLL_NAME, offsetof(IMAGE_IMPORT_DESCRIPTOR, Name)},
    {IMPORT_ADDRESS_TABLE, offsetof(IMAGE_IMPORT_DESCRIPTOR, FirstThunk)},
    {RESOURCE_NAMED_ENTRIES, offsetof(IMAGE_RESOURCE_DIRECTORY, NumberOfNamedEntries)},
    {RESOURCE_ID_ENTRIES, offsetof(IMAGE_RESOURCE_DIRECTORY, NumberOfIdEntries)},
    {RESOURCE_ENTRY_ID, offsetof(IMAGE_RESOURCE_DIRECTORY_ENTRY, Name)},
    {RESOURCE_ENTRY_OFFSET, offsetof(IMAGE_RESOURCE_DIRECTORY_ENTRY, OffsetToData)},
    {RESOURCE_DATA_RVA, offsetof(IMAGE_RESOURCE_DATA_ENTRY, OffsetToData)},
    {RESOURCE_DATA_LENGTH, offsetof(IMAGE_RESOURCE_DATA_ENTRY, Size)},
    {FIXED_SIGNATURE, offsetof(VS_FIXEDFILEINFO, dwSignature)},
    {FIXED_STRUCT_VERSION, offsetof(VS_FIXEDFILEINFO, dwStrucVersion)},
    {FIXED_FILE_VERSION_MS, offsetof(VS_FIXEDFILEINFO, dwFileVersionMS)},
    {FIXED_FILE_VERSION_LS, offsetof(VS_FIXEDFILEINFO, dwFileVersionLS)},
    {FIXED_PRODUCT_VERSION_MS, offsetof(VS_FIXEDFILEINFO, dwProductVersionMS)},
    {FIXED_PRODUCT_VERSION_LS, offsetof(VS_FIXEDFILEINFO, dwProductVersionLS)},
    {DEBUG_TIME_DATE_STAMP, offsetof(IMAGE_DEBUG_DIRECTORY, TimeDateStamp)},
    {DEBUG_TYPE, offsetof(IMAGE_DEBUG_DIRECTORY, Type)},
    {DEBUG_DATA_OFFSET, offsetof(IMAGE_DEBUG_DIRECTORY, PointerToRawData)},
    {LOAD_CONFIG_LENGTH, offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, Size)},
    {LOAD_CONFIG_SECURITY_COOKIE, offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, SecurityCookie)},
    {LOAD_CONFIG_SE_HANDLER_TABLE, offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, SEHandlerTable)},
    {LOAD_CONFIG_SE_HANDLER_COUNT, offsetof(IMAGE_LOAD_CONFIG_DIRECTORY32, SEHandlerCount)},

    {COFF_HEADER_SIZE, sizeof(IMAGE_FILE_HEADER)},
    {OPTIONAL_HEADER_SIZE, sizeof(IMAGE_OPTIONAL_HEADER32)},
    {DIRECTORY_SIZE, sizeof(IMAGE_DATA_DIRECTORY)},
    {DIRECTORY_ENTRIES, IMAGE_NUMBEROF_DIRECTORY_ENTRIES},
    {SECTION_NAME_SIZE, IMAGE_SIZEOF_SHORT_NAME},
    {SECTION_HEADER_SIZE, sizeof(IMAGE_SECTION_HEADER)},
    {EXPORT_DIRECTORY_SIZE, sizeof(IMAGE_EXPORT_DIRECTORY)},
    {IMPORT_DESCRIPTOR_SIZE, sizeof(IMAGE_IMPORT_DESCRIPTOR)},
    {RESOURCE_DIRECTORY_SIZE, sizeof(IMAGE_RESOURCE_DIRECTORY)},
    {RESOURCE_ENTRY_SIZE, sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY)},
    {RESOURCE_DATA_ENTRY_SIZE, sizeof(IMAGE_RESOURCE_DATA_ENTRY)},
    {FIXED_FILE_INFO_SIZE, sizeof(VS_FIXEDFILEINFO)},
    {DEBUG_ENTRY_SIZE, sizeof(IMAGE_DEBUG_DIRECTORY)},

    {MZ_SIGNATURE, IMAGE_DOS_SIGNATURE},
    {PE_SIGNATURE, IMAGE_NT_SIGNATURE},
    {MACHINE_I386, IMAGE_FILE_MACHINE_I386},
    {MACHINE_AMD64, IMAGE_FILE_MACHINE_AMD64},
    {MACHINE_ARM64, IMAGE_FILE_MACHINE_ARM64},
    {FILE_RELOCS_STRIPPED, IMAGE_FILE_RELOCS_STRIPPED},
    {FILE_EXECUTABLE, IMAGE_FILE_EXECUTABLE_IMAGE},
    {FILE_32BIT, IMAGE_FILE_32BIT_MACHINE},
    {FILE_IS_DLL, IMAGE_FILE_DLL},
    {PE32_MAGIC, IMAGE_NT_OPTIONAL_HDR32_MAGIC},
    {SUBSYSTEM_WINDOWS_GUI, IMAGE_SUBSYSTEM_WINDOWS_GUI},
    {DLL_DYNAMIC_BASE, IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE},
    {DLL_NX_COMPAT, IMAGE_DLLCHARACTERISTICS_NX_COMPAT},
    {DLL_NO_SEH, IMAGE_DLLCHARACTERISTICS_NO_SEH},
    {DLL_GUARD_CF, IMAGE_DLLCHARACTERISTICS_GUARD_CF},
    {SECTION_INITIALIZED_DATA, IMAGE_SCN_CNT_INITIALIZED_DATA},
    {SECTION_EXECUTE, IMAGE_SCN_MEM_EXECUTE},
    {SECTION_READ, IMAGE_SCN_MEM_READ},
    {SECTION_WRITE, IMAGE_SCN_MEM_WRITE},
    {IMPORT_BY_ORDINAL, IMAGE_ORDINAL_FLAG32},
    {RESOURCE_SUBDIRECTORY, IMAGE_RESOURCE_DATA_IS_DIRECTORY},
    {VERSION_RESOURCE, 16},  // RT_VERSION, a pointer-typed MAKEINTRESOURCE in winuser.h
    {FIXED_FILE_INFO_MAGIC, VS_FFI_SIGNATURE},
    {DEBUG_TYPE_CODEVIEW, IMAGE_DEBUG_TYPE_CODEVIEW},
};

// The index of the first row whose numbers differ, or the count when all agree.
constexpr size_t first_difference(size_t row = 0)
{
    return row == sizeof NUMBERS / sizeof NUMBERS[0] || NUMBERS[row].ours != NUMBERS[row].theirs
               ? row
               : first_difference(row + 1);
}

// A differing row names itself in the compiler's message, as first_difference's value.
template <size_t Row, size_t Rows> struct RowDiffersFromWinnt {
    static_assert(Row == Rows, "a row of NUMBERS differs from winnt.h: see the Row argument");
};
template struct RowDiffersFromWinnt<first_difference(), sizeof NUMBERS / sizeof NUMBERS[0]>;

}
