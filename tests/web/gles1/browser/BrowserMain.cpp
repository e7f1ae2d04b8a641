// The browser side of the comparison: every feature scene and rule case through the
// WebGL library on a kTileSize canvas, and a count of the allocations that steady
// frames make. The results go into the page as text lines for the test to read.
#include "FeatureScenes.h"
#include "RuleCases.h"

#include "Es1OnWebGl.h"

#include <GLES3/gl3.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

// Counts calls to the replaced operator new at the end of this file. Deletes do not lower it, and
// direct malloc calls or JavaScript objects do not show in it.
long allocationCount = 0;

// Builds the table by pasting es1_ before each listed name. A library function whose type differs
// from its table entry fails to compile here.
TileGl LibraryTable()
{
    TileGl gl{};
#define DEMO3D_LIBRARY_ENTRY(ret, name, params, args) gl.name = &es1_##name;
    DEMO3D_GL_FUNCTIONS(DEMO3D_LIBRARY_ENTRY)
#undef DEMO3D_LIBRARY_ENTRY
    return gl;
}

// Writes two lower-case digits per byte, high half first, which is the form FromHex reads back: 10
// becomes "0a" and 255 becomes "ff".
std::string Hex(const std::vector<unsigned char>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xf];
    }
    return text;
}

// A frame like the applet's: lit, colour-material geometry from fixed-point arrays with
// byte and short indices, a blended texture, depth and culling.
struct SteadyScene {
    GLuint texture = 0;
    // Draw passes pointers into these vectors to the library, so they must not grow or go away
    // while the arrays are in use. Filling them in Prepare also keeps their allocations out of the
    // counted frames.
    std::vector<GLfixed> positions, normals;
    std::vector<GLubyte> colors;
    std::vector<GLushort> indices;

    // Needs a current context for the texture. It appends without clearing, so it is meant to run
    // once per scene.
    void Prepare(const TileGl& gl)
    {
        for (int row = 0; row <= 8; ++row) {
            for (int column = 0; column <= 8; ++column) {
                // Nine columns and nine rows give 81 vertices spread over -1 to 1: column 0 lands
                // on -1, column 4 on 0 and column 8 on 1.
                positions.insert(positions.end(), {Fx(column / 4.0 - 1), Fx(row / 4.0 - 1), 0});
                normals.insert(normals.end(), {Fx(column / 16.0 - 0.25), Fx(row / 16.0 - 0.25), Fx(0.9)});
                colors.insert(colors.end(), {static_cast<GLubyte>(row * 30), static_cast<GLubyte>(column * 30), 90, 255});
            }
        }
        for (GLushort row = 0; row < 8; ++row) {
            for (GLushort column = 0; column < 8; ++column) {
                // a is a cell's lower left corner, a + 1 its right neighbour and a + 9 the vertex
                // above. Row 1, column 2 gives a = 11 and the triangles 11, 12, 21 and 11, 21, 20,
                // both counter-clockwise, so culling keeps them while the grid faces the viewer.
                const GLushort a = static_cast<GLushort>(row * 9 + column);
                indices.insert(indices.end(), {a, static_cast<GLushort>(a + 1), static_cast<GLushort>(a + 10), a,
                                               static_cast<GLushort>(a + 10), static_cast<GLushort>(a + 9)});
            }
        }
        const unsigned char texels[] = {255, 255, 255, 200, 100, 100, 255, 128, 50, 200, 50, 255, 0, 0, 0, 64};
        gl.glGenTextures(1, &texture);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        // GL's default minifying filter wants mipmaps. With level 0 alone the texture would be
        // incomplete and would not be applied.
        gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }

    // Allocates nothing itself: it uses the prepared vectors, static arrays and the stack, so what
    // is counted during a frame comes from the library. It also sets the state it relies on again
    // each time, because the end of a frame leaves lighting and some arrays off.
    void Draw(const TileGl& gl, int frame)
    {
        gl.glClearColorx(Fx(0.1), Fx(0.1), Fx(0.2), Fx(1));
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.glEnable(GL_DEPTH_TEST);
        gl.glEnable(GL_CULL_FACE);
        gl.glMatrixMode(GL_PROJECTION);
        gl.glLoadIdentity();
        gl.glFrustumx(Fx(-0.5), Fx(0.5), Fx(-0.5), Fx(0.5), Fx(1), Fx(10));
        gl.glMatrixMode(GL_MODELVIEW);
        gl.glLoadIdentity();
        gl.glTranslatex(0, 0, Fx(-3));
        // The remainder keeps the angle within the range of 16.16 fixed point. As the angle
        // changes with each frame, the modelview matrix does too; past a quarter turn the grid
        // shows its back and is culled.
        gl.glRotatex(Fx(frame % 360), 0, Fx(1), 0);
        gl.glEnable(GL_LIGHTING);
        gl.glEnable(GL_LIGHT0);
        // Light 1 keeps its default colours, which are black for every light but light 0, so it is
        // a second active light that adds no colour.
        gl.glEnable(GL_LIGHT1);
        gl.glEnable(GL_COLOR_MATERIAL);
        const GLfixed position[] = {Fx(0.3), Fx(0.5), Fx(1), 0};
        // GL transforms a light's position by the modelview matrix at the time of this call, so it
        // has to follow the rotation. The last component of 0 makes the light directional.
        gl.glLightxv(GL_LIGHT0, GL_POSITION, position);
        gl.glEnableClientState(GL_VERTEX_ARRAY);
        gl.glEnableClientState(GL_NORMAL_ARRAY);
        gl.glEnableClientState(GL_COLOR_ARRAY);
        gl.glVertexPointer(3, GL_FIXED, 0, positions.data());
        gl.glNormalPointer(GL_FIXED, 0, normals.data());
        gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors.data());
        gl.glPushMatrix();
        gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, indices.data());
        gl.glPopMatrix();
        gl.glDisableClientState(GL_NORMAL_ARRAY);
        // With the colour array still on, the quad would take its colours from the grid's first
        // entries instead of from glColor4x below.
        gl.glDisableClientState(GL_COLOR_ARRAY);
        gl.glDisable(GL_LIGHTING);
        gl.glEnable(GL_BLEND);
        gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.glEnable(GL_TEXTURE_2D);
        gl.glBindTexture(GL_TEXTURE_2D, texture);
        static const GLbyte quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
        static const GLbyte coords[] = {0, 0, 1, 0, 0, 1, 1, 1};
        // The corners are stored in strip order, while a fan has to go round the edge, hence 0, 1,
        // 3, 2. The arrays are static because the library holds a pointer to them after Draw
        // returns.
        static const GLubyte fan[] = {0, 1, 3, 2};
        gl.glVertexPointer(2, GL_BYTE, 0, quad);
        gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.glTexCoordPointer(2, GL_BYTE, 0, coords);
        gl.glColor4x(Fx(1), Fx(1), Fx(1), Fx(0.5));
        gl.glDrawElements(GL_TRIANGLE_FAN, 4, GL_UNSIGNED_BYTE, fan);
        gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        gl.glDisable(GL_TEXTURE_2D);
        gl.glDisable(GL_BLEND);
        // Reuses the quad's vertex pointer with texturing and blending now off, so the frame ends
        // with a third draw under different state.
        gl.glDrawArrays(GL_LINE_STRIP, 0, 4);
        gl.glFlush();
    }
};

// WebGL's own error flags, every one that is set (and so cleared), as "webgl" lines say them.
std::string WebGlErrors()
{
    std::string errors;
    // This is WebGL's own glGetError, not the table's. Each call returns one flag and clears it,
    // so the loop drains them all before the next case starts.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        char text[16];
        std::snprintf(text, sizeof text, "%s0x%04x", errors.empty() ? "" : ",", error);
        errors += text;
        // Four-digit codes take 6 characters, or 7 with the comma, so the text passes 64 at the
        // tenth code. The loop therefore ends even if the errors do not.
        if (errors.size() > 64) break;
    }
    return errors.empty() ? "none" : errors;
}

std::string ClearAndRead(const TileGl& gl, double red, unsigned char* pixel, GLint x = 0, GLint y = 0)
{
    // The clear obeys the current context's scissor. If that leaves out (x, y), pixel receives the
    // colour that was there before, which is what the scissor case below looks for.
    gl.glClearColorx(Fx(red), 0, 0, Fx(1));
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return "";
}

// From the first call on, every WebGL call is written down by name; this returns the
// names since the last time, comma-separated.
std::string WebGlCallsSince()
{
    static char names[4096];
    // Replacing the functions on the prototype also reaches the context that already exists. The
    // first call only installs the wrappers and returns an empty string, because nothing was
    // recorded before it. The wrappers stay for the life of the page. stringToUTF8 cuts the list
    // to fit the buffer, terminator included.
    EM_ASM({
        if (!window.es1WebGlCalls) {
            window.es1WebGlCalls = [];
            var prototype = WebGL2RenderingContext.prototype;
            Object.getOwnPropertyNames(prototype).forEach(function(name) {
                var property = Object.getOwnPropertyDescriptor(prototype, name);
                if (!property || typeof property.value !== 'function' || name === 'constructor') return;
                var original = property.value;
                prototype[name] = function() {
                    window.es1WebGlCalls.push(name);
                    return original.apply(this, arguments);
                };
            });
        }
        var text = window.es1WebGlCalls.join(',');
        window.es1WebGlCalls = [];
        stringToUTF8(text, $0, $1);
    }, names, sizeof names);
    return names;
}

// The library's own functions, which the GL table does not reach.
struct ApiCase {
    // Has to be a single word, since the results file is split at white space, and has to be
    // listed in the LibraryApi suite of TileComparisonTest.cpp to be checked.
    const char* name;
    std::string (*run)(const TileGl& gl);
};

// Unlike the rule cases, these get no context from main, so each one creates and makes current
// what it needs.
const ApiCase kApiCases[] = {
    {"ContextsKeepTheirOwnState",
     [](const TileGl& gl) {
         // Both contexts draw to the same canvas through the one WebGL context, so a colour
         // cleared under one can be read under the other. Only their GL state is expected to be
         // separate.
         Es1Context* first = es1CreateContext();
         Es1Context* second = es1CreateContext();
         if (first == nullptr || second == nullptr) return std::string("no context");
         unsigned char pixel[4] = {};
         es1MakeCurrent(first);
         gl.glEnable(GL_SCISSOR_TEST);
         gl.glScissor(0, 0, 1, 1);
         es1MakeCurrent(second);
         ClearAndRead(gl, 1.0, pixel, 5, 5);  // no scissor here: the whole buffer is red
         std::string problem = pixel[0] == 255 ? "" : "second context cleared within the first's scissor";
         es1MakeCurrent(first);
         ClearAndRead(gl, 0.0, pixel, 5, 5);  // the first's scissor keeps the red at (5, 5)
         if (pixel[0] != 255) problem = "first context lost its scissor when made current again";
         es1DestroyContext(second);
         es1DestroyContext(first);
         return problem;
     }},
    {"NoCurrentContextDoesNothing",
     [](const TileGl& gl) {
         Es1Context* context = es1CreateContext();
         es1MakeCurrent(context);
         unsigned char pixel[4] = {};
         ClearAndRead(gl, 1.0, pixel);
         // The pixel is red by now, so a clear to black that got through would show as 0 in the
         // read further down.
         es1MakeCurrent(nullptr);
         gl.glEnable(0x1234);
         gl.glClearColorx(0, 0, 0, 0);
         gl.glClear(GL_COLOR_BUFFER_BIT);
         const GLenum error = gl.glGetError();
         es1MakeCurrent(context);
         unsigned char after[4] = {};
         gl.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, after);
         // Errors are asked for twice, without a context and again with it, to catch one that was
         // kept and handed to the context later.
         const GLenum kept = gl.glGetError();
         es1DestroyContext(context);
         if (error != GL_NO_ERROR || kept != GL_NO_ERROR) return std::string("an error without a context");
         return after[0] == 255 ? std::string() : std::string("a call without a context cleared the buffer");
     }},
    {"ViewportFollowsFramebufferSize",
     [](const TileGl& gl) {
         Es1Context* context = es1CreateContext();
         es1MakeCurrent(context);
         // The canvas is 32 pixels a side, so (20, 20) is a real pixel outside the 16 x 16 area
         // and (8, 8) is one inside it. With identity matrices the quad fills exactly the
         // viewport.
         es1FramebufferSize(context, 16, 16);
         unsigned char pixel[4] = {};
         gl.glClearColorx(0, 0, 0, Fx(1));
         gl.glClear(GL_COLOR_BUFFER_BIT);
         gl.glColor4x(Fx(1), Fx(1), Fx(1), Fx(1));
         static const GLbyte quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
         gl.glEnableClientState(GL_VERTEX_ARRAY);
         gl.glVertexPointer(2, GL_BYTE, 0, quad);
         gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
         gl.glReadPixels(20, 20, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
         std::string problem = pixel[0] == 0 ? "" : "drawn outside the 16 x 16 viewport";
         gl.glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
         if (pixel[0] != 255) problem = "not drawn inside the 16 x 16 viewport";
         // Once the program sets the viewport, the framebuffer size no longer moves it.
         gl.glViewport(0, 0, kTileSize, kTileSize);
         es1FramebufferSize(context, 8, 8);
         gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
         // This pixel was black after the first draw. It turns white only if the second draw used
         // the 32 x 32 viewport and not the 8 x 8 size given last.
         gl.glReadPixels(20, 20, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
         if (pixel[0] != 255) problem = "the framebuffer size moved a viewport the program had set";
         es1DestroyContext(context);
         return problem;
     }},
    {"FloatFormsMatchFixedOnes",
     [](const TileGl& gl) {
         // The same scene through the float forms and through the fixed ones, with values
         // that both hold exactly.
         std::vector<unsigned char> pictures[2];
         // The first pass uses the float forms and the second the fixed ones, each in a new
         // context so that no state carries over from one picture to the other.
         for (int form = 0; form < 2; ++form) {
             Es1Context* context = es1CreateContext();
             es1MakeCurrent(context);
             const bool floats = form == 0;
             if (floats) es1_glClearColorf(0.125f, 0.25f, 0.375f, 1.0f);
             else gl.glClearColorx(Fx(0.125), Fx(0.25), Fx(0.375), Fx(1));
             gl.glClear(GL_COLOR_BUFFER_BIT);
             gl.glMatrixMode(GL_PROJECTION);
             if (floats) es1_glFrustumf(-0.5f, 0.5f, -0.5f, 0.5f, 1.0f, 10.0f);
             else gl.glFrustumx(Fx(-0.5), Fx(0.5), Fx(-0.5), Fx(0.5), Fx(1), Fx(10));
             gl.glMatrixMode(GL_MODELVIEW);
             // Matrices are stored column by column, so the 0.25 at index 4 adds a quarter of y to
             // x: the corner (1, 1) moves to (1.25, 1).
             const GLfloat shearFloat[] = {1, 0, 0, 0, 0.25f, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
             const GLfixed shearFixed[] = {Fx(1), 0, 0, 0, Fx(0.25), Fx(1), 0, 0, 0, 0, Fx(1), 0, 0, 0, 0, Fx(1)};
             const GLfloat identityFloat[] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
             const GLfixed identityFixed[] = {Fx(1), 0, 0, 0, 0, Fx(1), 0, 0, 0, 0, Fx(1), 0, 0, 0, 0, Fx(1)};
             if (floats) {
                 // The identity is loaded as a matrix rather than with glLoadIdentity, so that
                 // this pair of functions is compared as well.
                 es1_glLoadMatrixf(identityFloat);
                 es1_glTranslatef(0.25f, -0.125f, -3.0f);
                 es1_glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
                 es1_glScalef(1.5f, 0.75f, 1.0f);
                 es1_glMultMatrixf(shearFloat);
                 es1_glColor4f(0.875f, 0.625f, 0.375f, 1.0f);
             } else {
                 gl.glLoadMatrixx(identityFixed);
                 gl.glTranslatex(Fx(0.25), Fx(-0.125), Fx(-3));
                 gl.glRotatex(Fx(30), 0, 0, Fx(1));
                 gl.glScalex(Fx(1.5), Fx(0.75), Fx(1));
                 gl.glMultMatrixx(shearFixed);
                 gl.glColor4x(Fx(0.875), Fx(0.625), Fx(0.375), Fx(1));
             }
             static const GLbyte quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
             gl.glEnableClientState(GL_VERTEX_ARRAY);
             gl.glVertexPointer(2, GL_BYTE, 0, quad);
             gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
             // A second quad goes over the first through the orthographic projection. From -2 to 2
             // across 32 pixels it covers columns and rows 8 to 23, that is 256 pixels.
             gl.glMatrixMode(GL_PROJECTION);
             gl.glLoadIdentity();
             if (floats) es1_glOrthof(-2, 2, -2, 2, -1, 1);
             else gl.glOrthox(Fx(-2), Fx(2), Fx(-2), Fx(2), Fx(-1), Fx(1));
             gl.glMatrixMode(GL_MODELVIEW);
             gl.glLoadIdentity();
             gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
             pictures[form].resize(static_cast<size_t>(kTileSize) * kTileSize * 4);
             gl.glReadPixels(0, 0, kTileSize, kTileSize, GL_RGBA, GL_UNSIGNED_BYTE, pictures[form].data());
             es1DestroyContext(context);
         }
         // Two blank pictures would compare equal, so the quads must be seen first. Their red is
         // 0.875 * 255, about 223, against about 32 for the background, and the second quad alone
         // has four times the 64 pixels asked for.
         size_t coloured = 0;
         for (size_t index = 0; index < pictures[0].size(); index += 4) coloured += pictures[0][index] > 200;
         if (coloured < 64) return std::string("the float forms drew almost nothing");
         return pictures[0] == pictures[1] ? std::string() : std::string("the float and fixed forms differ");
     }},
    {"RepeatedDrawsSetOnlyWhatChanged",
     [](const TileGl& gl) {
         // A lit, textured draw from client arrays twice, then the same again after each
         // change: WebGL hears of one draw with the vertices of both, of the change, and of
         // nothing else.
         Es1Context* context = es1CreateContext();
         es1MakeCurrent(context);
         static const GLbyte quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
         static const unsigned char texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
         GLuint texture = 0;
         gl.glGenTextures(1, &texture);
         gl.glBindTexture(GL_TEXTURE_2D, texture);
         gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
         gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
         gl.glEnable(GL_TEXTURE_2D);
         gl.glEnable(GL_LIGHTING);
         gl.glEnable(GL_LIGHT0);
         gl.glEnableClientState(GL_VERTEX_ARRAY);
         gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
         gl.glVertexPointer(2, GL_BYTE, 0, quad);
         gl.glTexCoordPointer(2, GL_BYTE, 0, quad);
         // One round of drawing, returning the WebGL calls made since the previous round. Changes
         // made by a step before it are therefore part of its list.
         const auto draw = [&gl] {
             gl.glEnable(GL_LIGHTING);  // already on: nothing to tell WebGL
             gl.glBindTexture(GL_TEXTURE_2D, 1);
             gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
             gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
             gl.glFlush();
             return WebGlCallsSince();
         };
         // The result is dropped: this round does the first-time setup, and the recorder may only
         // be installed at its end. The lists that follow start from settled state.
         draw();
         // The calls are compared as one exact string, so their order and number count as well as
         // their names.
         struct Step {
             const char* change;
             std::function<void()> make;
             const char* calls;
         };
         const GLfixed red[] = {Fx(1), 0, 0, Fx(1)};
         // The steps build on each other and do not undo their changes, so reordering them can
         // change what a step has to send. A new modelview costs two matrix uploads, 4 x 4 and 3 x
         // 3, while a new projection costs only the 4 x 4 one.
         const Step steps[] = {
             {"nothing", [] {}, "bufferData,drawArrays,flush"},
             {"the modelview", [&gl] { gl.glTranslatex(Fx(0.25), 0, 0); },
              "bufferData,uniformMatrix4fv,uniformMatrix3fv,drawArrays,flush"},
             {"the projection",
              [&gl] {
                  gl.glMatrixMode(GL_PROJECTION);
                  gl.glOrthox(Fx(-2), Fx(2), Fx(-2), Fx(2), Fx(-1), Fx(1));
                  // Back to the modelview stack, which the push and pop of the next step are meant
                  // to act on.
                  gl.glMatrixMode(GL_MODELVIEW);
              },
              "bufferData,uniformMatrix4fv,drawArrays,flush"},
             {"the modelview to what it was", [&gl] { gl.glPushMatrix(); gl.glPopMatrix(); },
              "bufferData,drawArrays,flush"},
             {"the depth test on and off again",
              [&gl] {
                  // Neither call may appear in the expected list, so the library has to compare
                  // state when it draws instead of passing each change on at once.
                  gl.glEnable(GL_DEPTH_TEST);
                  gl.glDisable(GL_DEPTH_TEST);
              },
              "bufferData,drawArrays,flush"},
             {"light 0's diffuse colour", [&gl, &red] { gl.glLightxv(GL_LIGHT0, GL_DIFFUSE, red); },
              "bufferData,uniform4f,drawArrays,flush"},
             // Current values go with the vertices.
             {"the normal", [&gl] { gl.glNormal3x(0, Fx(0.6), Fx(0.8)); }, "bufferData,drawArrays,flush"},
             {"the colour", [&gl] { gl.glColor4x(Fx(0.5), Fx(0.25), 0, Fx(1)); }, "bufferData,drawArrays,flush"},
         };
         std::string problem;
         for (const Step& step : steps) {
             step.make();
             const std::string calls = draw();
             // Only the first mismatch is kept, as later steps start from the state that this one
             // left behind.
             if (calls != step.calls && problem.empty()) {
                 problem = std::string("after changing ") + step.change + ": " + calls + ", expected " + step.calls;
             }
         }
         es1DestroyContext(context);
         return problem;
     }},
    {"NoContextWithoutWebGl",
     [](const TileGl&) {
         const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE webGl = emscripten_webgl_get_current_context();
         // Handle 0 leaves no WebGL context current while the library tries to create its own. The
         // old one is put back straight after, because the rest of main draws with it.
         emscripten_webgl_make_context_current(0);
         Es1Context* context = es1CreateContext();
         emscripten_webgl_make_context_current(webGl);
         es1DestroyContext(context);
         // When the case holds, context is null too, so both destroy calls check that a null
         // pointer is accepted.
         es1DestroyContext(nullptr);
         return context == nullptr ? std::string() : std::string("a context without WebGL");
     }},
};

}  // namespace

// Replaces the global operator for the whole program, the library included. A size of 0 asks for
// one byte because malloc(0) may return null, which this form must not do; when memory runs out it
// aborts instead of throwing.
void* operator new(size_t size)
{
    ++allocationCount;
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) std::abort();
    return memory;
}

void* operator new[](size_t size)
{
    // Goes through the single-object form, which does the counting, so an array counts once.
    return operator new(size);
}

// Kept apart from the form above, which aborts: callers of this one expect null when memory runs
// out.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    ++allocationCount;
    return std::malloc(size == 0 ? 1 : size);
}

// Memory now comes from malloc, so every form of delete here has to give it back with free. The
// count stays as it is, so a block made and freed within one frame still shows up.
void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

// Compilers may call the sized forms instead of the plain ones, so they are replaced too; free
// does not need the size.
void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, size_t) noexcept
{
    std::free(memory);
}

int main()
{
    std::string output;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // WebGL 2 is required here, and WebGlCallsSince wraps that version's prototype.
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_TRUE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_TRUE;
    // Multisampling would mix colours along edges and so change the bytes that are compared.
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_TRUE;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE webGl = emscripten_webgl_create_context("#tile", &attributes);
    if (webGl <= 0 || emscripten_webgl_make_context_current(webGl) != EMSCRIPTEN_RESULT_SUCCESS) {
        // Reads back as a note beginning with "failure", which the notes test rejects.
        output = "note failure no WebGL 2 context\n";
    } else {
        const TileGl gl = LibraryTable();
        std::vector<unsigned char> pixels(static_cast<size_t>(kTileSize) * kTileSize * 4);
        // Clears errors left over from setting up, which would otherwise be put down to the first
        // tile.
        WebGlErrors();
        for (size_t index = 0; index < kFeatureSceneCount; ++index) {
            Es1Context* context = es1CreateContext();
            es1MakeCurrent(context);
            kFeatureScenes[index].draw(gl);
            es1_glPixelStorei(GL_PACK_ALIGNMENT, 4);
            // Reads the whole tile, bottom row first and with alpha, as the test's comparison and
            // its PPM writer take it. It must come before the context is destroyed.
            es1_glReadPixels(0, 0, kTileSize, kTileSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            es1DestroyContext(context);
            output += std::string("tile ") + kFeatureScenes[index].name + " " + Hex(pixels) + "\n";
            // Asking after each tile also clears the flags, so an error is reported under the
            // scene that raised it.
            output += std::string("webgl tile:") + kFeatureScenes[index].name + " " + WebGlErrors() + "\n";
        }
        for (size_t index = 0; index < kRuleCaseCount; ++index) {
            Es1Context* context = es1CreateContext();
            es1MakeCurrent(context);
            const std::string problem = kRuleCases[index].run(gl);
            es1DestroyContext(context);
            // The results are read line by line, so a problem text must not contain a line break.
            output += std::string("rule ") + kRuleCases[index].name + " " + (problem.empty() ? "ok" : problem) + "\n";
            output += std::string("webgl rule:") + kRuleCases[index].name + " " + WebGlErrors() + "\n";
        }
        for (const ApiCase& api : kApiCases) {
            const std::string problem = api.run(gl);
            output += std::string("api ") + api.name + " " + (problem.empty() ? "ok" : problem) + "\n";
        }
        // Steady frames: after a few to warm the program cache and the streaming buffers,
        // count what the library allocates.
        Es1Context* context = es1CreateContext();
        es1MakeCurrent(context);
        SteadyScene scene;
        scene.Prepare(gl);
        for (int frame = 0; frame < 5; ++frame) scene.Draw(gl, frame);
        constexpr int kSteadyFrames = 200;
        // Between the two readings the test itself allocates nothing: the scene's vectors are
        // filled already, and output grows only after the second one.
        const long before = allocationCount;
        for (int frame = 0; frame < kSteadyFrames; ++frame) scene.Draw(gl, frame);
        const long allocations = allocationCount - before;
        es1DestroyContext(context);
        output += "note steady-allocations " + std::to_string(kSteadyFrames) + " " + std::to_string(allocations) + "\n";
    }
    // Written on both paths and after everything else, so its presence tells the reader that the
    // text is whole.
    output += "done\n";
    EM_ASM({ document.getElementById('result').textContent = UTF8ToString($0); }, output.c_str());
    return 0;
}
