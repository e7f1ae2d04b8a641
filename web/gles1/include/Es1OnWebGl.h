// OpenGL ES 1.0 (common profile) on the WebGL 2 context that is current on the calling
// thread. A host makes its WebGL 2 context current with emscripten, creates an Es1Context
// on it, makes that current with es1MakeCurrent and calls the es1_gl... functions, which
// have exactly the types of the GL table's entries.
#ifndef DEMO3D_ES1_ON_WEBGL_H
#define DEMO3D_ES1_ON_WEBGL_H

#include "GlFunctions.h"

#ifdef __cplusplus
extern "C" {
#endif

struct Es1Context;

// A new ES 1.0 state machine on the current WebGL 2 context; null without one or when
// memory runs out. Creating it sets the WebGL state the library relies on.
struct Es1Context* es1CreateContext(void);
// The context that the es1_gl... calls act on; null releases it, and calls do nothing.
void es1MakeCurrent(struct Es1Context* context);
// Frees the context's WebGL objects and memory; null is ignored. Destroying the current
// context releases it.
void es1DestroyContext(struct Es1Context* context);
// Draws of triangles and of lines wait for the next ones of the same state to go to WebGL with them;
// this sends what the current context has kept back. A host calls it before it reads or
// shows the framebuffer with WebGL itself (at eglSwapBuffers); every ES call that could
// see the difference (glReadPixels, glFlush, a change of state) sends them on its own.
void es1Flush(void);
// The drawing buffer's size, which the viewport and the scissor box follow until the
// program sets them. Until it is called, the size of the WebGL drawing buffer.
void es1FramebufferSize(struct Es1Context* context, int width, int height);

#define DEMO3D_ES1_DECLARE(ret, name, params, args) ret es1_##name params;
DEMO3D_GL_FUNCTIONS(DEMO3D_ES1_DECLARE)
#undef DEMO3D_ES1_DECLARE

// Float forms of the fixed-point entry points, for hosts that hold floats.
void es1_glClearColorf(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void es1_glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void es1_glLoadMatrixf(const GLfloat* m);
void es1_glMultMatrixf(const GLfloat* m);
void es1_glTranslatef(GLfloat x, GLfloat y, GLfloat z);
void es1_glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
void es1_glScalef(GLfloat x, GLfloat y, GLfloat z);
void es1_glFrustumf(GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f);
void es1_glOrthof(GLfloat l, GLfloat r, GLfloat b, GLfloat t, GLfloat n, GLfloat f);

#ifdef __cplusplus
}
#endif

#endif
