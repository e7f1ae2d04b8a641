// What every group of entry points needs: the current context or an early return, and
// the checks of GL's enum arguments.
#ifndef DEMO3D_ES1_ENTRY_COMMON_H
#define DEMO3D_ES1_ENTRY_COMMON_H

#include "Es1Context.h"
#include "FixedPoint.h"

#include <GLES3/gl3.h>

// Every entry point but the draws, the array pointers and states, the current vertex
// values and the queries may change what a draw kept back would draw: it sends them first.
#define ES1_CONTEXT_OR_RETURN(...)              \
    Es1Context* const c = es1::Current();       \
    if (c == nullptr) {                         \
        return __VA_ARGS__;                     \
    }                                           \
    es1::FlushDraws(*c)

#define ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN(...) \
    Es1Context* const c = es1::Current();        \
    if (c == nullptr) {                          \
        return __VA_ARGS__;                      \
    }

namespace es1 {

inline bool IsComparison(GLenum func)
{
    return func >= GL_NEVER && func <= GL_ALWAYS;
}

}  // namespace es1

#endif
