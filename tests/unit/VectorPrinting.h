// Readable Vector3 values in test failure messages.
#ifndef DEMO3D_TESTS_VECTOR_PRINTING_H
#define DEMO3D_TESTS_VECTOR_PRINTING_H

#include <ostream>

#include "Vector3.h"

inline void PrintTo(const Vector3& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ", " << v.z << ")"; }

#endif
