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
extern const uintptr_t __guard_check_icall_fptr;

// Lets every call target through; a loader that enforces CFG puts its own check in the pointer instead.
void __fastcall guard_check_icall(uintptr_t target)
{
    (void)target;
}

// The pointer that instrumented calls go through, in the read-only section .00cfg as Microsoft's
// linker lays it out (lld merges that section into .rdata), where Windows' loader writes its
// check before the image's pages are made read-only. It is written in assembly
// because a C initializer makes the compiler list the check function as an indirect-call
// target, and the guard table is to hold only the exports and the entry. x64 calls through a
// second pointer, the dispatch, which checks and jumps to the target in rax; without a loader
// that enforces CFG it only jumps. On x86 C names carry an underscore, and fastcall ones @N.
#if defined(__x86_64__)
__asm__(".section .00cfg,\"dr\"\n"
        ".globl __guard_check_icall_fptr\n"
        ".globl __guard_dispatch_icall_fptr\n"
        ".p2align 3\n"
        "__guard_check_icall_fptr:\n"
        ".quad guard_check_icall\n"
        "__guard_dispatch_icall_fptr:\n"
        ".quad guard_dispatch_icall\n"
        ".text\n"
        "guard_dispatch_icall:\n"
        "jmp *%rax\n");
extern const uintptr_t __guard_dispatch_icall_fptr;
#else
__asm__(".section .00cfg,\"dr\"\n"
        ".globl ___guard_check_icall_fptr\n"
        ".p2align 2\n"
        "___guard_check_icall_fptr:\n"
        ".long @guard_check_icall@4\n"
        ".text\n");
#endif

// IMAGE_LOAD_CONFIG_DIRECTORY32 and 64 in full, as today's Windows SDK has them: addresses are
// VAs, as wide as a pointer, and x64 swaps ProcessHeapFlags and ProcessAffinityMask.
typedef uintptr_t Address;
struct LoadConfig {
    uint32_t Size;
    uint32_t TimeDateStamp;
    uint16_t MajorVersion;
    uint16_t MinorVersion;
    uint32_t GlobalFlagsClear;
    uint32_t GlobalFlagsSet;
    uint32_t CriticalSectionDefaultTimeout;
    Address DeCommitFreeBlockThreshold;
    Address DeCommitTotalFreeThreshold;
    Address LockPrefixTable;
    Address MaximumAllocationSize;
    Address VirtualMemoryThreshold;
#if defined(__x86_64__)
    Address ProcessAffinityMask;
    uint32_t ProcessHeapFlags;
#else
    uint32_t ProcessHeapFlags;
    Address ProcessAffinityMask;
#endif
    uint16_t CSDVersion;
    uint16_t DependentLoadFlags;
    Address EditList;
    Address SecurityCookie;
    Address SEHandlerTable;
    Address SEHandlerCount;
    Address GuardCFCheckFunctionPointer;
    Address GuardCFDispatchFunctionPointer;
    Address GuardCFFunctionTable;
    Address GuardCFFunctionCount;
    uint32_t GuardFlags;
    uint16_t CodeIntegrityFlags;
    uint16_t CodeIntegrityCatalog;
    uint32_t CodeIntegrityCatalogOffset;
    uint32_t CodeIntegrityReserved;
    Address GuardAddressTakenIatEntryTable;
    Address GuardAddressTakenIatEntryCount;
    Address GuardLongJumpTargetTable;
    Address GuardLongJumpTargetCount;
    Address DynamicValueRelocTable;
    Address CHPEMetadataPointer;
    Address GuardRFFailureRoutine;
    Address GuardRFFailureRoutineFunctionPointer;
    uint32_t DynamicValueRelocTableOffset;
    uint16_t DynamicValueRelocTableSection;
    uint16_t Reserved2;
    Address GuardRFVerifyStackPointerFunctionPointer;
    uint32_t HotPatchTableOffset;
    uint32_t Reserved3;
    Address EnclaveConfigurationPointer;
    Address VolatileMetadataPointer;
    Address GuardEHContinuationTable;
    Address GuardEHContinuationCount;
    Address GuardXFGCheckFunctionPointer;
    Address GuardXFGDispatchFunctionPointer;
    Address GuardXFGTableDispatchFunctionPointer;
    Address CastGuardOsDeterminedFailureMode;
    Address GuardMemcpyFunctionPointer;
};
#if defined(__x86_64__)
// Windows reads up to GuardFlags from Windows 8.1 on.
_Static_assert(offsetof(struct LoadConfig, SEHandlerCount) == 104, "SafeSEH fields");
_Static_assert(offsetof(struct LoadConfig, GuardFlags) == 144, "CFG fields");
_Static_assert(sizeof(struct LoadConfig) == 320, "the whole structure");
#else
// Windows XP reads up to the SafeSEH fields, Windows 8.1 up to GuardFlags.
_Static_assert(offsetof(struct LoadConfig, SEHandlerCount) == 68, "SafeSEH fields");
_Static_assert(offsetof(struct LoadConfig, GuardFlags) == 88, "CFG fields");
_Static_assert(sizeof(struct LoadConfig) == 192, "the whole structure");
#endif

// The guard flags: lld's, by their symbol, where an address is 32 bits; on x64 a 64-bit address
// cannot be cut to 32 bits in an initializer, so they are written out: instrumented, with a
// function table, and no longjmp table (--no-guard-longjmp). The image test reads both.
#if defined(__x86_64__)
#define GUARD_FLAGS (0x00000100u | 0x00000400u)
#else
#define GUARD_FLAGS ((uint32_t)__guard_flags)
#endif

// No security cookie and no SafeSEH table: the DLL has neither (NO_SEH on x86). lld's tables are
// named by their symbols; it writes the data directory's size from Size.
const struct LoadConfig _load_config_used = {
    .Size = sizeof(struct LoadConfig),
    .GuardCFCheckFunctionPointer = (Address)&__guard_check_icall_fptr,
#if defined(__x86_64__)
    .GuardCFDispatchFunctionPointer = (Address)&__guard_dispatch_icall_fptr,
#endif
    .GuardCFFunctionTable = (Address)__guard_fids_table,
    .GuardCFFunctionCount = (Address)__guard_fids_count,
    .GuardFlags = GUARD_FLAGS,
    .GuardAddressTakenIatEntryTable = (Address)__guard_iat_table,
    .GuardAddressTakenIatEntryCount = (Address)__guard_iat_count,
    .GuardLongJumpTargetTable = (Address)__guard_longjmp_table,
    .GuardLongJumpTargetCount = (Address)__guard_longjmp_count,
};
