// The calling-convention probe, in assembly because it must own the stack and the registers.
#include "checks/probe.h"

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

Probe probe_export(void* function, int32_t a, int32_t b, int32_t c, int32_t d)
{
    const int32_t args[4] = {a, b, c, d};
    int32_t report[3];
    probe_call(function, args, report);
    return {report[0], static_cast<uint32_t>(report[1]), report[2]};
}
