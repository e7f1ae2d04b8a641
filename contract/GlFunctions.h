// The OpenGL ES 1.0 Common-profile functions in their fixed-point forms, in the
// order of the platform's GL interface table (alphabetical). One list drives the
// interface table, the module's entry points, the handset's table and the test fakes.
// X(return type, name, (parameters), (argument names))
#ifndef DEMO3D_GL_FUNCTIONS_H
#define DEMO3D_GL_FUNCTIONS_H

#ifndef __ASSEMBLER__
#include "GraphicsApi.h"
#endif

// PlatformGlTable expands this list after its three base pointers, so an entry's place fixes its
// slot: glActiveTexture is slot 3 counting from 0, glClear, the fifth entry, slot 7, and
// glViewport slot 79. Separately built binaries share that layout, so a moved entry would make a
// caller reach a different function. The alphabetical order is by character code, where capitals
// precede small letters: glMultMatrixx comes before glMultiTexCoord4x, and a sort that ignores
// case would swap them. GLfixed values are 16.16, so 1.0 is passed as 65536 and 0.5 as 32768,
// while GLint and GLsizei arguments such as glViewport's are plain integers.
#define DEMO3D_GL_FUNCTIONS(X) \
    X(void, glActiveTexture, (GLenum texture), (texture)) \
    X(void, glAlphaFuncx, (GLenum func, GLfixed ref), (func, ref)) \
    X(void, glBindTexture, (GLenum target, GLuint texture), (target, texture)) \
    X(void, glBlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor)) \
    X(void, glClear, (GLbitfield mask), (mask)) \
    X(void, glClearColorx, (GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha), (red, green, blue, alpha)) \
    X(void, glClearDepthx, (GLfixed depth), (depth)) \
    X(void, glClearStencil, (GLint s), (s)) \
    X(void, glClientActiveTexture, (GLenum texture), (texture)) \
    X(void, glColor4x, (GLfixed red, GLfixed green, GLfixed blue, GLfixed alpha), (red, green, blue, alpha)) \
    X(void, glColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha), (red, green, blue, alpha)) \
    X(void, glColorPointer, (GLint size, GLenum type, GLsizei stride, const void *pointer), (size, type, stride, pointer)) \
    X(void, glCompressedTexImage2D, (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border, GLsizei imageSize, const void *data), (target, level, internalformat, width, height, border, imageSize, data)) \
    X(void, glCompressedTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLsizei imageSize, const void *data), (target, level, xoffset, yoffset, width, height, format, imageSize, data)) \
    X(void, glCopyTexImage2D, (GLenum target, GLint level, GLenum internalformat, GLint x, GLint y, GLsizei width, GLsizei height, GLint border), (target, level, internalformat, x, y, width, height, border)) \
    X(void, glCopyTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height), (target, level, xoffset, yoffset, x, y, width, height)) \
    X(void, glCullFace, (GLenum mode), (mode)) \
    X(void, glDeleteTextures, (GLsizei n, const GLuint *textures), (n, textures)) \
    X(void, glDepthFunc, (GLenum func), (func)) \
    X(void, glDepthMask, (GLboolean flag), (flag)) \
    X(void, glDepthRangex, (GLfixed n, GLfixed f), (n, f)) \
    X(void, glDisable, (GLenum cap), (cap)) \
    X(void, glDisableClientState, (GLenum array), (array)) \
    X(void, glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count)) \
    X(void, glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void *indices), (mode, count, type, indices)) \
    X(void, glEnable, (GLenum cap), (cap)) \
    X(void, glEnableClientState, (GLenum array), (array)) \
    X(void, glFinish, (), ()) \
    X(void, glFlush, (), ()) \
    X(void, glFogx, (GLenum pname, GLfixed param), (pname, param)) \
    X(void, glFogxv, (GLenum pname, const GLfixed *param), (pname, param)) \
    X(void, glFrontFace, (GLenum mode), (mode)) \
    X(void, glFrustumx, (GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f), (l, r, b, t, n, f)) \
    X(void, glGenTextures, (GLsizei n, GLuint *textures), (n, textures)) \
    X(GLenum, glGetError, (), ()) \
    X(void, glGetIntegerv, (GLenum pname, GLint *data), (pname, data)) \
    X(const GLubyte *, glGetString, (GLenum name), (name)) \
    X(void, glHint, (GLenum target, GLenum mode), (target, mode)) \
    X(void, glLightModelx, (GLenum pname, GLfixed param), (pname, param)) \
    X(void, glLightModelxv, (GLenum pname, const GLfixed *param), (pname, param)) \
    X(void, glLightx, (GLenum light, GLenum pname, GLfixed param), (light, pname, param)) \
    X(void, glLightxv, (GLenum light, GLenum pname, const GLfixed *params), (light, pname, params)) \
    X(void, glLineWidthx, (GLfixed width), (width)) \
    X(void, glLoadIdentity, (), ()) \
    X(void, glLoadMatrixx, (const GLfixed *m), (m)) \
    X(void, glLogicOp, (GLenum opcode), (opcode)) \
    X(void, glMaterialx, (GLenum face, GLenum pname, GLfixed param), (face, pname, param)) \
    X(void, glMaterialxv, (GLenum face, GLenum pname, const GLfixed *param), (face, pname, param)) \
    X(void, glMatrixMode, (GLenum mode), (mode)) \
    X(void, glMultMatrixx, (const GLfixed *m), (m)) \
    X(void, glMultiTexCoord4x, (GLenum texture, GLfixed s, GLfixed t, GLfixed r, GLfixed q), (texture, s, t, r, q)) \
    X(void, glNormal3x, (GLfixed nx, GLfixed ny, GLfixed nz), (nx, ny, nz)) \
    X(void, glNormalPointer, (GLenum type, GLsizei stride, const void *pointer), (type, stride, pointer)) \
    X(void, glOrthox, (GLfixed l, GLfixed r, GLfixed b, GLfixed t, GLfixed n, GLfixed f), (l, r, b, t, n, f)) \
    X(void, glPixelStorei, (GLenum pname, GLint param), (pname, param)) \
    X(void, glPointSizex, (GLfixed size), (size)) \
    X(void, glPolygonOffsetx, (GLfixed factor, GLfixed units), (factor, units)) \
    X(void, glPopMatrix, (), ()) \
    X(void, glPushMatrix, (), ()) \
    X(void, glReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void *pixels), (x, y, width, height, format, type, pixels)) \
    X(void, glRotatex, (GLfixed angle, GLfixed x, GLfixed y, GLfixed z), (angle, x, y, z)) \
    X(void, glSampleCoveragex, (GLclampx value, GLboolean invert), (value, invert)) \
    X(void, glScalex, (GLfixed x, GLfixed y, GLfixed z), (x, y, z)) \
    X(void, glScissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height)) \
    X(void, glShadeModel, (GLenum mode), (mode)) \
    X(void, glStencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask)) \
    X(void, glStencilMask, (GLuint mask), (mask)) \
    X(void, glStencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass)) \
    X(void, glTexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void *pointer), (size, type, stride, pointer)) \
    X(void, glTexEnvx, (GLenum target, GLenum pname, GLfixed param), (target, pname, param)) \
    X(void, glTexEnvxv, (GLenum target, GLenum pname, const GLfixed *params), (target, pname, params)) \
    X(void, glTexImage2D, (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const void *pixels), (target, level, internalformat, width, height, border, format, type, pixels)) \
    X(void, glTexParameterx, (GLenum target, GLenum pname, GLfixed param), (target, pname, param)) \
    X(void, glTexSubImage2D, (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const void *pixels), (target, level, xoffset, yoffset, width, height, format, type, pixels)) \
    X(void, glTranslatex, (GLfixed x, GLfixed y, GLfixed z), (x, y, z)) \
    X(void, glVertexPointer, (GLint size, GLenum type, GLsizei stride, const void *pointer), (size, type, stride, pointer)) \
    X(void, glViewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height)) \

// The number of X entries in the list, which must be changed by hand whenever an entry is added or
// removed. It leaves out add-reference, release and query-interface, so PlatformGlTable has 77 + 3
// = 80 pointers: code that indexes the whole table must add 3, while code that walks only the GL
// functions runs from 0 to 76. The literal has no suffix or cast, which keeps it usable in #if
// tests and in assembly. The empty line above it is needed, because the list's last entry ends in
// a backslash and would otherwise draw this definition into the macro.
#define DEMO3D_GL_FUNCTION_COUNT 77

#endif
