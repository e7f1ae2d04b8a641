/*
 * The exported GL and EGL entry points for 32-bit ARM, written out so that each is
 * exactly a tail call that touches no argument register and no stack: load the current
 * interface, load its table, load the function's slot into pc. Only ip (r12), which the
 * procedure call standard leaves to veneers, is used. A compiler's form of the same
 * function pushes a frame on ARMv5 Thumb (Thumb-1 cannot load into ip or pc) and copies
 * stack arguments.
 *
 * ARMv7 gets Thumb-2 code. Earlier processors get ARM code, callable from Thumb code on
 * ARMv5T and later (blx), which returns to Thumb through the load into pc: from ARMv5T
 * on, a load into pc switches state by the loaded address's low bit.
 */
#include "EglFunctions.h"
#include "GlFunctions.h"

    .syntax unified
    .text

#if defined(__thumb2__)

/* add ip, pc reads pc as the add's own address plus 4. */
#define DEMO3D_ENTRY_POINT(name, current)                      \
    .globl name;                                               \
    .type name, %function;                                     \
    .p2align 2;                                                \
    .thumb;                                                    \
    .thumb_func;                                               \
name:                                                          \
    movw ip, #:lower16:(current - (1f + 4));                   \
    movt ip, #:upper16:(current - (1f + 4));                   \
1:  add ip, pc;                                                \
    ldr ip, [ip];                                              \
    ldr ip, [ip];                                              \
    ldr pc, [ip, #demo3d_slot];                                \
    .size name, . - name;                                      \
    .set demo3d_slot, demo3d_slot + 4;

#define DEMO3D_SECOND_NAME(first, second) \
    .globl second;                        \
    .type second, %function;              \
    .thumb_set second, first;

#else

/* ldr ip, [pc, ip] reads pc as its own address plus 8; the offset sits after the jump. */
#define DEMO3D_ENTRY_POINT(name, current)                      \
    .globl name;                                               \
    .type name, %function;                                     \
    .p2align 2;                                                \
    .arm;                                                      \
name:                                                          \
    ldr ip, 2f;                                                \
1:  ldr ip, [pc, ip];                                          \
    ldr ip, [ip];                                              \
    ldr pc, [ip, #demo3d_slot];                                \
2:  .word current - (1b + 8);                                  \
    .size name, . - name;                                      \
    .set demo3d_slot, demo3d_slot + 4;

#define DEMO3D_SECOND_NAME(first, second) \
    .globl second;                        \
    .type second, %function;              \
    .set second, first;

#endif

    .set demo3d_slot, 12 /* after add-reference, release and query-interface */
#define DEMO3D_GL_ENTRY_POINT(ret, name, params, args) DEMO3D_ENTRY_POINT(name, demo3d_currentGl)
DEMO3D_GL_FUNCTIONS(DEMO3D_GL_ENTRY_POINT)

    .set demo3d_slot, 12
#define DEMO3D_EGL_ENTRY_POINT(ret, name, params, args) DEMO3D_ENTRY_POINT(name, demo3d_currentEgl)
DEMO3D_EGL_FUNCTIONS(DEMO3D_EGL_ENTRY_POINT)

/* The second names are the same functions, not copies (the Thumb bit included). */
DEMO3D_EGL_SECOND_NAMES(DEMO3D_SECOND_NAME)

    .bss
    .p2align 2
    .globl demo3d_currentGl
    .hidden demo3d_currentGl
    .type demo3d_currentGl, %object
demo3d_currentGl:
    .zero 4
    .size demo3d_currentGl, 4
    .globl demo3d_currentEgl
    .hidden demo3d_currentEgl
    .type demo3d_currentEgl, %object
demo3d_currentEgl:
    .zero 4
    .size demo3d_currentEgl, 4

    .section .note.GNU-stack, "", %progbits
