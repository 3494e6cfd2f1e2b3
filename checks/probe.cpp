// The calling-convention probe, in assembly because it must own the stack and the registers.
#include "checks/probe.h"

#if defined(_WIN64)
// x64: the arguments go in rcx, rdx, r8 and r9 whole, with 32 bytes of home space above the
// return address and the stack 16-byte aligned at the call. The callee must keep RBX, RBP, RSI,
// RDI, R12 to R15 and XMM6 to XMM15 and leave the stack as it found it. The probe keeps the
// caller's XMM6 to XMM15 below its pushes, above the home space.
asm(R"(
    .data
probe_saved_rsp: .quad 0
    .balign 16
probe_xmm_sentinels:
    .quad 0x0606060606060606, 0x6060606060606060, 0x0707070707070707, 0x7070707070707070
    .quad 0x0808080808080808, 0x8080808080808080, 0x0909090909090909, 0x9090909090909090
    .quad 0x0a0a0a0a0a0a0a0a, 0xa0a0a0a0a0a0a0a0, 0x0b0b0b0b0b0b0b0b, 0xb0b0b0b0b0b0b0b0
    .quad 0x0c0c0c0c0c0c0c0c, 0xc0c0c0c0c0c0c0c0, 0x0d0d0d0d0d0d0d0d, 0xd0d0d0d0d0d0d0d0
    .quad 0x0e0e0e0e0e0e0e0e, 0xe0e0e0e0e0e0e0e0, 0x0f0f0f0f0f0f0f0f, 0xf0f0f0f0f0f0f0f0
    .text
    .macro probe_xmm_save n, at
    movdqu %xmm\n, \at(%rsp)
    movdqu probe_xmm_sentinels+16*(\n-6)(%rip), %xmm\n
    .endm
    .macro probe_xmm_compare n
    movdqu probe_xmm_sentinels+16*(\n-6)(%rip), %xmm0
    pcmpeqb %xmm\n, %xmm0
    pmovmskb %xmm0, %edx
    cmpl $0xffff, %edx
    je 9f
    orl $(256 << (\n-6)), %ecx
9:
    .endm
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
    subq $192, %rsp
    movq %rsp, probe_saved_rsp(%rip)
    probe_xmm_save 6, 32
    probe_xmm_save 7, 48
    probe_xmm_save 8, 64
    probe_xmm_save 9, 80
    probe_xmm_save 10, 96
    probe_xmm_save 11, 112
    probe_xmm_save 12, 128
    probe_xmm_save 13, 144
    probe_xmm_save 14, 160
    probe_xmm_save 15, 176
    movq %rcx, %rax
    movq 24(%rdx), %r9
    movq 16(%rdx), %r8
    movq (%rdx), %rcx
    movq 8(%rdx), %rdx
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
8:
    probe_xmm_compare 6
    probe_xmm_compare 7
    probe_xmm_compare 8
    probe_xmm_compare 9
    probe_xmm_compare 10
    probe_xmm_compare 11
    probe_xmm_compare 12
    probe_xmm_compare 13
    probe_xmm_compare 14
    probe_xmm_compare 15
    movq %rsp, %rdx
    subq probe_saved_rsp(%rip), %rdx
    movq probe_saved_rsp(%rip), %rsp
    movq 192(%rsp), %r8
    movl %edx, (%r8)
    movl %ecx, 4(%r8)
    movl %eax, 8(%r8)
    movdqu 32(%rsp), %xmm6
    movdqu 48(%rsp), %xmm7
    movdqu 64(%rsp), %xmm8
    movdqu 80(%rsp), %xmm9
    movdqu 96(%rsp), %xmm10
    movdqu 112(%rsp), %xmm11
    movdqu 128(%rsp), %xmm12
    movdqu 144(%rsp), %xmm13
    movdqu 160(%rsp), %xmm14
    movdqu 176(%rsp), %xmm15
    addq $200, %rsp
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

Probe probe_export(void* function, uintptr_t a, int32_t b, int32_t c, int32_t d)
{
    // An int32_t converts to uintptr_t by its sign, as a compiler may widen it into a register.
    const uintptr_t args[4] = {a, static_cast<uintptr_t>(b), static_cast<uintptr_t>(c), static_cast<uintptr_t>(d)};
    int32_t report[3];
    probe_call(function, args, report);
    return {report[0], static_cast<uint32_t>(report[1]), report[2]};
}
