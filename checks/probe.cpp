// The calling-convention probe, in assembly because it must own the stack and the registers.
#include "checks/probe.h"

#if defined(__x86_64__)
// x64: the arguments go in ecx, edx, r8d and r9d, with 32 bytes of home space above the return
// address and the stack 16-byte aligned at the call. The callee must keep RBX, RBP, RSI, RDI
// and R12 to R15 (bits 1, 8, 2, 4, then 16 to 128) and leave the stack as it found it.
asm(R"(
    .data
probe_saved_rsp: .quad 0
    .text
    .globl probe_call
probe_call:
    pushq %rbp
    pushq %rbx
    pushq %rsi
    pushq %rdi
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    pushq %r8
    subq $40, %rsp
    movq %rsp, probe_saved_rsp(%rip)
    movq %rcx, %rax
    movl 12(%rdx), %r9d
    movl 8(%rdx), %r8d
    movl (%rdx), %ecx
    movl 4(%rdx), %edx
    movabsq $0x1111111111111111, %rbx
    movabsq $0x2222222222222222, %rsi
    movabsq $0x3333333333333333, %rdi
    movabsq $0x4444444444444444, %rbp
    movabsq $0x5555555555555555, %r12
    movabsq $0x6666666666666666, %r13
    movabsq $0x7777777777777777, %r14
    movabsq $0x1212121212121212, %r15
    call *%rax
    xorl %ecx, %ecx
    movabsq $0x1111111111111111, %rdx
    cmpq %rdx, %rbx
    je 1f
    orl $1, %ecx
1:  movabsq $0x2222222222222222, %rdx
    cmpq %rdx, %rsi
    je 2f
    orl $2, %ecx
2:  movabsq $0x3333333333333333, %rdx
    cmpq %rdx, %rdi
    je 3f
    orl $4, %ecx
3:  movabsq $0x4444444444444444, %rdx
    cmpq %rdx, %rbp
    je 4f
    orl $8, %ecx
4:  movabsq $0x5555555555555555, %rdx
    cmpq %rdx, %r12
    je 5f
    orl $16, %ecx
5:  movabsq $0x6666666666666666, %rdx
    cmpq %rdx, %r13
    je 6f
    orl $32, %ecx
6:  movabsq $0x7777777777777777, %rdx
    cmpq %rdx, %r14
    je 7f
    orl $64, %ecx
7:  movabsq $0x1212121212121212, %rdx
    cmpq %rdx, %r15
    je 8f
    orl $128, %ecx
8:  movq %rsp, %rdx
    subq probe_saved_rsp(%rip), %rdx
    movq probe_saved_rsp(%rip), %rsp
    movq 40(%rsp), %r8
    movl %edx, (%r8)
    movl %ecx, 4(%r8)
    movl %eax, 8(%r8)
    addq $48, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rdi
    popq %rsi
    popq %rbx
    popq %rbp
    ret
)");
#else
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
#endif

Probe probe_export(void* function, int32_t a, int32_t b, int32_t c, int32_t d)
{
    const int32_t args[4] = {a, b, c, d};
    int32_t report[3];
    probe_call(function, args, report);
    return {report[0], static_cast<uint32_t>(report[1]), report[2]};
}
