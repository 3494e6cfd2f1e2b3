// The load configuration that makes a runtime-free DLL CFG-aware. With --guard-cf, lld fills
// the __guard_* symbols and checks this structure; Debian's MinGW-w64 has one only in its C runtime.
#include <stddef.h>
#include <stdint.h>

// Written by lld: the guard function table, its length and the guard flags (the last two are
// absolute symbols, read as addresses), and the IAT and longjmp tables, empty here.
extern const uint32_t __guard_fids_table[];
extern const uint8_t __guard_fids_count[];
extern const uint8_t __guard_flags[];
extern const uint32_t __guard_iat_table[];
extern const uint8_t __guard_iat_count[];
extern const uint32_t __guard_longjmp_table[];
extern const uint8_t __guard_longjmp_count[];
extern const uint32_t __guard_check_icall_fptr;

// Lets every call target through; a loader that enforces CFG puts its own check in the pointer instead.
void __fastcall guard_check_icall(uint32_t target)
{
    (void)target;
}

// The pointer that instrumented calls go through, in the read-only section .00cfg as Microsoft's
// linker lays it out (lld merges that section into .rdata), where Windows' loader writes its
// check before the image's pages are made read-only. It is written in assembly
// because a C initializer makes the compiler list the check function as an indirect-call
// target, and the guard table is to hold only the exports and the entry.
__asm__(".section .00cfg,\"dr\"\n"
        ".globl ___guard_check_icall_fptr\n"
        ".p2align 2\n"
        "___guard_check_icall_fptr:\n"
        ".long @guard_check_icall@4\n"
        ".text\n");

// IMAGE_LOAD_CONFIG_DIRECTORY32 in full, as today's Windows SDK has it; addresses are VAs.
struct LoadConfig {
    uint32_t Size;
    uint32_t TimeDateStamp;
    uint16_t MajorVersion;
    uint16_t MinorVersion;
    uint32_t GlobalFlagsClear;
    uint32_t GlobalFlagsSet;
    uint32_t CriticalSectionDefaultTimeout;
    uint32_t DeCommitFreeBlockThreshold;
    uint32_t DeCommitTotalFreeThreshold;
    uint32_t LockPrefixTable;
    uint32_t MaximumAllocationSize;
    uint32_t VirtualMemoryThreshold;
    uint32_t ProcessHeapFlags;
    uint32_t ProcessAffinityMask;
    uint16_t CSDVersion;
    uint16_t DependentLoadFlags;
    uint32_t EditList;
    uint32_t SecurityCookie;
    uint32_t SEHandlerTable;
    uint32_t SEHandlerCount;
    uint32_t GuardCFCheckFunctionPointer;
    uint32_t GuardCFDispatchFunctionPointer;
    uint32_t GuardCFFunctionTable;
    uint32_t GuardCFFunctionCount;
    uint32_t GuardFlags;
    uint16_t CodeIntegrityFlags;
    uint16_t CodeIntegrityCatalog;
    uint32_t CodeIntegrityCatalogOffset;
    uint32_t CodeIntegrityReserved;
    uint32_t GuardAddressTakenIatEntryTable;
    uint32_t GuardAddressTakenIatEntryCount;
    uint32_t GuardLongJumpTargetTable;
    uint32_t GuardLongJumpTargetCount;
    uint32_t DynamicValueRelocTable;
    uint32_t CHPEMetadataPointer;
    uint32_t GuardRFFailureRoutine;
    uint32_t GuardRFFailureRoutineFunctionPointer;
    uint32_t DynamicValueRelocTableOffset;
    uint16_t DynamicValueRelocTableSection;
    uint16_t Reserved2;
    uint32_t GuardRFVerifyStackPointerFunctionPointer;
    uint32_t HotPatchTableOffset;
    uint32_t Reserved3;
    uint32_t EnclaveConfigurationPointer;
    uint32_t VolatileMetadataPointer;
    uint32_t GuardEHContinuationTable;
    uint32_t GuardEHContinuationCount;
    uint32_t GuardXFGCheckFunctionPointer;
    uint32_t GuardXFGDispatchFunctionPointer;
    uint32_t GuardXFGTableDispatchFunctionPointer;
    uint32_t CastGuardOsDeterminedFailureMode;
    uint32_t GuardMemcpyFunctionPointer;
};
// Windows XP reads up to the SafeSEH fields, Windows 8.1 up to GuardFlags.
_Static_assert(offsetof(struct LoadConfig, SEHandlerCount) == 68, "SafeSEH fields");
_Static_assert(offsetof(struct LoadConfig, GuardFlags) == 88, "CFG fields");
_Static_assert(sizeof(struct LoadConfig) == 192, "the whole structure");

// No security cookie and no SafeSEH table: the DLL has neither (NO_SEH). lld's tables are
// named by their symbols; it writes the data directory's size from Size.
const struct LoadConfig _load_config_used = {
    .Size = sizeof(struct LoadConfig),
    .GuardCFCheckFunctionPointer = (uint32_t)&__guard_check_icall_fptr,
    .GuardCFFunctionTable = (uint32_t)__guard_fids_table,
    .GuardCFFunctionCount = (uint32_t)__guard_fids_count,
    .GuardFlags = (uint32_t)__guard_flags,
    .GuardAddressTakenIatEntryTable = (uint32_t)__guard_iat_table,
    .GuardAddressTakenIatEntryCount = (uint32_t)__guard_iat_count,
    .GuardLongJumpTargetTable = (uint32_t)__guard_longjmp_table,
    .GuardLongJumpTargetCount = (uint32_t)__guard_longjmp_count,
};
