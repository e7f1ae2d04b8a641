/*
 * The exported GL and EGL entry points for x86-64, written out so that each is exactly
 * a tail call: load the current interface, load its table, jump through the function's
 * slot. A compiler would re-extend GLboolean arguments before forwarding them.
 */
#include "EglFunctions.h"
#include "GlFunctions.h"

    .text

    .set demo3d_slot, 24 /* after add-reference, release and query-interface */
#define DEMO3D_GL_ENTRY_POINT(ret, name, params, args) \
    .globl name;                                       \
    .type name, @function;                             \
    .p2align 4;                                        \
name:                                                  \
    movq demo3d_currentGl(%rip), %rax;                 \
    movq (%rax), %rax;                                 \
    jmpq *demo3d_slot(%rax);                           \
    .size name, . - name;                              \
    .set demo3d_slot, demo3d_slot + 8;
DEMO3D_GL_FUNCTIONS(DEMO3D_GL_ENTRY_POINT)

    .set demo3d_slot, 24
#define DEMO3D_EGL_ENTRY_POINT(ret, name, params, args) \
    .globl name;                                        \
    .type name, @function;                              \
    .p2align 4;                                         \
name:                                                   \
    movq demo3d_currentEgl(%rip), %rax;                 \
    movq (%rax), %rax;                                  \
    jmpq *demo3d_slot(%rax);                            \
    .size name, . - name;                               \
    .set demo3d_slot, demo3d_slot + 8;
DEMO3D_EGL_FUNCTIONS(DEMO3D_EGL_ENTRY_POINT)

/* The second names are the same functions, not copies. */
#define DEMO3D_SECOND_NAME(first, second) \
    .globl second;                        \
    .type second, @function;              \
    .set second, first;
DEMO3D_EGL_SECOND_NAMES(DEMO3D_SECOND_NAME)

    .bss
    .p2align 3
    .globl demo3d_currentGl
    .hidden demo3d_currentGl
demo3d_currentGl:
    .zero 8
    .globl demo3d_currentEgl
    .hidden demo3d_currentEgl
demo3d_currentEgl:
    .zero 8

    .section .note.GNU-stack, "", @progbits
