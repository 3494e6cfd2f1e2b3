// The calling contract of every export, seen from the machine: the callee
// removes its 16 bytes of arguments and keeps EBX, ESI, EDI and EBP.
#include <stdio.h>

#include "tests/cases/cursor.h"
#include "tests/cases/key.h"
#include "tests/cases/mouse.h"
#include "tests/wine/harness.h"

// probe_call(function, args, report) pushes args[3]..args[0], loads sentinels into the
// callee-saved registers and calls. report[0] is the stack pointer after the call less
// the one before the pushes (0 when the callee removed its arguments), report[1] a mask
// of the registers that changed (1 EBX, 2 ESI, 4 EDI, 8 EBP), report[2] the result.
extern "C" void probe_call(void* function, const int32_t* args, int32_t* report);
asm(R"(
    .data
probe_saved_esp: .long 0
    .text
    .globl _probe_call
_probe_call:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 20(%esp), %eax
    movl 24(%esp), %ecx
    movl %esp, probe_saved_esp
    pushl 12(%ecx)
    pushl 8(%ecx)
    pushl 4(%ecx)
    pushl (%ecx)
    movl $0x11111111, %ebx
    movl $0x22222222, %esi
    movl $0x33333333, %edi
    movl $0x44444444, %ebp
    call *%eax
    xorl %ecx, %ecx
    cmpl $0x11111111, %ebx
    je 1f
    orl $1, %ecx
1:  cmpl $0x22222222, %esi
    je 2f
    orl $2, %ecx
2:  cmpl $0x33333333, %edi
    je 3f
    orl $4, %ecx
3:  cmpl $0x44444444, %ebp
    je 4f
    orl $8, %ecx
4:  movl %esp, %edx
    subl probe_saved_esp, %edx
    movl probe_saved_esp, %esp
    movl 28(%esp), %ebx
    movl %edx, (%ebx)
    movl %ecx, 4(%ebx)
    movl %eax, 8(%ebx)
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

// Calls one export a million times, cycling through every case's arguments.
static void probe(const char* name, void* function, const Case* cases, size_t count, const void* record)
{
    const uint32_t calls = 1000000;
    uint32_t drifted = 0, clobbered = 0;
    for (uint32_t n = 0; n < calls; ++n) {
        // The index wraps, so with 20 cases call 20 plays case 0 again, and count must not be 0.
        const Case& c = cases[n % count];
        int32_t args[4] = {c.args[0], c.args[1], c.args[2], c.args[3]};
        // The address replaces the case's first argument, and c.fn is not read, so a null-record
        // case gets the real record here too. The cast keeps the whole address only where pointers
        // are 32 bits wide.
        if (record != nullptr)
            args[0] = static_cast<int32_t>(reinterpret_cast<uintptr_t>(record));
        int32_t report[3];
        probe_call(function, args, report);
        // Adds one for each call that moved the stack pointer, however many bytes it moved.
        drifted += report[0] != 0;
        clobbered += report[1] != 0;
        // Details are printed in the first pass over the table only; later passes repeat the same
        // arguments and just add to the totals.
        if (n < count && (report[0] != 0 || report[1] != 0))
            printf("%s(%s): stack moved by %ld bytes, register mask %lx\n", name, c.name, static_cast<long>(report[0]),
                   static_cast<unsigned long>(report[1]));
    }
    printf("figure: %s: %u calls, %u moved the stack pointer, %u changed a callee-saved register\n", name, calls, drifted,
           clobbered);
    check(drifted == 0, "%s: %u of %u calls left the stack pointer elsewhere", name, drifted, calls);
    check(clobbered == 0, "%s: %u of %u calls changed EBX, ESI, EDI or EBP", name, clobbered, calls);
}

int main()
{
    Mimicor mimicor = load_mimicor();
    // Must come before the probes: with the real imports, a million key presses that each hold for
    // 50 ms would take about 14 hours and reach the desktop.
    record_imports(mimicor.module);
    uint8_t record[RECORD_SIZE];
    make_record(record, reinterpret_cast<HWND>(static_cast<uintptr_t>(HOST)));
    probe("_kevent@16", reinterpret_cast<void*>(mimicor.kevent), KEY_CASES, sizeof KEY_CASES / sizeof KEY_CASES[0],
          nullptr);
    probe("_mevent@16", reinterpret_cast<void*>(mimicor.mevent), MOUSE_CASES,
          sizeof MOUSE_CASES / sizeof MOUSE_CASES[0], nullptr);
    probe("_mspos@16", reinterpret_cast<void*>(mimicor.mspos), CURSOR_CASES,
          sizeof CURSOR_CASES / sizeof CURSOR_CASES[0], record);
    return finish();
}
