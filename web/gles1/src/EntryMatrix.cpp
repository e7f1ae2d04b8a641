// Matrix mode, stacks and the matrix operations, fixed and float.
#include "EntryCommon.h"

using es1::FromFixed;
using es1::Matrix4;

// A change to the modelview keeps the draws kept back, which carry the modelview they were
// staged under; the projection and texture matrices are read when the draws go.
#define ES1_MATRIX_CONTEXT_OR_RETURN()                     \
    ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN();                 \
    if (c->matrixMode != GL_MODELVIEW) es1::FlushDraws(*c)

namespace {

// Post-multiplies the top of the selected stack, the order OpenGL asks for: a translate followed
// by a scale leaves T * S, so the scale reaches the vertex first. Swapping the operands would
// reverse every chain of calls.
void Multiply(const Matrix4& matrix)
{
    ES1_MATRIX_CONTEXT_OR_RETURN();
    // A reference, so the product replaces the top in place and the stack depth stays the same.
    Matrix4& top = c->CurrentStack().Top();
    top = top * matrix;
}

// Reads exactly 16 values and keeps their order, with no transpose. The pointer must not be null,
// so callers test it first.
Matrix4 FromArray(const GLfloat* m)
{
    Matrix4 matrix;
    for (size_t index = 0; index < 16; ++index) matrix.m[index] = m[index];
    return matrix;
}

Matrix4 FromFixedArray(const GLfixed* m)
{
    Matrix4 matrix;
    // Each element is 16.16 fixed point, so 0x18000 becomes 1.5.
    for (size_t index = 0; index < 16; ++index) matrix.m[index] = FromFixed(m[index]);
    return matrix;
}

}  // namespace

extern "C" {

void es1_glMatrixMode(GLenum mode)
{
    ES1_CONTEXT_KEEPING_DRAWS_OR_RETURN();
    // The check comes before the store, so a bad enum leaves the earlier mode and its stack
    // selected.
    if (mode != GL_MODELVIEW && mode != GL_PROJECTION && mode != GL_TEXTURE) {
        c->SetError(GL_INVALID_ENUM);
        return;
    }
    c->matrixMode = mode;
}

void es1_glLoadIdentity(void)
{
    ES1_MATRIX_CONTEXT_OR_RETURN();
    c->CurrentStack().Top() = Matrix4::Identity();
}

void es1_glLoadMatrixf(const GLfloat* m)
{
    ES1_MATRIX_CONTEXT_OR_RETURN();
    // A null pointer leaves the top matrix alone and records no error.
    if (m == nullptr) return;
    c->CurrentStack().Top() = FromArray(m);
}

void es1_glLoadMatrixx(const GLfixed* m)
{
    ES1_MATRIX_CONTEXT_OR_RETURN();
    if (m == nullptr) return;
    c->CurrentStack().Top() = FromFixedArray(m);
}

void es1_glMultMatrixf(const GLfloat* m)
{
    // The null test has to come here, since FromArray reads the array before Multiply starts.
    if (m != nullptr) Multiply(FromArray(m));
}

void es1_glMultMatrixx(const GLfixed* m)
{
    if (m != nullptr) Multiply(FromFixedArray(m));
}

void es1_glPushMatrix(void)
{
    ES1_MATRIX_CONTEXT_OR_RETURN();
    // A Push that fails is reported as GL_STACK_OVERFLOW.
    if (!c->CurrentStack().Push()) c->SetError(GL_STACK_OVERFLOW);
}

void es1_glPopMatrix(void)
{
    ES1_MATRIX_CONTEXT_OR_RETURN();
    if (!c->CurrentStack().Pop()) c->SetError(GL_STACK_UNDERFLOW);
}

void es1_glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    Multiply(Matrix4::Translation(x, y, z));
}

void es1_glTranslatex(GLfixed x, GLfixed y, GLfixed z)
{
    Multiply(Matrix4::Translation(FromFixed(x), FromFixed(y), FromFixed(z)));
}

void es1_glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    Multiply(Matrix4::Rotation(angle, x, y, z));
}

void es1_glRotatex(GLfixed angle, GLfixed x, GLfixed y, GLfixed z)
{
    // The angle is fixed point in degrees like the axis, so 90 degrees arrives as 5898240.
    Multiply(Matrix4::Rotation(FromFixed(angle), FromFixed(x), FromFixed(y), FromFixed(z)));
}

void es1_glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    Multiply(Matrix4::Scaling(x, y, z));
}

void es1_glScalex(GLfixed x, GLfixed y, GLfixed z)
{
    Multiply(Matrix4::Scaling(FromFixed(x), FromFixed(y), FromFixed(z)));
}

void es1_glFrustumf(GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f)
{
    ES1_MATRIX_CONTEXT_OR_RETURN();
    // Equal planes would divide by zero, and a perspective needs both distances positive. Near may
    // exceed far: n = 10, f = 1 passes.
    if (n <= 0.0f || f <= 0.0f || l == r || b == t || n == f) {
        c->SetError(GL_INVALID_VALUE);
        return;
    }
    Multiply(Matrix4::Frustum(l, r, b, t, n, f));
}

void es1_glFrustumx(GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f)
{
    es1_glFrustumf(FromFixed(l), FromFixed(r), FromFixed(b), FromFixed(t), FromFixed(n), FromFixed(f));
}

void es1_glOrthof(GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f)
{
    ES1_MATRIX_CONTEXT_OR_RETURN();
    // Unlike the frustum, near and far may be zero or negative here, so -1 and 1 pass; only an
    // empty range is refused.
    if (l == r || b == t || n == f) {
        c->SetError(GL_INVALID_VALUE);
        return;
    }
    Multiply(Matrix4::Ortho(l, r, b, t, n, f));
}

void es1_glOrthox(GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f)
{
    es1_glOrthof(FromFixed(l), FromFixed(r), FromFixed(b), FromFixed(t), FromFixed(n), FromFixed(f));
}

}  // extern "C"
