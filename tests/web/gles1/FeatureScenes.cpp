/*
 * Draws small pictures through the TileGl it is given, one scene function per OpenGL ES 1.0
 * feature, and lists the scenes by name in kFeatureScenes. Four entries also carry a function that
 * computes the expected pixels on the CPU, from constants shared with the scene. Helpers turn
 * doubles into fixed point and pass client-side arrays, which GL reads during the draw call.
 * Scenes set what they need and do not restore it: they multiply onto the matrices and enable
 * states without undoing them, so each one needs a context in its default state.
 */
#include "FeatureScenes.h"

#include <cmath>
#include <vector>

namespace {

// Stencil is included so that a value set with glClearStencil before Clear reaches the whole
// buffer.
constexpr GLbitfield kAllBuffers = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;

// Obeys the scissor box, as glClear does, which the Scissor scene uses. Depth is cleared to its
// default of 1, the farthest value.
void Clear(const TileGl& gl, double r, double g, double b, double a = 1.0)
{
    gl.glClearColorx(Fx(r), Fx(g), Fx(b), Fx(a));
    gl.glClear(kAllBuffers);
}

// Sets the current colour, which a draw uses only while the colour array is off.
void Color(const TileGl& gl, double r, double g, double b, double a = 1.0)
{
    gl.glColor4x(Fx(r), Fx(g), Fx(b), Fx(a));
}

// A rectangle in normalised device coordinates as a fixed-point triangle strip. Corners
// on multiples of 1/16 fall between pixel centres.
void Rectangle(const TileGl& gl, double x0, double y0, double x1, double y1, double z = 0.0)
{
    // The order bottom left, bottom right, top left, top right makes the strip counter-clockwise,
    // so the front faces the viewer. Scenes that supply four colours or coordinates list them in
    // this same order. With the default matrices z = -1 is nearest and z = 1 farthest.
    const GLfixed vertices[] = {Fx(x0), Fx(y0), Fx(z), Fx(x1), Fx(y0), Fx(z),
                                Fx(x0), Fx(y1), Fx(z), Fx(x1), Fx(y1), Fx(z)};
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    // The array is local, so the pointer is good for this draw alone; a later draw has to set its
    // own. The vertex array stays enabled.
    gl.glVertexPointer(3, GL_FIXED, 0, vertices);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void TexturedRectangle(const TileGl& gl, double x0, double y0, double x1, double y1, double s0 = 0.0,
                       double t0 = 0.0, double s1 = 1.0, double t1 = 1.0)
{
    // The texture's first row belongs to t = 0 and so lies along the bottom edge y0.
    const GLfixed coords[] = {Fx(s0), Fx(t0), Fx(s1), Fx(t0), Fx(s0), Fx(t1), Fx(s1), Fx(t1)};
    gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.glTexCoordPointer(2, GL_FIXED, 0, coords);
    Rectangle(gl, x0, y0, x1, y1);
    // Switched off again so that a plain Rectangle drawn afterwards does not read these
    // coordinates, whose storage ends with this call.
    gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Makes a texture with a single level and leaves it bound, so later parameter calls apply to it.
// The format is passed twice because ES 1.0 requires the internal format to equal the format of
// the data.
GLuint NearestTexture(const TileGl& gl, GLenum format, GLenum type, GLsizei width, GLsizei height, const void* pixels)
{
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    // Rows are packed tightly. Two RGB texels take 6 bytes, which the default alignment of 4 would
    // round up to 8, shifting the second row.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, type, pixels);
    // The default minifying filter wants mipmaps; with level 0 alone the texture would count as
    // incomplete and not be applied.
    gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return name;
}

// Five vertical bands, one per environment mode, each with the texture over it whole.
void EnvironmentBands(const TileGl& gl, GLenum format, const unsigned char* texels)
{
    Clear(gl, 0.1, 0.1, 0.1);
    NearestTexture(gl, format, GL_UNSIGNED_BYTE, 2, 2, texels);
    gl.glEnable(GL_TEXTURE_2D);
    // Only the GL_BLEND band uses this colour; the other modes combine just the texture and the
    // incoming colour.
    const GLfixed envColor[] = {Fx(0.2), Fx(0.4), Fx(0.9), Fx(0.7)};
    gl.glTexEnvxv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, envColor);
    // Alpha of one half lets the picture tell modes that pass the incoming alpha on from modes
    // that replace or multiply it.
    Color(gl, 0.8, 0.6, 0.4, 0.5);
    const GLenum modes[] = {GL_REPLACE, GL_MODULATE, GL_DECAL, GL_BLEND, GL_ADD};
    // A band is 6 / 16 wide, 6 pixels on a 32-pixel tile. Five of them end at x = 0.875, so the
    // last 2 columns keep the clear colour.
    for (int band = 0; band < 5; ++band) {
        // The mode belongs to the texture unit and not to the texture, so the one texture serves
        // the five bands.
        gl.glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfixed>(modes[band]));
        const double x0 = -1.0 + band * 6 / 16.0;
        TexturedRectangle(gl, x0, -1.0, x0 + 6 / 16.0, 1.0);
    }
}

// A 5 x 5 grid of vertices over the whole tile whose normals lean out like a dome's.
struct Dome {
    // Three values per vertex in the same order as normals, so vertex v begins at 3 * v in both.
    std::vector<GLfixed> positions;
    std::vector<GLfixed> normals;
    // Three per triangle, counting whole vertices and not array elements.
    std::vector<GLushort> indices;
};

Dome MakeDome()
{
    Dome dome;
    for (int row = 0; row <= 4; ++row) {
        for (int column = 0; column <= 4; ++column) {
            const double x = -1.0 + column * 0.5;
            const double y = -1.0 + row * 0.5;
            // The normal is (0.8x, 0.8y, 1) divided by its length. At the corner (1, 1) the length
            // is 1.51 and the normal (0.53, 0.53, 0.66). The positions stay flat at z = 0; the
            // dome exists only for the lighting.
            const double length = std::sqrt(0.64 * x * x + 0.64 * y * y + 1.0);
            dome.positions.insert(dome.positions.end(), {Fx(x), Fx(y), Fx(0.0)});
            dome.normals.insert(dome.normals.end(), {Fx(0.8 * x / length), Fx(0.8 * y / length), Fx(1.0 / length)});
        }
    }
    for (GLushort row = 0; row < 4; ++row) {
        for (GLushort column = 0; column < 4; ++column) {
            // The lower left vertex of a cell; a + 1 is to its right, a + 5 above it and a + 6
            // diagonally opposite. Both triangles run counter-clockwise. The last cell has a = 18
            // and reaches vertex 24, the last of the 25.
            const GLushort a = static_cast<GLushort>(row * 5 + column);
            dome.indices.insert(dome.indices.end(), {a, static_cast<GLushort>(a + 1), static_cast<GLushort>(a + 6), a,
                                                     static_cast<GLushort>(a + 6), static_cast<GLushort>(a + 5)});
        }
    }
    return dome;
}

// Leaves the vertex and normal arrays enabled and their pointers into dome, so the dome has to
// outlive further draws that rely on them.
void DrawDome(const TileGl& gl, const Dome& dome)
{
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_NORMAL_ARRAY);
    gl.glVertexPointer(3, GL_FIXED, 0, dome.positions.data());
    gl.glNormalPointer(GL_FIXED, 0, dome.normals.data());
    gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(dome.indices.size()), GL_UNSIGNED_SHORT, dome.indices.data());
}

// GL transforms a position or spot direction by the modelview in force at this call, so scenes
// place their lights before moving the geometry. A spot direction takes three numbers, and d is
// then ignored.
void Light(const TileGl& gl, GLenum light, GLenum pname, double a, double b, double c, double d)
{
    const GLfixed value[] = {Fx(a), Fx(b), Fx(c), Fx(d)};
    gl.glLightxv(light, pname, value);
}

// ES 1.0 accepts no other face than GL_FRONT_AND_BACK, so the two sides cannot be given different
// materials.
void Material(const TileGl& gl, GLenum pname, double a, double b, double c, double d)
{
    const GLfixed value[] = {Fx(a), Fx(b), Fx(c), Fx(d)};
    gl.glMaterialxv(GL_FRONT_AND_BACK, pname, value);
}

// ---- scenes

void ClearColour(const TileGl& gl)
{
    // The three colour values differ, so a swap of channels would show.
    Clear(gl, 0.25, 0.5, 0.75, 1.0);
}

void SmoothColourArray(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    const GLfloat vertices[] = {-0.875f, -0.875f, 0.875f, -0.75f, 0.0f, 0.875f};
    // Alpha goes from 255 over 128 to 0 between the corners. Blending is off, so it does not dim
    // the colours but is written to the alpha channel as interpolated.
    const GLubyte colors[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0};
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_COLOR_ARRAY);
    gl.glVertexPointer(2, GL_FLOAT, 0, vertices);
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
    gl.glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Gives one quarter of the tile to each coordinate type: bytes upper left, shorts upper right,
// fixed point lower left and floats in an inset square lower right. A misread type therefore
// spoils just its own part.
void VertexTypes(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glMatrixMode(GL_MODELVIEW);
    // Bytes and shorts are plain integers, scaled down by the modelview.
    const GLbyte bytes[] = {-8, 0, 0, 0, -8, 8, 0, 8};
    // Starts again from the identity before each change; otherwise the scale for the shorts would
    // multiply the one for the bytes.
    gl.glLoadIdentity();
    gl.glScalex(Fx(1 / 8.0), Fx(1 / 8.0), Fx(1.0));
    Color(gl, 1, 0, 0);
    gl.glVertexPointer(2, GL_BYTE, 0, bytes);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Three shorts with a stride of four, the fourth ignored.
    const GLshort shorts[] = {0, 0, 0, 99, 256, 0, 0, 99, 0, 256, 0, 99, 256, 256, 0, 99};
    gl.glLoadIdentity();
    gl.glScalex(Fx(1 / 256.0), Fx(1 / 256.0), Fx(1.0));
    Color(gl, 0, 1, 0);
    // The stride is in bytes: four shorts of 2 bytes make 8. The value 99 would push a vertex far
    // off if it were read as a coordinate.
    gl.glVertexPointer(3, GL_SHORT, 8, shorts);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Homogeneous fixed-point positions with w = 2.
    const GLfixed fixeds[] = {Fx(-2), Fx(-2), 0, Fx(2), 0, Fx(-2), 0, Fx(2), Fx(-2), 0, 0, Fx(2), 0, 0, 0, Fx(2)};
    gl.glLoadIdentity();
    Color(gl, 0, 0, 1);
    // With four components GL divides by w, so (-2, -2) with w = 2 lands on the corner (-1, -1).
    gl.glVertexPointer(4, GL_FIXED, 0, fixeds);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    const GLfloat floats[] = {0.125f, -0.875f, 0.875f, -0.875f, 0.125f, -0.125f, 0.875f, -0.125f};
    Color(gl, 1, 1, 0);
    gl.glVertexPointer(2, GL_FLOAT, 0, floats);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Fixed-point colours fill the upper half and float colours the lower. Both strips name their
// corners in the same order as their colours.
void ColourTypes(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_COLOR_ARRAY);
    const GLfixed fixedColors[] = {Fx(1), Fx(0.5), 0, Fx(1), 0, Fx(1), Fx(0.25), Fx(1),
                                   Fx(0.5), 0, Fx(1), Fx(0.5), Fx(0.75), Fx(0.75), Fx(0.75), Fx(1)};
    const GLfloat floatColors[] = {0.1f, 0.2f, 0.3f, 1.0f, 0.9f, 0.8f, 0.7f, 1.0f,
                                   0.3f, 0.6f, 0.9f, 1.0f, 1.0f, 0.0f, 0.5f, 1.0f};
    const GLfloat top[] = {-1, 0, 1, 0, -1, 1, 1, 1};
    const GLfloat bottom[] = {-1, -1, 1, -1, -1, 0, 1, 0};
    gl.glColorPointer(4, GL_FIXED, 0, fixedColors);
    gl.glVertexPointer(2, GL_FLOAT, 0, top);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.glColorPointer(4, GL_FLOAT, 0, floatColors);
    gl.glVertexPointer(2, GL_FLOAT, 0, bottom);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Colours outside [0, 1], which ES 1.0 clamps at each vertex before interpolating.
const GLfloat kClampingColors[] = {1.5f, -0.5f, 0.5f, 1.0f, 0.2f, 0.9f, 2.0f, 1.0f,
                                   -1.0f, 0.4f, 0.8f, 0.5f, 0.7f, 1.8f, -0.3f, 1.0f};

void ColourClamping(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnableClientState(GL_COLOR_ARRAY);
    gl.glColorPointer(4, GL_FLOAT, 0, kClampingColors);
    // Without the clamp at the vertices, red halfway along the bottom edge would be (1.5 + 0.2) /
    // 2 = 0.85; with it, it is (1 + 0.2) / 2 = 0.6. ColourClampingReference computes the second.
    Rectangle(gl, -1, -1, 1, 1);
}

void StripsAndFans(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    const GLfixed strip[] = {Fx(-1), Fx(0.125), Fx(-1), Fx(1), Fx(-0.5), Fx(0.25), Fx(-0.25), Fx(0.875), Fx(0), Fx(0.125)};
    Color(gl, 1, 0.5, 0);
    gl.glVertexPointer(2, GL_FIXED, 0, strip);
    // Five vertices make three triangles, each sharing an edge with the one before.
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 5);
    const GLfixed fan[] = {Fx(0.5), Fx(-0.5), Fx(0.125), Fx(-0.875), Fx(0.875), Fx(-0.875), Fx(0.875), Fx(-0.125),
                           Fx(0.125), Fx(-0.125)};
    Color(gl, 0, 0.5, 1);
    gl.glVertexPointer(2, GL_FIXED, 0, fan);
    // The first vertex is the hub, and the other four give three triangles. The fan does not close
    // itself, so the left side between its last and second vertex stays empty.
    gl.glDrawArrays(GL_TRIANGLE_FAN, 0, 5);
}

void LinesAndPoints(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glMatrixMode(GL_PROJECTION);
    // Makes one unit one pixel, so the coordinates below are window positions and x.5 is the
    // centre of a pixel.
    gl.glOrthox(0, Fx(kTileSize), 0, Fx(kTileSize), Fx(-1), Fx(1));
    // Axis-aligned lines through pixel centres, ends between them.
    const GLfixed lines[] = {Fx(2), Fx(2.5), Fx(30), Fx(2.5), Fx(4.5), Fx(4), Fx(4.5), Fx(28)};
    Color(gl, 1, 0, 0);
    gl.glVertexPointer(2, GL_FIXED, 0, lines);
    gl.glDrawArrays(GL_LINES, 0, 4);
    const GLfixed strip[] = {Fx(8), Fx(6.5), Fx(26), Fx(6.5), Fx(26), Fx(6.5), Fx(26), Fx(6.5)};
    const GLfixed loop[] = {Fx(10.5), Fx(10.5), Fx(20.5), Fx(10.5), Fx(20.5), Fx(20.5), Fx(10.5), Fx(20.5)};
    Color(gl, 0, 1, 0);
    gl.glVertexPointer(2, GL_FIXED, 0, strip);
    gl.glDrawArrays(GL_LINE_STRIP, 0, 2);
    Color(gl, 0, 0, 1);
    gl.glVertexPointer(2, GL_FIXED, 0, loop);
    // The loop adds the fourth side itself, from the last vertex back to the first.
    gl.glDrawArrays(GL_LINE_LOOP, 0, 4);
    const GLfixed points[] = {Fx(15.5), Fx(15.5), Fx(28.5), Fx(28.5), Fx(25.5), Fx(14.5)};
    Color(gl, 1, 1, 1);
    // An odd size centred on a pixel centre covers whole pixels: the point at (15.5, 15.5) takes
    // columns and rows 14 to 16.
    gl.glPointSizex(Fx(3));
    gl.glVertexPointer(2, GL_FIXED, 0, points);
    gl.glDrawArrays(GL_POINTS, 0, 3);
}

void IndexedTriangles(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_COLOR_ARRAY);
    // Vertices 0 and 1 are never referenced, so the indices start past the array's start.
    const GLfixed vertices[] = {Fx(5), Fx(5), Fx(5), Fx(5), Fx(-1), Fx(-1), Fx(0), Fx(-1), Fx(-1), Fx(0),
                                Fx(0), Fx(0), Fx(1), Fx(0), Fx(0), Fx(1), Fx(1), Fx(1)};
    const GLubyte colors[] = {0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                              255, 255, 0, 255, 255, 0, 255, 255, 0, 255, 255, 255, 255, 255, 255, 255};
    gl.glVertexPointer(2, GL_FIXED, 0, vertices);
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
    // Two triangles that share the edge between vertices 3 and 4 and fill the lower left quarter.
    // The short indices that follow draw the upper right quarter as a strip, reusing vertex 5 at
    // the centre.
    const GLubyte byteIndices[] = {2, 3, 4, 4, 3, 5};
    gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_BYTE, byteIndices);
    const GLushort shortIndices[] = {5, 6, 7, 8};
    gl.glDrawElements(GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, shortIndices);
}

void MatrixStacks(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glMatrixMode(GL_PROJECTION);
    // The half width is 0.5 at distance 1, so at the distance of 3 set below the view spans -1.5
    // to 1.5. This multiplies onto the identity that the projection starts with.
    gl.glFrustumx(Fx(-0.5), Fx(0.5), Fx(-0.5), Fx(0.5), Fx(1), Fx(10));
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glTranslatex(0, 0, Fx(-3));
    // Push and pop around each rectangle return to the shared shift of -3, so the rotation and
    // scale of one do not reach the next.
    gl.glPushMatrix();
    gl.glTranslatex(Fx(-0.7), Fx(0.6), 0);
    gl.glRotatex(Fx(30), 0, 0, Fx(1));
    Color(gl, 1, 0, 0);
    Rectangle(gl, -0.4, -0.4, 0.4, 0.4);
    gl.glPopMatrix();
    gl.glPushMatrix();
    // Two units farther, at distance 5, where the view is 5 wide, so the perspective shrinks this
    // rectangle.
    gl.glTranslatex(Fx(0.6), Fx(0.6), Fx(-2));
    gl.glScalex(Fx(1.5), Fx(0.75), Fx(1));
    gl.glRotatex(Fx(-60), Fx(1), Fx(1), 0);
    Color(gl, 0, 1, 0);
    Rectangle(gl, -0.4, -0.4, 0.4, 0.4);
    gl.glPopMatrix();
    // A matrix of our own, loaded and multiplied.
    const GLfixed shear[] = {Fx(1), 0, 0, 0, Fx(0.5), Fx(1), 0, 0, 0, 0, Fx(1), 0, Fx(-0.2), Fx(-0.7), 0, Fx(1)};
    gl.glPushMatrix();
    // The matrix is stored by columns: the second column adds half of y to x and the last one
    // moves by (-0.2, -0.7). A point (x, y) goes to (x + 0.5y - 0.2, y - 0.7).
    gl.glMultMatrixx(shear);
    Color(gl, 0, 0, 1);
    Rectangle(gl, -0.4, -0.3, 0.4, 0.3);
    gl.glPopMatrix();
    gl.glMatrixMode(GL_PROJECTION);
    // Drops the frustum first, since glOrthox multiplies onto the matrix that is there.
    gl.glLoadIdentity();
    gl.glOrthox(Fx(-2), Fx(2), Fx(-2), Fx(2), Fx(-1), Fx(1));
    gl.glMatrixMode(GL_MODELVIEW);
    const GLfixed identity[] = {Fx(1), 0, 0, 0, 0, Fx(1), 0, 0, 0, 0, Fx(1), 0, 0, 0, 0, Fx(1)};
    // Replaces the modelview with its shift of -3, which would put the rectangle outside the depth
    // range of -1 to 1 just set.
    gl.glLoadMatrixx(identity);
    Color(gl, 1, 1, 0);
    Rectangle(gl, 1.25, -2, 2, -1.25);
}

void DepthTest(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_DEPTH_TEST);
    Color(gl, 1, 0, 0);
    // Depth is (z + 1) / 2, so red lies at 0.6, the green after it at 0.4 and the blue at 0.75.
    Rectangle(gl, -0.75, -0.75, 0.5, 0.5, 0.2);
    Color(gl, 0, 1, 0);
    Rectangle(gl, -0.5, -0.5, 0.75, 0.75, -0.2);  // nearer: covers
    Color(gl, 0, 0, 1);
    Rectangle(gl, -1, -0.25, 1, 0.25, 0.5);  // farther: hidden where the others are
    gl.glDepthFunc(GL_GREATER);
    Color(gl, 1, 1, 1);
    Rectangle(gl, -0.25, -1, 0.25, 1, 0.9);  // only over the cleared depth's nearer parts
    gl.glDepthFunc(GL_LEQUAL);
    // Affects later draws and not the depths already stored. The last rectangle's z = -0.9 now
    // becomes 0.5 + 0.05 * 0.5 = 0.525, still in front of the cleared 1.
    gl.glDepthRangex(Fx(0.5), Fx(1));
    Color(gl, 1, 0, 1);
    Rectangle(gl, 0.5, -1, 1, -0.5, -0.9);
}

void FlatShading(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glShadeModel(GL_FLAT);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_COLOR_ARRAY);
    const GLfloat vertices[] = {-1, -1, 0, -1, -1, 1, 0, 1, 1, -1, 1, 1};
    // Six vertices make four triangles, coloured by vertices 2 to 5: blue, yellow, cyan and
    // magenta. The red and green of the first two would appear only if another vertex supplied the
    // colour.
    const GLubyte colors[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255,
                              255, 255, 0, 255, 0, 255, 255, 255, 255, 0, 255, 255};
    gl.glVertexPointer(2, GL_FLOAT, 0, vertices);
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 6);  // each triangle has its last vertex's colour
}

void LightingDirectional(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_LIGHT0);
    // A fourth value of 0 makes this a direction and not a place, so the light reaches the
    // vertices at the same angle and without attenuation.
    Light(gl, GL_LIGHT0, GL_POSITION, 0.5, 0.3, 1, 0);
    Light(gl, GL_LIGHT0, GL_DIFFUSE, 0.9, 0.8, 0.6, 1);
    Light(gl, GL_LIGHT0, GL_AMBIENT, 0.1, 0.1, 0.2, 1);
    Material(gl, GL_DIFFUSE, 0.8, 0.5, 0.3, 1);
    DrawDome(gl, MakeDome());
}

// The last value of the position is 1, so direction and distance differ from vertex to vertex.
// Lights other than light 0 start black, so the diffuse colour has to be given.
void LightingPositional(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_LIGHT1);
    Light(gl, GL_LIGHT1, GL_POSITION, -0.5, 0.5, 1, 1);
    Light(gl, GL_LIGHT1, GL_DIFFUSE, 1, 1, 1, 1);
    // The light is divided by 0.5 + 0.3d + 0.2d². The vertex at (-0.5, 0.5) is at distance 1 and
    // gets the full light; the corner (1, -1) is at 2.35 and gets 1 / 2.3 = 0.43.
    gl.glLightx(GL_LIGHT1, GL_CONSTANT_ATTENUATION, Fx(0.5));
    gl.glLightx(GL_LIGHT1, GL_LINEAR_ATTENUATION, Fx(0.3));
    gl.glLightx(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, Fx(0.2));
    DrawDome(gl, MakeDome());
}

void LightingSpot(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_LIGHT2);
    Light(gl, GL_LIGHT2, GL_POSITION, 0, 0, 2, 1);
    Light(gl, GL_LIGHT2, GL_DIFFUSE, 1, 0.9, 0.7, 1);
    // From (0, 0, 2) this axis meets the dome's plane at (0.4, 0.2), so the lit area is off centre
    // and a direction that is ignored or mirrored would show.
    Light(gl, GL_LIGHT2, GL_SPOT_DIRECTION, 0.2, 0.1, -1, 0);
    // The cone is tested at the vertices, as the rest of the lighting. The corner (-1, -1) is
    // about 47 degrees off the axis and gets nothing from this light.
    gl.glLightx(GL_LIGHT2, GL_SPOT_CUTOFF, Fx(30));
    gl.glLightx(GL_LIGHT2, GL_SPOT_EXPONENT, Fx(4));
    DrawDome(gl, MakeDome());
}

// Specular light, which ES 1.0 adds into the one colour it clamps and interpolates; the
// highlight saturates red, so adding it after interpolation would show.
const double kSpecularLightDirection[] = {0.3, 0.4, 1.0};
// These constants are read by the scene and by LightingSpecularReference, so changing one moves
// the drawn and the expected picture together.
const double kSpecularLightDiffuse[] = {0.9, 0.9, 0.9};
const double kSpecularLightSpecular[] = {1.0, 0.9, 0.8};
const double kSpecularMaterialDiffuse[] = {0.9, 0.5, 0.3, 1.0};
const double kSpecularMaterialSpecular[] = {0.9, 0.9, 0.9};
const double kSpecularShininess = 6.0;

// Sets no ambient values: the defaults of light, model and material apply, and the reference has
// them written out as numbers.
void LightingSpecular(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_LIGHT0);
    const double* d = kSpecularLightDirection;
    Light(gl, GL_LIGHT0, GL_POSITION, d[0], d[1], d[2], 0);
    Light(gl, GL_LIGHT0, GL_DIFFUSE, kSpecularLightDiffuse[0], kSpecularLightDiffuse[1], kSpecularLightDiffuse[2], 1);
    Light(gl, GL_LIGHT0, GL_SPECULAR, kSpecularLightSpecular[0], kSpecularLightSpecular[1], kSpecularLightSpecular[2],
          1);
    Material(gl, GL_DIFFUSE, kSpecularMaterialDiffuse[0], kSpecularMaterialDiffuse[1], kSpecularMaterialDiffuse[2],
             kSpecularMaterialDiffuse[3]);
    Material(gl, GL_SPECULAR, kSpecularMaterialSpecular[0], kSpecularMaterialSpecular[1], kSpecularMaterialSpecular[2],
             1);
    gl.glMaterialx(GL_FRONT_AND_BACK, GL_SHININESS, Fx(kSpecularShininess));
    DrawDome(gl, MakeDome());
}

// Undoes the 16.16 scale. The reference sends its inputs through Fx and back so that it works with
// the same rounded numbers as the scene.
double FromFx(GLfixed value)
{
    return value / 65536.0;
}

struct ShadedVertex {
    double x, y;  // in pixels
    // Expected to lie in 0 to 1 already; RasterizeSmooth multiplies by 255 without clamping.
    double rgba[4];
};

// Triangles of smoothly shaded vertices sampled at the pixel centres, the colours
// interpolated linearly as an orthographic view gives them; uncovered pixels are left.
void RasterizeSmooth(const std::vector<ShadedVertex>& vertices, const std::vector<size_t>& triangles,
                     unsigned char* rgba)
{
    // Row 0 of the output is the bottom of the tile, since PixelOf maps y = -1 to 0.
    for (int y = 0; y < kTileSize; ++y) {
        for (int x = 0; x < kTileSize; ++x) {
            const double px = x + 0.5;
            const double py = y + 0.5;
            for (size_t triangle = 0; triangle + 2 < triangles.size(); triangle += 3) {
                const ShadedVertex& a = vertices[triangles[triangle]];
                const ShadedVertex& b = vertices[triangles[triangle + 1]];
                const ShadedVertex& c = vertices[triangles[triangle + 2]];
                // Twice the triangle's area, negative for clockwise triangles. Dividing by it
                // makes the weights positive inside for either winding; a triangle without area
                // would divide by zero.
                const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
                // The weight of vertex a: 1 at a itself and 0 along the edge from b to c.
                const double wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                const double wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                const double wc = 1.0 - wa - wb;
                // The small tolerance takes in centres that lie exactly on an edge, where rounding
                // could otherwise put them outside both neighbouring triangles and leave holes
                // along the diagonals.
                if (wa < -1e-9 || wb < -1e-9 || wc < -1e-9) continue;
                unsigned char* out = rgba + (static_cast<size_t>(y) * kTileSize + static_cast<size_t>(x)) * 4;
                for (size_t channel = 0; channel < 4; ++channel) {
                    const double value = wa * a.rgba[channel] + wb * b.rgba[channel] + wc * c.rgba[channel];
                    out[channel] = static_cast<unsigned char>(std::lround(value * 255.0));
                }
                // The first triangle that covers the centre decides the pixel, so one on a shared
                // edge is written once.
                break;
            }
        }
    }
}

double Clamp01(double value)
{
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

// Maps -1 to 0 and 1 to kTileSize; on a 32-pixel tile 0.5 becomes 24.
double PixelOf(GLfixed coordinate)
{
    return (FromFx(coordinate) + 1.0) * 0.5 * kTileSize;
}

// The dome lit at each vertex by the ES 1.0 equations, clamped, and interpolated across
// each triangle at the pixel centres.
void LightingSpecularReference(unsigned char* rgba)
{
    const Dome dome = MakeDome();
    const double* d = kSpecularLightDirection;
    const double dLength = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The light direction goes through fixed point like the scene's own.
    const double vp[] = {FromFx(Fx(d[0])) / dLength, FromFx(Fx(d[1])) / dLength, FromFx(Fx(d[2])) / dLength};
    // The half vector: the light direction plus (0, 0, 1), because by default the viewer counts as
    // infinitely far along z. Its length is divided out below.
    double h[] = {vp[0], vp[1], vp[2] + 1.0};
    const double hLength = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    for (double& component : h) component /= hLength;
    std::vector<double> colors;
    for (size_t vertex = 0; vertex * 3 < dome.normals.size(); ++vertex) {
        const double n[] = {FromFx(dome.normals[vertex * 3]), FromFx(dome.normals[vertex * 3 + 1]),
                            FromFx(dome.normals[vertex * 3 + 2])};
        // A vertex turned away from the light gets zero and not negative light.
        const double nDotVp = std::fmax(0.0, n[0] * vp[0] + n[1] * vp[1] + n[2] * vp[2]);
        const double nDotH = std::fmax(0.0, n[0] * h[0] + n[1] * h[1] + n[2] * h[2]);
        // The condition follows the lighting equation: a vertex that faces away from the light
        // gets no highlight even if its normal is near the half vector.
        const double specular = nDotVp > 0.0 ? std::pow(nDotH, kSpecularShininess) : 0.0;
        for (int channel = 0; channel < 3; ++channel) {
            // Default material ambient 0.2 times the model's 0.2, the light's ambient is 0.
            const double value = 0.2 * 0.2 + nDotVp * kSpecularMaterialDiffuse[channel] * kSpecularLightDiffuse[channel] +
                                 specular * kSpecularMaterialSpecular[channel] * kSpecularLightSpecular[channel];
            // At the middle vertex red adds up to 0.04 + 0.72 + 0.77 = 1.53 and is cut to 1, while
            // blue reaches 0.04 + 0.24 + 0.61 = 0.89. The sum is cut here, before interpolation.
            // No term is negative, so a lower limit is not needed.
            colors.push_back(std::fmin(1.0, value));
        }
        // The alpha of a lit vertex is that of the diffuse material; the lights do not change it.
        colors.push_back(kSpecularMaterialDiffuse[3]);
    }
    std::vector<ShadedVertex> vertices;
    for (size_t vertex = 0; vertex * 3 < dome.positions.size(); ++vertex) {
        ShadedVertex shaded{PixelOf(dome.positions[vertex * 3]), PixelOf(dome.positions[vertex * 3 + 1]), {}};
        // Colours have four values per vertex and positions three, hence the different factors.
        for (size_t channel = 0; channel < 4; ++channel) shaded.rgba[channel] = colors[vertex * 4 + channel];
        vertices.push_back(shaded);
    }
    RasterizeSmooth(vertices, std::vector<size_t>(dome.indices.begin(), dome.indices.end()), rgba);
}

void ColourClampingReference(unsigned char* rgba)
{
    // The corners in pixels, in the order in which Rectangle lists them; another order would give
    // them the wrong colours.
    const double corners[][2] = {{0, 0}, {kTileSize, 0}, {0, kTileSize}, {kTileSize, kTileSize}};
    std::vector<ShadedVertex> vertices;
    for (size_t vertex = 0; vertex < 4; ++vertex) {
        ShadedVertex shaded{corners[vertex][0], corners[vertex][1], {}};
        for (size_t channel = 0; channel < 4; ++channel) {
            shaded.rgba[channel] = Clamp01(kClampingColors[vertex * 4 + channel]);
        }
        vertices.push_back(shaded);
    }
    // The strip's triangles: 0 1 2, then 2 1 3.
    RasterizeSmooth(vertices, {0, 1, 2, 2, 1, 3}, rgba);
}

void TwoSidedLighting(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_LIGHT0);
    // Back faces are now lit with the reversed normal. Without this the right half would be as
    // bright as the left.
    gl.glLightModelx(GL_LIGHT_MODEL_TWO_SIDE, 1);
    Light(gl, GL_LIGHT0, GL_POSITION, 0, 0, 1, 0);
    Light(gl, GL_LIGHT0, GL_DIFFUSE, 1, 1, 1, 1);
    Material(gl, GL_DIFFUSE, 0.2, 0.9, 0.4, 1);
    // One normal for both halves. Its product with the light direction is 0.8 on the front, so
    // green is 0.04 + 0.8 * 0.9 = 0.76; on the back it is -0.8, and just the ambient 0.04 remains.
    gl.glNormal3x(Fx(0.6), 0, Fx(0.8));
    // Front-facing on the left, back-facing (clockwise) on the right.
    const GLfloat vertices[] = {-1, -1, 0, -1, -1, 1, 0, 1, 0, -1, 1, -1, 0, 1, 1, 1};
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glVertexPointer(2, GL_FLOAT, 0, vertices);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // Starts at vertex 4, the second half of the same array.
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 4, 4);
}

void ColourMaterial(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_LIGHT0);
    // Ambient and diffuse material now follow the vertex colour, so the colour array shows through
    // the lighting instead of being ignored.
    gl.glEnable(GL_COLOR_MATERIAL);
    Light(gl, GL_LIGHT0, GL_POSITION, -0.3, 0.2, 1, 0);
    Light(gl, GL_LIGHT0, GL_DIFFUSE, 0.8, 0.8, 0.8, 1);
    Light(gl, GL_LIGHT0, GL_AMBIENT, 0.3, 0.3, 0.3, 1);
    const Dome dome = MakeDome();
    std::vector<GLubyte> colors;
    // One colour for each of the dome's 25 vertices. Red climbs from 0 to 240 while green falls
    // from 250 to 10, so both stay within a byte.
    for (int vertex = 0; vertex < 25; ++vertex) {
        colors.insert(colors.end(), {static_cast<GLubyte>(vertex * 10), static_cast<GLubyte>(250 - vertex * 10), 128, 200});
    }
    gl.glEnableClientState(GL_COLOR_ARRAY);
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors.data());
    DrawDome(gl, dome);
}

void EmissionAmbientDiffuse(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_LIGHT0);
    Light(gl, GL_LIGHT0, GL_POSITION, 0.2, -0.4, 1, 0);
    Light(gl, GL_LIGHT0, GL_AMBIENT, 0.4, 0.3, 0.2, 1);
    Light(gl, GL_LIGHT0, GL_DIFFUSE, 0.5, 0.5, 0.5, 1);
    const GLfixed modelAmbient[] = {Fx(0.1), Fx(0.2), Fx(0.3), Fx(1)};
    // Replaces the default scene-wide ambient of 0.2. Red then has a fixed part of 0.2 + 0.6 *
    // (0.1 + 0.4) = 0.5, and the diffuse light adds at most 0.6 * 0.5 = 0.3, so nothing saturates.
    gl.glLightModelxv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
    Material(gl, GL_AMBIENT_AND_DIFFUSE, 0.6, 0.7, 0.3, 0.8);
    Material(gl, GL_EMISSION, 0.2, 0.0, 0.1, 1);
    DrawDome(gl, MakeDome());
}

void NormalScaling(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_LIGHT0);
    // Given before the modelview changes, so both halves see the same light.
    Light(gl, GL_LIGHT0, GL_POSITION, 0.3, 0.3, 1, 0);
    Light(gl, GL_LIGHT0, GL_DIFFUSE, 0.7, 0.7, 0.7, 1);
    const Dome dome = MakeDome();
    gl.glMatrixMode(GL_MODELVIEW);
    // Top half: normals scaled by a uniform scale, rescaled; bottom: a stretched one, normalised.
    gl.glEnable(GL_RESCALE_NORMAL);
    gl.glPushMatrix();
    gl.glTranslatex(0, Fx(0.5), 0);
    // Normals go through the inverse of this scale and come out twice as long. As it is uniform,
    // one factor taken from the matrix makes them unit length again.
    gl.glScalex(Fx(0.5), Fx(0.5), Fx(0.5));
    DrawDome(gl, dome);
    gl.glPopMatrix();
    gl.glDisable(GL_RESCALE_NORMAL);
    // The stretched half needs the full normalisation: with different scales per axis, no single
    // factor suits normals of different directions.
    gl.glEnable(GL_NORMALIZE);
    gl.glTranslatex(0, Fx(-0.5), 0);
    gl.glScalex(Fx(1), Fx(0.5), Fx(3));
    DrawDome(gl, dome);
}

void EightLights(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_LIGHTING);
    Material(gl, GL_DIFFUSE, 1, 1, 1, 1);
    // The lights stand in a ring, 45 degrees apart. Their colours follow the bits of the number,
    // so a missing light tints the picture in its own way: light 5 is red 0.15, green 0 and blue
    // 0.15 + 0.05 = 0.2.
    for (int light = 0; light < 8; ++light) {
        // The eight light names are consecutive constants, so adding the number gives the name.
        const GLenum name = GL_LIGHT0 + static_cast<GLenum>(light);
        gl.glEnable(name);
        const double angle = light * 3.14159265358979 / 4.0;
        Light(gl, name, GL_POSITION, std::cos(angle), std::sin(angle), 0.6, 0);
        Light(gl, name, GL_DIFFUSE, light % 2 * 0.15, light / 2 % 2 * 0.15, light / 4 * 0.15 + 0.05, 1);
    }
    DrawDome(gl, MakeDome());
}

// Four texels each, in two rows of two, with the first row shown at the bottom. The alpha values
// 255, 128, 0 and 191 make the modes that use alpha differ from texel to texel.
const unsigned char kRgbaTexels[] = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 200, 200, 60, 191};
const unsigned char kRgbTexels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 200, 200, 60};
// One byte per texel. EnvLuminance reads these bytes as brightness and EnvAlpha reads the same
// ones as alpha.
const unsigned char kLuminanceTexels[] = {0, 90, 180, 255};
// Pairs of luminance and alpha, so eight bytes are still four texels.
const unsigned char kLuminanceAlphaTexels[] = {0, 255, 90, 30, 180, 160, 255, 0};

void EnvRgba(const TileGl& gl)
{
    // In the decal band the texture covers the incoming colour by its own alpha: fully at 255, by
    // half at 128 and not at all at 0.
    EnvironmentBands(gl, GL_RGBA, kRgbaTexels);
}

void EnvRgb(const TileGl& gl)
{
    // A texture without alpha leaves the incoming alpha alone, so the replace and decal bands look
    // the same here.
    EnvironmentBands(gl, GL_RGB, kRgbTexels);
}

void EnvLuminance(const TileGl& gl)
{
    // The one value is used for red, green and blue, and the alpha of the incoming colour is kept
    // by the replace and modulate bands.
    EnvironmentBands(gl, GL_LUMINANCE, kLuminanceTexels);
}

void EnvAlpha(const TileGl& gl)
{
    // An alpha texture has no colour: in the replace band the incoming colour stays and just the
    // alpha is taken from the texture.
    EnvironmentBands(gl, GL_ALPHA, kLuminanceTexels);
}

void EnvLuminanceAlpha(const TileGl& gl)
{
    EnvironmentBands(gl, GL_LUMINANCE_ALPHA, kLuminanceAlphaTexels);
}

void PackedTextureTypes(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_TEXTURE_2D);
    gl.glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Each GLushort is one whole texel in the machine's own byte order, so a 2 x 2 image takes 8
    // bytes. Three quarters of the tile show one packed type each, and the lower right keeps the
    // clear colour.
    const GLushort rgb565[] = {0xf800, 0x07e0, 0x001f, 0x8410};
    const GLushort rgba4444[] = {0xf00f, 0x0f08, 0x00f4, 0x8880};
    const GLushort rgba5551[] = {0xf801, 0x07c0, 0x003f, 0x8421};
    NearestTexture(gl, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, 2, rgb565);
    TexturedRectangle(gl, -1, 0, 0, 1);
    NearestTexture(gl, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2, 2, rgba4444);
    TexturedRectangle(gl, 0, 0, 1, 1);
    NearestTexture(gl, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2, 2, rgba5551);
    TexturedRectangle(gl, -1, -1, 0, 0);
}

void PalettedTextures(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_TEXTURE_2D);
    gl.glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // The data is one block, the palette first and the indices right behind it. A level of 0 gives
    // one image; a negative level says how many more follow, so -2 means three levels.
    const auto paletted = [&gl](GLenum format, const std::vector<unsigned char>& data, GLsizei size, GLint level) {
        GLuint name = 0;
        gl.glGenTextures(1, &name);
        gl.glBindTexture(GL_TEXTURE_2D, name);
        gl.glCompressedTexImage2D(GL_TEXTURE_2D, level, format, size, size, 0, static_cast<GLsizei>(data.size()),
                                  data.data());
        // With one level a mipmapped filter would make the texture incomplete, so it is used only
        // when more levels are supplied.
        gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, level < 0 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    };
    // 4-bit indices into RGB8: a 4 x 4 image, two texels a byte, first in the high nibble.
    std::vector<unsigned char> four(16 * 3, 0);
    // The factor 17 spreads 0 to 15 over 0 to 255 exactly, as 15 * 17 = 255.
    for (int entry = 0; entry < 16; ++entry) {
        four[static_cast<size_t>(entry) * 3] = static_cast<unsigned char>(entry * 17);
        four[static_cast<size_t>(entry) * 3 + 1] = static_cast<unsigned char>(255 - entry * 17);
        four[static_cast<size_t>(entry) * 3 + 2] = static_cast<unsigned char>(entry % 4 * 80);
    }
    // Eight bytes hold the 16 texels. Pair 3 gives 6 in the high nibble and 12 in the low one,
    // 0x6C; the halves differ in each byte, so swapped nibbles would show.
    for (int pair = 0; pair < 8; ++pair) four.push_back(static_cast<unsigned char>((pair * 2) << 4 | (15 - pair)));
    paletted(GL_PALETTE4_RGB8_OES, four, 4, 0);
    TexturedRectangle(gl, -1, 0, 0, 1);
    // 8-bit indices into RGBA8.
    std::vector<unsigned char> eight(256 * 4, 0);
    for (int entry = 0; entry < 256; ++entry) {
        eight[static_cast<size_t>(entry) * 4] = static_cast<unsigned char>(entry);
        eight[static_cast<size_t>(entry) * 4 + 1] = static_cast<unsigned char>(entry * 7);
        eight[static_cast<size_t>(entry) * 4 + 2] = static_cast<unsigned char>(255 - entry);
        eight[static_cast<size_t>(entry) * 4 + 3] = static_cast<unsigned char>(entry * 3);
    }
    // The indices wrap at 256: texel 15 gives 15 * 37 + 5 = 560, which is stored as 48.
    for (int texel = 0; texel < 16; ++texel) eight.push_back(static_cast<unsigned char>(texel * 37 + 5));
    paletted(GL_PALETTE8_RGBA8_OES, eight, 4, 0);
    TexturedRectangle(gl, 0, 0, 1, 1);
    // 4-bit indices into R5G6B5 with two levels; the quad is minified onto level 1.
    std::vector<unsigned char> mip;
    const GLushort palette565[] = {0xf800, 0x07e0, 0x001f, 0xffe0, 0xf81f, 0x07ff, 0xffff, 0x8410,
                                   0x4208, 0xfc00, 0x03e0, 0x8010, 0x0410, 0xc618, 0x2104, 0x0000};
    // Written low byte first, the order in which a little-endian machine holds a GLushort.
    for (GLushort entry : palette565) {
        mip.push_back(static_cast<unsigned char>(entry & 0xff));
        mip.push_back(static_cast<unsigned char>(entry >> 8));
    }
    for (int byte = 0; byte < 8; ++byte) mip.push_back(0x01);                    // level 0: 4 x 4
    // The levels follow each other without gaps. A 2 x 2 level takes two bytes, and the single
    // texel of the last one takes a whole byte, of which the high nibble counts.
    mip.push_back(0x23);                                                          // level 1: 2 x 2
    mip.push_back(0x45);
    mip.push_back(0x60);                                                          // level 2: 1 x 1
    paletted(GL_PALETTE4_R5_G6_B5_OES, mip, 4, -2);
    // Four texels over 2 pixels select level 1. The next rectangle is 4 pixels wide, one texel to
    // a pixel, and shows level 0.
    TexturedRectangle(gl, -1, -1, -0.875, -0.875);
    TexturedRectangle(gl, -0.75, -1, -0.5, -0.75);
    // 8-bit indices into RGBA4 and RGB5_A1 palettes.
    std::vector<unsigned char> rgba4;
    for (int entry = 0; entry < 256; ++entry) {
        // Multiplying by 257 repeats the byte, 0x12 becoming 0x1212, so the order of the two bytes
        // written below makes no difference.
        const GLushort value = static_cast<GLushort>(entry * 257);
        rgba4.push_back(static_cast<unsigned char>(value & 0xff));
        rgba4.push_back(static_cast<unsigned char>(value >> 8));
    }
    // Four indices for a 2 x 2 image: 10, 70, 130 and 190.
    for (int texel = 0; texel < 4; ++texel) rgba4.push_back(static_cast<unsigned char>(texel * 60 + 10));
    paletted(GL_PALETTE8_RGBA4_OES, rgba4, 2, 0);
    TexturedRectangle(gl, 0, -1, 1, 0);
}

void WrapAndFilter(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_TEXTURE_2D);
    gl.glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    NearestTexture(gl, GL_RGBA, GL_UNSIGNED_BYTE, 2, 2, kRgbaTexels);
    // Repeat: the texture twice and a half over the quad.
    TexturedRectangle(gl, -1, 0, 0, 1, -0.5, -0.5, 2.0, 2.0);
    // Wrapping is a property of the bound texture and repeats by default, so the repeating quad
    // has to be drawn before this change.
    gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The same coordinates as before, but beyond 0 to 1 the edge texels now stretch outwards
    // instead of starting over.
    TexturedRectangle(gl, 0, 0, 1, 1, -0.5, -0.5, 2.0, 2.0);
    // Linear magnification of the clamped texture.
    gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Two texels over the full width are magnified, so the linear filter applies. Clamping keeps
    // the border from blending with the opposite side of the texture.
    TexturedRectangle(gl, -1, -1, 1, 0);
}

void Mipmaps(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_TEXTURE_2D);
    gl.glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    // One plain colour per level, so the colour on screen tells which level was chosen.
    const unsigned char levelColors[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0},
                                            {255, 0, 255}, {0, 255, 255}, {128, 128, 128}, {255, 255, 255}};
    // Sizes run from 128 down to 128 >> 7 = 1. The chain has to reach 1 x 1, or the texture would
    // be incomplete.
    for (int level = 0; level < 8; ++level) {
        const GLsizei size = 128 >> level;
        std::vector<unsigned char> pixels;
        for (GLsizei texel = 0; texel < size * size; ++texel) {
            pixels.insert(pixels.end(), levelColors[level], levelColors[level] + 3);
        }
        gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.glTexImage2D(GL_TEXTURE_2D, level, GL_RGB, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    }
    gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    // 128 texels over 16 pixels: level 3; over 8 pixels: level 4.
    TexturedRectangle(gl, -1, 0, 0, 1);
    TexturedRectangle(gl, 0, 0, 0.5, 0.5);
    // Incomplete: a fresh texture with level 0 only under a mipmapped filter turns the
    // unit off, leaving the current colour.
    GLuint incomplete = 0;
    gl.glGenTextures(1, &incomplete);
    gl.glBindTexture(GL_TEXTURE_2D, incomplete);
    // No filter is set, so the default one, which uses mipmaps, applies and makes this single
    // level insufficient.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, kRgbTexels);
    Color(gl, 0.3, 0.6, 0.9);
    TexturedRectangle(gl, -1, -1, 1, 0);
}

void Multitexture(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glActiveTexture(GL_TEXTURE0);
    NearestTexture(gl, GL_RGB, GL_UNSIGNED_BYTE, 2, 2, kRgbTexels);
    gl.glEnable(GL_TEXTURE_2D);
    gl.glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // From here on texture calls, enables and the texture matrix concern unit 1; unit 0 keeps what
    // was set above. Unit 1 then works on the colour that unit 0 produces.
    gl.glActiveTexture(GL_TEXTURE1);
    NearestTexture(gl, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2, 2, kLuminanceAlphaTexels);
    gl.glEnable(GL_TEXTURE_2D);
    gl.glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
    // Unit 1 takes its coordinates from the texture matrix applied to the current ones.
    gl.glMatrixMode(GL_TEXTURE);
    gl.glScalex(Fx(2), Fx(2), Fx(1));
    // No coordinate array feeds unit 1, so the whole rectangle uses this one point. Doubled by the
    // matrix it is (0.75, 0.25), inside the second texel of the first row.
    gl.glMultiTexCoord4x(GL_TEXTURE1, Fx(0.375), Fx(0.125), 0, Fx(1));
    gl.glMatrixMode(GL_MODELVIEW);
    Color(gl, 0.9, 0.7, 0.5, 1);
    // Chooses the unit whose coordinate array TexturedRectangle sets; it is selected separately
    // from the active unit, which is still 1.
    gl.glClientActiveTexture(GL_TEXTURE0);
    TexturedRectangle(gl, -1, -1, 1, 1);
}

// The three modes share one picture. Start and end matter to the linear mode alone, and the
// density to the two exponential ones.
void Fog(const TileGl& gl, GLenum mode)
{
    Clear(gl, 0, 0, 0);
    gl.glMatrixMode(GL_PROJECTION);
    // With near 0 and far 10, a vertex at z = -9.5 is 9.5 units from the eye and still visible.
    gl.glOrthox(Fx(-1), Fx(1), Fx(-1), Fx(1), 0, Fx(10));
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glEnable(GL_FOG);
    gl.glFogx(GL_FOG_MODE, static_cast<GLfixed>(mode));
    gl.glFogx(GL_FOG_START, Fx(1));
    // In linear mode the share of the object's own colour is (8 - distance) / 7, cut to 0 to 1.
    // The left edge at 0.5 is free of fog, the right edge at 9.5 is all fog and the middle at 5
    // keeps 3 / 7. There the exponential mode keeps 0.29 and its squared form 0.21.
    gl.glFogx(GL_FOG_END, Fx(8));
    gl.glFogx(GL_FOG_DENSITY, Fx(0.25));
    const GLfixed fogColor[] = {Fx(0.5), Fx(0.6), Fx(0.7), Fx(1)};
    gl.glFogxv(GL_FOG_COLOR, fogColor);
    // Depth grows from left to right, from 0.5 to 9.5 units away.
    const GLfixed vertices[] = {Fx(-1), Fx(-1), Fx(-0.5), Fx(1), Fx(-1), Fx(-9.5),
                                Fx(-1), Fx(1), Fx(-0.5), Fx(1), Fx(1), Fx(-9.5)};
    const GLubyte colors[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_COLOR_ARRAY);
    gl.glVertexPointer(3, GL_FIXED, 0, vertices);
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void FogLinear(const TileGl& gl)
{
    Fog(gl, GL_LINEAR);
}

void FogExp(const TileGl& gl)
{
    Fog(gl, GL_EXP);
}

void FogExp2(const TileGl& gl)
{
    Fog(gl, GL_EXP2);
}

void AlphaTest(const TileGl& gl)
{
    Clear(gl, 0, 0, 0.3);
    gl.glEnable(GL_ALPHA_TEST);
    gl.glEnableClientState(GL_COLOR_ARRAY);
    // Alpha falls across the quad; each band keeps the fragments its test passes.
    const GLubyte colors[] = {255, 255, 0, 0, 255, 255, 0, 255, 255, 255, 0, 0, 255, 255, 0, 255};
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
    // Alpha is 0 at the left edge and 1 at the right, so it passes the reference 0.4 at x = -0.2.
    // From the bottom, the bands keep the right part, the left part, the right part and nothing.
    const GLenum funcs[] = {GL_GREATER, GL_LESS, GL_GEQUAL, GL_NEVER};
    for (int band = 0; band < 4; ++band) {
        gl.glAlphaFuncx(funcs[band], Fx(0.4));
        const double y0 = -1.0 + band * 0.5;
        Rectangle(gl, -1, y0, 1, y0 + 0.5);
    }
}

void Blending(const TileGl& gl)
{
    // The clear alpha is neither 0 nor 1, so that factors taken from the destination's alpha are
    // visible.
    Clear(gl, 0.2, 0.4, 0.6, 0.8);
    gl.glEnable(GL_BLEND);
    struct Band {
        GLenum source, destination;
    };
    // In the first pair red becomes 0.9 * 0.6 + 0.2 * 0.4 = 0.62. The second would give 0.9 + 0.2
    // = 1.1 and is cut to 1. The saturating factor is the smaller of 0.6 and 1 - 0.8, so 0.2.
    const Band bands[] = {{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}, {GL_ONE, GL_ONE}, {GL_DST_COLOR, GL_ZERO},
                          {GL_ONE_MINUS_DST_ALPHA, GL_SRC_COLOR}, {GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_COLOR},
                          {GL_ZERO, GL_DST_ALPHA}, {GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_DST_ALPHA},
                          {GL_DST_ALPHA, GL_SRC_ALPHA}};
    Color(gl, 0.9, 0.5, 0.1, 0.6);
    for (int band = 0; band < 8; ++band) {
        gl.glBlendFunc(bands[band].source, bands[band].destination);
        const double y0 = -1.0 + band * 0.25;
        // A band is a quarter unit high, 4 pixels on a 32-pixel tile, and the eight of them fill
        // it without overlapping, so each blends with the clear colour.
        Rectangle(gl, -1, y0, 1, y0 + 0.25);
    }
}

void Stencil(const TileGl& gl)
{
    // Has to come before Clear, which writes the value into the buffer.
    gl.glClearStencil(1);
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_STENCIL_TEST);
    // Write 2 where a diamond is, then draw only where the stencil is 2 or not.
    gl.glStencilFunc(GL_ALWAYS, 2, 0xff);
    gl.glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    // The diamond marks the stencil without leaving a colour, so what is seen later comes from the
    // two tests alone.
    gl.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    const GLfloat diamond[] = {0, -0.75f, 0.75f, 0, -0.75f, 0, 0, 0.75f};
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glVertexPointer(2, GL_FLOAT, 0, diamond);
    gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Where the first rectangle is drawn the value becomes 3. The second test then passes there
    // too, because 3 is not 2, and blue replaces orange down to y = -0.5. The tip of the diamond
    // above y = 0.5 still holds 2 and stays black.
    gl.glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    gl.glStencilFunc(GL_EQUAL, 2, 0xff);
    Color(gl, 1, 0.5, 0);
    Rectangle(gl, -1, -1, 1, 0.5);
    gl.glStencilFunc(GL_NOTEQUAL, 2, 0x03);
    Color(gl, 0, 0.5, 1);
    Rectangle(gl, -1, -0.5, 1, 1);
}

void Scissor(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_SCISSOR_TEST);
    // Given in pixels from the lower left corner: columns 4 to 23 and rows 6 to 19. The second
    // clear is limited to this box, as is the red rectangle.
    gl.glScissor(4, 6, 20, 14);
    Clear(gl, 0.2, 0.8, 0.2);
    Color(gl, 1, 0, 0);
    Rectangle(gl, -0.5, -1, 1, 0.5);
    // Switched off because the viewport's square in the upper right lies mostly outside the box.
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glViewport(16, 16, 16, 16);
    Color(gl, 0, 0, 1);
    // In the 16-pixel viewport that starts at 16, -0.5 to 0.5 becomes pixels 20 to 28 both ways.
    Rectangle(gl, -0.5, -0.5, 0.5, 0.5);
}

void CullFace(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_CULL_FACE);
    const GLfloat counterClockwise[] = {-1, 0, 0, 0, -1, 1, 0, 1};
    const GLfloat clockwise[] = {0, 0, 0, 1, 1, 0, 1, 1};
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    // Draws the same pair of squares at a chosen height; push and pop keep the three offsets from
    // adding up.
    const auto both = [&gl, &counterClockwise, &clockwise](double yOffset) {
        gl.glPushMatrix();
        gl.glTranslatex(0, Fx(yOffset), 0);
        gl.glVertexPointer(2, GL_FLOAT, 0, counterClockwise);
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl.glVertexPointer(2, GL_FLOAT, 0, clockwise);
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl.glPopMatrix();
    };
    Color(gl, 1, 0, 0);
    both(0);  // back faces culled: the left one stays
    // Two changes that cancel out: the clockwise square is now the front, and fronts are removed,
    // so the same square disappears as before.
    gl.glCullFace(GL_FRONT);
    gl.glFrontFace(GL_CW);
    Color(gl, 0, 1, 0);
    both(-1);  // clockwise is front now and culled: the left stays again
    gl.glCullFace(GL_FRONT_AND_BACK);
    Color(gl, 0, 0, 1);
    both(-0.5);  // nothing
}

void PolygonOffset(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glFrustumx(Fx(-0.5), Fx(0.5), Fx(-0.5), Fx(0.5), Fx(1), Fx(5));
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glTranslatex(0, 0, Fx(-2.5));
    // The tilt makes depth change from row to row, so the slope-dependent part of the offset has
    // something to act on.
    gl.glRotatex(Fx(40), Fx(1), 0, 0);
    Color(gl, 1, 0, 0);
    Rectangle(gl, -1, -1, 1, 1);
    // The same plane again, pulled forward, wins everywhere.
    gl.glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative values move the depth towards the viewer. The default comparison takes only smaller
    // depths, so the plane drawn again at its own depth would not reliably win.
    gl.glPolygonOffsetx(Fx(-1), Fx(-2));
    Color(gl, 0, 1, 0);
    Rectangle(gl, -1, -1, 0, 1);
    // Pushed back, it loses everywhere.
    gl.glPolygonOffsetx(Fx(1), Fx(2));
    Color(gl, 0, 0, 1);
    Rectangle(gl, 0, -1, 1, 1);
}

void Masks(const TileGl& gl)
{
    Clear(gl, 0.5, 0.5, 0.5, 0.5);
    gl.glEnable(GL_DEPTH_TEST);
    // Red and blue are written while green and alpha keep the cleared 0.5, so yellow over grey
    // comes out as (1, 0.5, 0) with alpha 0.5.
    gl.glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    Color(gl, 1, 1, 0, 1);
    Rectangle(gl, -1, -1, 0, 1, 0.5);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Drawn without writing depth: what is drawn later behind it still shows.
    gl.glDepthMask(GL_FALSE);
    Color(gl, 0, 1, 1, 1);
    Rectangle(gl, 0, -1, 1, 0, -0.5);
    gl.glDepthMask(GL_TRUE);
    Color(gl, 1, 0, 1, 1);
    // Its depth of 0.5 beats the 0.75 stored on the left. On the right the cyan is nearer at 0.25
    // but left no depth behind, so the rectangle covers it as well.
    Rectangle(gl, -1, -0.5, 1, 0.5, 0.0);
}

void CopyAndSubImage(const TileGl& gl)
{
    // Draw a pattern, copy it into a texture, change part of that, and draw it back.
    Clear(gl, 0, 0, 0);
    gl.glEnableClientState(GL_COLOR_ARRAY);
    const GLubyte colors[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
    // Fills the lower left quarter, 16 x 16 pixels on a 32-pixel tile, which is the area copied
    // below.
    Rectangle(gl, -1, -1, 0, 0);
    // Switched off before the last rectangle, which would otherwise read the colour array again.
    gl.glDisableClientState(GL_COLOR_ARRAY);
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    gl.glBindTexture(GL_TEXTURE_2D, name);
    gl.glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, 16, 16, 0);
    gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The first 12 bytes are given, a row of four yellow texels. The other 36 are zero, so the
    // three rows above it are black.
    const unsigned char patch[4 * 4 * 3] = {255, 255, 0, 255, 255, 0, 255, 255, 0, 255, 255, 0};
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 2, 2, 4, 4, GL_RGB, GL_UNSIGNED_BYTE, patch);
    // Takes the 4 x 4 pixels in the corner of the screen, not of the texture, and puts them at
    // texel (10, 10).
    gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 10, 10, 0, 0, 4, 4);
    gl.glEnable(GL_TEXTURE_2D);
    gl.glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    // Sixteen texels over 16 pixels, so the edited texture appears unscaled.
    TexturedRectangle(gl, 0, 0, 1, 1);
}

void TextureMatrix(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_TEXTURE_2D);
    gl.glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    NearestTexture(gl, GL_RGBA, GL_UNSIGNED_BYTE, 2, 2, kRgbaTexels);
    gl.glMatrixMode(GL_TEXTURE);
    // The last call acts first on a coordinate: move the centre to the origin, scale, turn by 90
    // degrees and move back. The corner (0, 0) becomes (-0.5, -0.5), (-0.75, -0.75), (0.75, -0.75)
    // and at last (1.25, -0.25), which repeats into the texture.
    gl.glTranslatex(Fx(0.5), Fx(0.5), 0);
    gl.glRotatex(Fx(90), 0, 0, Fx(1));
    gl.glScalex(Fx(1.5), Fx(1.5), Fx(1));
    gl.glTranslatex(Fx(-0.5), Fx(-0.5), 0);
    gl.glMatrixMode(GL_MODELVIEW);
    // Projective coordinates: q = 2 halves s and t.
    const GLfloat coords[] = {0, 0, 0, 2, 2, 0, 0, 2, 0, 2, 0, 2, 2, 2, 0, 2};
    gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    // Set by hand and drawn with Rectangle because TexturedRectangle supplies two components and
    // could not carry q.
    gl.glTexCoordPointer(4, GL_FLOAT, 0, coords);
    Rectangle(gl, -1, -1, 1, 1);
}

void NormalTypes(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_LIGHT0);
    Light(gl, GL_LIGHT0, GL_POSITION, 0.4, 0.6, 1, 0);
    Light(gl, GL_LIGHT0, GL_DIFFUSE, 0.9, 0.9, 0.9, 1);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_NORMAL_ARRAY);
    const GLfixed quad[] = {0, 0, Fx(1), 0, 0, Fx(1), Fx(1), Fx(1)};
    gl.glVertexPointer(2, GL_FIXED, 0, quad);
    // The same four leaning normals in each type; bytes and shorts are normalised.
    const GLbyte bytes[] = {-90, -40, 80, 100, -20, 70, -30, 110, 60, 50, 50, 100};
    // Shorts are divided by about 32767 and bytes by about 127, so -23000 and -90 both stand for
    // roughly -0.7, the first value in the other two arrays.
    const GLshort shorts[] = {-23000, -10000, 20000, 25000, -5000, 18000, -8000, 28000, 15000, 12000, 12000, 26000};
    const GLfixed fixeds[] = {Fx(-0.7), Fx(-0.3), Fx(0.6), Fx(0.8), Fx(-0.15), Fx(0.55),
                              Fx(-0.25), Fx(0.85), Fx(0.45), Fx(0.4), Fx(0.4), Fx(0.8)};
    const GLfloat floats[] = {-0.7f, -0.3f, 0.6f, 0.8f, -0.15f, 0.55f, -0.25f, 0.85f, 0.45f, 0.4f, 0.4f, 0.8f};
    struct Part {
        GLenum type;
        const void* normals;
        double x, y;
    };
    const Part parts[] = {{GL_BYTE, bytes, -1, 0}, {GL_SHORT, shorts, 0, 0}, {GL_FIXED, fixeds, -1, -1},
                          {GL_FLOAT, floats, 0, -1}};
    for (const Part& part : parts) {
        // The light was placed before these shifts and stays put, so the four quarters should look
        // nearly alike.
        gl.glPushMatrix();
        gl.glTranslatex(Fx(part.x), Fx(part.y), 0);
        gl.glNormalPointer(part.type, 0, part.normals);
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl.glPopMatrix();
    }
}

void TexCoordTypes(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_TEXTURE_2D);
    gl.glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    NearestTexture(gl, GL_RGBA, GL_UNSIGNED_BYTE, 2, 2, kRgbaTexels);
    // Byte and short coordinates are plain integers, here scaled by the texture matrix.
    gl.glMatrixMode(GL_TEXTURE);
    // Brings the coordinate 4 to 1, so the quads that run from 0 to 4 show the texture once.
    gl.glScalex(Fx(0.25), Fx(0.25), Fx(1));
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    const GLfixed quad[] = {0, 0, Fx(1), 0, 0, Fx(1), Fx(1), Fx(1)};
    gl.glVertexPointer(2, GL_FIXED, 0, quad);
    const GLbyte bytes[] = {0, 0, 4, 0, 0, 4, 4, 4};
    // Three coordinates and a filler of 7 in each 8-byte step. The values 1 and 3 become 0.25 and
    // 0.75, so this quad shows the middle half of the texture.
    const GLshort shorts[] = {1, 1, 0, 7, 3, 1, 0, 7, 1, 3, 0, 7, 3, 3, 0, 7};
    // Two coordinates in every three words, from the second word on.
    const GLfixed fixeds[] = {99, 0, 0, 99, Fx(4), 0, 99, 0, Fx(4), 99, Fx(4), Fx(4)};
    const GLfloat floats[] = {0, 0, 1, 4, 0, 1, 0, 4, 1, 4, 4, 1};
    struct Part {
        GLint size;
        GLenum type;
        GLsizei stride;
        const void* coords;
        double x, y;
    };
    // For the fixed-point part a stride of 12 bytes is three words. Starting at the second word it
    // reads (0, 0), (4, 0), (0, 4) and (4, 4) and steps over each 99.
    const Part parts[] = {{2, GL_BYTE, 0, bytes, -1, 0}, {3, GL_SHORT, 8, shorts, 0, 0},
                          {2, GL_FIXED, 12, fixeds + 1, -1, -1}, {3, GL_FLOAT, 0, floats, 0, -1}};
    for (const Part& part : parts) {
        gl.glPushMatrix();
        gl.glTranslatex(Fx(part.x), Fx(part.y), 0);
        gl.glTexCoordPointer(part.size, part.type, part.stride, part.coords);
        gl.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        gl.glPopMatrix();
    }
}

void StencilOps(const TileGl& gl)
{
    gl.glClearStencil(0x85);
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_STENCIL_TEST);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // A nearer depth everywhere first, so that the farther column fails the depth test.
    gl.glStencilFunc(GL_ALWAYS, 0, 0xff);
    gl.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // Leaves a depth of 0.25 everywhere. Columns at z = -0.8 have depth 0.1 and pass; the one at z
    // = 0.5 has 0.75 and fails.
    Rectangle(gl, -1, -1, 1, 1, -0.5);
    // Eight columns, each changing the stencil by one operation on pass, depth fail or
    // stencil fail; then each stencil value shows as its own colour.
    struct Column {
        GLenum func, fail, zfail, zpass;
        double z;
    };
    // Starting from 0x85, the columns should leave 0x00, 0x33, 0x86, 0x84, 0x7a, 0x84, 0x86 and
    // 0x33. The sixth fails the stencil test, the seventh the depth test, and the last passes
    // because the reference 0x33 is less than 0x85.
    const Column columns[] = {
        {GL_ALWAYS, GL_KEEP, GL_KEEP, GL_ZERO, -0.8},   {GL_ALWAYS, GL_KEEP, GL_KEEP, GL_REPLACE, -0.8},
        {GL_ALWAYS, GL_KEEP, GL_KEEP, GL_INCR, -0.8},   {GL_ALWAYS, GL_KEEP, GL_KEEP, GL_DECR, -0.8},
        {GL_ALWAYS, GL_KEEP, GL_KEEP, GL_INVERT, -0.8}, {GL_NEVER, GL_DECR, GL_KEEP, GL_KEEP, -0.8},
        {GL_ALWAYS, GL_KEEP, GL_INCR, GL_ZERO, 0.5},    {GL_LESS, GL_DECR, GL_KEEP, GL_REPLACE, -0.8},
    };
    for (int column = 0; column < 8; ++column) {
        const Column& c = columns[column];
        gl.glStencilFunc(c.func, 0x33, 0xff);
        gl.glStencilOp(c.fail, c.zfail, c.zpass);
        const double x0 = -1.0 + column * 0.25;
        Rectangle(gl, x0, -1, x0 + 0.25, 1, c.z);
    }
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The full-tile rectangles below lie behind the depths stored above and would fail the depth
    // test.
    gl.glDisable(GL_DEPTH_TEST);
    gl.glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // The last value is the initial one, which no column should still hold; it has its own colour,
    // so an operation that did nothing is visible.
    const unsigned values[] = {0x00, 0x33, 0x86, 0x84, 0x7a, 0x85};
    for (unsigned value : values) {
        gl.glStencilFunc(GL_EQUAL, static_cast<GLint>(value), 0xff);
        // The colour is derived from the value: for 0x33, which is 51, red is (3 + 1) / 9 = 0.44.
        const double level = (value % 8 + 1) / 9.0;
        Color(gl, level, value / 255.0, 1.0 - level);
        Rectangle(gl, -1, -1, 1, 1);
    }
}

// The six paletted formats PalettedTextures leaves out, each as a 2 x 2 image in a cell
// of a 3 x 2 grid; then a bound texture deleted, which leaves the default texture (never
// given an image, so texturing is off) and the current colour.
void MorePalettedFormats(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_TEXTURE_2D);
    gl.glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    Color(gl, 1, 1, 1, 1);
    struct Format {
        GLenum format;
        int indexBits;
        size_t entryBytes;
    };
    const Format formats[] = {{GL_PALETTE4_RGBA8_OES, 4, 4}, {GL_PALETTE4_RGBA4_OES, 4, 2},
                              {GL_PALETTE4_RGB5_A1_OES, 4, 2}, {GL_PALETTE8_RGB8_OES, 8, 3},
                              {GL_PALETTE8_R5_G6_B5_OES, 8, 2}, {GL_PALETTE8_RGB5_A1_OES, 8, 2}};
    GLuint last = 0;
    for (int cell = 0; cell < 6; ++cell) {
        const Format& f = formats[cell];
        // 16 entries for 4-bit indices and 256 for 8-bit ones; the palette is filled in whole even
        // though four texels use few of its entries.
        const size_t entries = size_t{1} << f.indexBits;
        std::vector<unsigned char> data;
        for (size_t entry = 0; entry < entries; ++entry) {
            for (size_t byte = 0; byte < f.entryBytes; ++byte) {
                // The byte values wrap at 256. The term with the cell number gives two formats of
                // the same layout different palettes.
                data.push_back(static_cast<unsigned char>(entry * 53 + byte * 97 + static_cast<size_t>(cell) * 31));
            }
        }
        // Four texels take two bytes at 4 bits each and four bytes at 8 bits, so the first format
        // needs 16 * 4 + 2 = 66 bytes in all.
        if (f.indexBits == 4) {
            data.push_back(0x3c);
            data.push_back(0xa5);
        } else {
            data.insert(data.end(), {7, 200, 91, 154});
        }
        gl.glGenTextures(1, &last);
        gl.glBindTexture(GL_TEXTURE_2D, last);
        gl.glCompressedTexImage2D(GL_TEXTURE_2D, 0, f.format, 2, 2, 0, static_cast<GLsizei>(data.size()), data.data());
        gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Cells are 0.5 wide in steps of 0.625, so on a 32-pixel tile 2 columns of the clear
        // colour separate them.
        const double x0 = -1.0 + (cell % 3) * 0.625;
        const double y0 = cell < 3 ? 0.25 : -0.5;
        TexturedRectangle(gl, x0, y0, x0 + 0.5, y0 + 0.625);
    }
    // last still names the texture of the sixth cell, which is the bound one; deleting it returns
    // the binding to texture 0.
    gl.glDeleteTextures(1, &last);
    Color(gl, 0.2, 0.7, 0.4, 1);
    TexturedRectangle(gl, -1, -1, 1, -0.75);
}

// Light 0 given only its position: it is white for diffuse and specular light, as ES
// 1.0 starts it (every other light starts black).
void LightZeroDefaults(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_LIGHT0);
    gl.glEnable(GL_LIGHT1);  // black by default: adds nothing
    Light(gl, GL_LIGHT0, GL_POSITION, 0.3, 0.4, 1, 0);
    Light(gl, GL_LIGHT1, GL_POSITION, -0.3, 0.4, 1, 0);
    // A small specular part keeps every sum below 1, where clamping would not show.
    Material(gl, GL_SPECULAR, 0.15, 0.15, 0.15, 1);
    // The largest possible sum is 0.04 ambient, 0.8 from the default diffuse material and 0.15
    // specular, 0.99 in all.
    gl.glMaterialx(GL_FRONT_AND_BACK, GL_SHININESS, Fx(10));
    DrawDome(gl, MakeDome());
}

// A spot light with a cutoff of exactly 90 degrees is a spot light: its exponent falls
// off away from its direction.
void SpotCutoffNinety(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_LIGHT3);
    // Stands 0.6 in front of the plane and shines along the default direction, straight at it, so
    // no vertex falls outside the 90 degrees and the exponent alone shapes the light.
    Light(gl, GL_LIGHT3, GL_POSITION, 0.1, 0, 0.6, 1);
    Light(gl, GL_LIGHT3, GL_DIFFUSE, 1, 0.9, 0.8, 1);
    // The value that means no cone at all is 180. At 90 the exponent still counts: 45 degrees off
    // the axis the light falls to 0.125.
    gl.glLightx(GL_LIGHT3, GL_SPOT_CUTOFF, Fx(90));
    gl.glLightx(GL_LIGHT3, GL_SPOT_EXPONENT, Fx(6));
    DrawDome(gl, MakeDome());
}

// Mipmap levels of one format given with different types are one complete texture;
// levels of different formats make it incomplete, which turns the unit off.
void MipmapLevelTypes(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_TEXTURE_2D);
    gl.glTexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLuint mixed = 0;
    gl.glGenTextures(1, &mixed);
    gl.glBindTexture(GL_TEXTURE_2D, mixed);
    // Starts zeroed, so the loop need set only red and alpha.
    std::vector<unsigned char> red(8 * 8 * 4);
    for (size_t texel = 0; texel < 64; ++texel) {
        red[texel * 4] = 255;
        red[texel * 4 + 3] = 255;
    }
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, red.data());
    const GLushort levelColors[] = {0x0f0f, 0x00ff, 0xff0f};  // green, blue, yellow
    for (GLint level = 1; level <= 3; ++level) {
        const GLsizei size = 8 >> level;
        // Levels 1 to 3 are 4, 2 and 1 texels wide, which completes the chain that begins with 8.
        const std::vector<GLushort> texels(static_cast<size_t>(size * size), levelColors[level - 1]);
        gl.glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, texels.data());
    }
    gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    TexturedRectangle(gl, -1, 0, 0, 1);              // 16 pixels: level 0 magnified
    TexturedRectangle(gl, 0, 0.5, 0.25, 0.75);       // 4 pixels: level 1
    TexturedRectangle(gl, 0.5, 0.5, 0.625, 0.625);   // 2 pixels: level 2
    TexturedRectangle(gl, 0.75, 0.5, 0.8125, 0.5625);  // 1 pixel: level 3
    // Level 1 of another format: incomplete, so the current colour shows.
    GLuint incomplete = 0;
    gl.glGenTextures(1, &incomplete);
    gl.glBindTexture(GL_TEXTURE_2D, incomplete);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kRgbaTexels);
    // Takes the first 3 bytes of the array for its one texel. The size is right for level 1, so
    // the differing format alone makes the texture incomplete.
    gl.glTexImage2D(GL_TEXTURE_2D, 1, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, kRgbTexels);
    gl.glTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    Color(gl, 0.3, 0.6, 0.9);
    TexturedRectangle(gl, -1, -1, 1, -0.25);
}

// The alpha test at the colour buffer's precision: a fragment alpha of 128 against
// references of 127, 128 and 129 (in 1/255 steps) for each comparison.
const GLenum kAlphaEdgeFuncs[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
// The rows of the grid, from the bottom up, while the comparisons are its columns. The scene and
// its reference index both arrays in the same way.
const int kAlphaEdgeReferences[] = {127, 128, 129};
// The scene repeats these four bytes at its corners; the two have to be changed together.
const GLubyte kAlphaEdgeColor[] = {255, 64, 0, 128};

void AlphaTestEdges(const TileGl& gl)
{
    // Blue 0.2 is the 51 that the reference writes where the test fails.
    gl.glClearColorx(0, 0, Fx(0.2), Fx(1));
    gl.glClear(kAllBuffers);
    gl.glEnable(GL_ALPHA_TEST);
    // The same colour at the four corners, so the interpolated alpha is 128 throughout a cell.
    const GLubyte colors[] = {255, 64, 0, 128, 255, 64, 0, 128, 255, 64, 0, 128, 255, 64, 0, 128};
    gl.glEnableClientState(GL_COLOR_ARRAY);
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 8; ++column) {
            // 128 / 255 has no exact fixed-point form, so the middle row of the GL_EQUAL column
            // passes only if both sides are compared in steps of 1 / 255.
            gl.glAlphaFuncx(kAlphaEdgeFuncs[column], Fx(kAlphaEdgeReferences[row] / 255.0));
            Rectangle(gl, -1 + column * 0.25, -1 + row * 0.5, -0.75 + column * 0.25, -0.5 + row * 0.5);
        }
    }
}

// Compares whole 8-bit values. GL_NEVER reaches the default case, as would an unknown function.
bool Compare(GLenum func, int value, int reference)
{
    switch (func) {
    case GL_LESS: return value < reference;
    case GL_EQUAL: return value == reference;
    case GL_LEQUAL: return value <= reference;
    case GL_GREATER: return value > reference;
    case GL_NOTEQUAL: return value != reference;
    case GL_GEQUAL: return value >= reference;
    case GL_ALWAYS: return true;
    default: return false;
    }
}

void AlphaTestEdgesReference(unsigned char* rgba)
{
    for (int y = 0; y < kTileSize; ++y) {
        for (int x = 0; x < kTileSize; ++x) {
            unsigned char* out = rgba + (static_cast<size_t>(y) * kTileSize + static_cast<size_t>(x)) * 4;
            // Cells are 8 pixels high and 4 wide, which fits eight columns to a 32-pixel tile;
            // another tile size would need other divisors here.
            const int row = y / 8;
            // The row is tested first: the top quarter of the tile has row 3, which is past the
            // end of the references and shows the clear colour.
            const bool passes = row < 3 && Compare(kAlphaEdgeFuncs[x / 4], kAlphaEdgeColor[3], kAlphaEdgeReferences[row]);
            const unsigned char clear[] = {0, 0, 51, 255};
            for (size_t channel = 0; channel < 4; ++channel) out[channel] = passes ? kAlphaEdgeColor[channel] : clear[channel];
        }
    }
}

// glDepthRangex with near > far: nearer in normalised coordinates is farther in the
// depth buffer.
void DepthRangeReversed(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnable(GL_DEPTH_TEST);
    // Depth becomes 0.75 - 0.5 * (z + 1) / 2, so z = 0.5 gives 0.375 and z = -0.5 gives 0.625.
    gl.glDepthRangex(Fx(0.75), Fx(0.25));
    Color(gl, 0, 1, 0);
    Rectangle(gl, -0.5, -0.75, 1, 0.75, 0.5);   // depth 0.375
    Color(gl, 1, 0, 0);
    Rectangle(gl, -1, -0.5, 0.5, 0.5, -0.5);    // depth 0.625: hidden where the green is
    gl.glDepthFunc(GL_GREATER);
    Color(gl, 0, 0, 1);
    Rectangle(gl, -0.25, -1, 0.25, 1, 0.0);     // depth 0.5: over the green only
}

// The sixteen logic ops, one cell each, over a destination of two colours; blending is on
// and ignored.
void LogicOps(const TileGl& gl)
{
    gl.glClearColorx(Fx(0.2), Fx(0.6), Fx(0.4), Fx(1));
    gl.glClear(kAllBuffers);
    gl.glEnableClientState(GL_COLOR_ARRAY);
    const GLubyte under[] = {204, 77, 140, 255, 204, 77, 140, 255, 204, 77, 140, 255, 204, 77, 140, 255};
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, under);
    // Covers the left half, so the two left columns of cells work on this colour and the two right
    // ones on the clear colour.
    Rectangle(gl, -1, -1, 0, 1);
    gl.glEnable(GL_BLEND);
    // Adding would brighten the cells, so blending that was not ignored would be seen.
    gl.glBlendFunc(GL_ONE, GL_ONE);
    gl.glEnable(GL_COLOR_LOGIC_OP);
    const GLubyte source[] = {170, 85, 240, 200, 170, 85, 240, 200, 170, 85, 240, 200, 170, 85, 240, 200};
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, source);
    for (int op = 0; op < 16; ++op) {
        // The operation names are sixteen consecutive constants from GL_CLEAR on. Number 6 is
        // GL_XOR, over the clear colour: red 170 with 51 gives 153.
        gl.glLogicOp(GL_CLEAR + static_cast<GLenum>(op));
        const double x0 = -1.0 + (op % 4) * 0.5 + 0.125;
        const double y0 = -1.0 + (op / 4) * 0.5;
        Rectangle(gl, x0, y0, x0 + 0.25, y0 + 0.5);
    }
    // Off again: blending is back.
    gl.glDisable(GL_COLOR_LOGIC_OP);
    // Runs through the middle, between the cells, one pixel on either side of the colour boundary.
    // On the left green becomes 77 + 85 = 162, and red is cut to 255.
    Rectangle(gl, -0.0625, -1, 0.0625, 1);
}

// Aliased points by ES 1.0's rule: of odd size centred on (floor(x) + 1/2, floor(y) + 1/2),
// of even size on (floor(x + 1/2), floor(y + 1/2)), then the size x size square.
struct PointCase {
    // In pixels, since the scene's projection makes one unit one pixel.
    double x, y;
    int size;
};
// One row per size from 1 to 4, at whole, half and quarter positions, far enough apart that the
// squares do not touch.
const PointCase kPointCases[] = {
    {4.0, 3.0, 1}, {12.5, 3.5, 1}, {20.25, 3.75, 1}, {8.0, 4.0, 1},
    {4.0, 11.0, 2}, {12.5, 11.5, 2}, {20.25, 11.75, 2}, {27.75, 11.25, 2},
    {4.0, 19.0, 3}, {12.5, 19.5, 3}, {20.25, 19.75, 3}, {27.75, 19.25, 3},
    {4.0, 27.0, 4}, {12.5, 27.5, 4}, {20.25, 27.75, 4}, {27.75, 27.25, 4},
};

void PointPlacement(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glOrthox(0, Fx(kTileSize), 0, Fx(kTileSize), Fx(-1), Fx(1));
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    Color(gl, 1, 1, 1);
    // Drawn one by one because the point size is a state and cannot differ within a draw.
    for (const PointCase& point : kPointCases) {
        const GLfixed vertex[] = {Fx(point.x), Fx(point.y)};
        gl.glPointSizex(Fx(point.size));
        gl.glVertexPointer(2, GL_FIXED, 0, vertex);
        gl.glDrawArrays(GL_POINTS, 0, 1);
    }
}

void PointPlacementReference(unsigned char* rgba)
{
    // Writes alpha alone, so the colour bytes have to arrive as zero for the background to be
    // black.
    for (size_t index = 0; index < static_cast<size_t>(kTileSize) * kTileSize; ++index) {
        rgba[index * 4 + 3] = 255;
    }
    for (const PointCase& point : kPointCases) {
        const bool odd = point.size % 2 == 1;
        // A point of size 3 at 20.25 is centred on 20.5 and covers pixels 19 to 21; one of size 2
        // at 12.5 is centred on 13 and covers 12 and 13.
        const double cx = odd ? std::floor(point.x) + 0.5 : std::floor(point.x + 0.5);
        const double cy = odd ? std::floor(point.y) + 0.5 : std::floor(point.y + 0.5);
        const int x0 = static_cast<int>(cx - point.size / 2.0);
        const int y0 = static_cast<int>(cy - point.size / 2.0);
        for (int y = y0; y < y0 + point.size; ++y) {
            for (int x = x0; x < x0 + point.size; ++x) {
                unsigned char* out = rgba + (static_cast<size_t>(y) * kTileSize + static_cast<size_t>(x)) * 4;
                out[0] = out[1] = out[2] = 255;
            }
        }
    }
}


// Draws that differ only in the current normal or colour, as a faceted model and outlined
// faces draw them: lit facets with a normal each, outlines in a colour of their own
// between faces in theirs, and a flat-shaded strip whose segments take their second
// vertex's colour.
void CurrentValuesBetweenDraws(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glEnableClientState(GL_VERTEX_ARRAY);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_LIGHT0);
    gl.glEnable(GL_COLOR_MATERIAL);
    Light(gl, GL_LIGHT0, GL_POSITION, 0.2, 0.4, 1, 0);
    // A fan of facets around the tile's upper half, each with its own normal.
    const GLfixed facets[] = {Fx(0), Fx(0.3), Fx(0),   Fx(-1), Fx(0.3), Fx(0),   Fx(-0.6), Fx(1), Fx(0),
                              Fx(0.2), Fx(1), Fx(0),   Fx(1), Fx(0.6), Fx(0),    Fx(1), Fx(0.3), Fx(0)};
    gl.glVertexPointer(3, GL_FIXED, 0, facets);
    Color(gl, 0.9, 0.6, 0.3);
    // Vertex 0 is shared by the four triangles, and the last one ends at vertex 5. The normal
    // changes between draws, tilting from -0.6 to 0.6 in steps of 0.4, so a facet lit with its
    // neighbour's normal would have the wrong shade.
    for (GLubyte facet = 0; facet < 4; ++facet) {
        const double tilt = -0.6 + 0.4 * facet;
        gl.glNormal3x(Fx(tilt), Fx(0.3), Fx(0.9));
        const GLubyte indices[] = {0, static_cast<GLubyte>(facet + 1), static_cast<GLubyte>(facet + 2)};
        gl.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_BYTE, indices);
    }
    gl.glDisable(GL_LIGHTING);
    // Faces, each outlined in black, alternating with their fills.
    const GLfixed faces[] = {Fx(-0.9), Fx(-0.9), Fx(0), Fx(-0.35), Fx(-0.9), Fx(0), Fx(-0.35), Fx(-0.35), Fx(0),
                             Fx(-0.9), Fx(-0.35), Fx(0), Fx(-0.35), Fx(-0.9), Fx(0), Fx(0.2), Fx(-0.9), Fx(0),
                             Fx(0.2), Fx(-0.35), Fx(0), Fx(-0.35), Fx(-0.35), Fx(0)};
    gl.glVertexPointer(3, GL_FIXED, 0, faces);
    // Two faces of four vertices each; the fill and the outline of a face use the same indices.
    const GLubyte fill[2][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}};
    for (int face = 0; face < 2; ++face) {
        Color(gl, face == 0 ? 0.2 : 0.3, 0.8, face == 0 ? 0.4 : 0.9);
        gl.glDrawElements(GL_TRIANGLE_FAN, 4, GL_UNSIGNED_BYTE, fill[face]);
        Color(gl, 0, 0, 0);
        gl.glDrawElements(GL_LINE_LOOP, 4, GL_UNSIGNED_BYTE, fill[face]);
    }
    // The strip is drawn without regard to the depths left by the faces.
    gl.glDisable(GL_DEPTH_TEST);
    gl.glShadeModel(GL_FLAT);
    gl.glEnableClientState(GL_COLOR_ARRAY);
    const GLfixed strip[] = {Fx(0.3), Fx(-0.95), Fx(0.95), Fx(-0.75), Fx(0.3), Fx(-0.55), Fx(0.95), Fx(-0.2)};
    const GLubyte colors[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
    gl.glVertexPointer(2, GL_FIXED, 0, strip);
    gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors);
    // Four vertices make three segments, coloured green, blue and yellow; the red of the first
    // vertex should not appear.
    gl.glDrawArrays(GL_LINE_STRIP, 0, 4);
    gl.glDisableClientState(GL_COLOR_ARRAY);
    // The current colour is not defined after a draw with the colour array, so it is set anew. The
    // vertex pointer still refers to strip, and the next draw puts white over its first segment.
    Color(gl, 1, 1, 1);
    gl.glDrawArrays(GL_LINES, 0, 2);
}

// Small lit, fogged models each under a modelview of its own, pushed and popped with the
// depth test turned on and off around each, as an applet draws its objects: positions,
// normals (stretched and normalised, uniformly scaled and rescaled, scaled and neither),
// the positional light and the fog all depend on the modelview of each draw. Last, one of
// them again alone with GL_EQUAL, which must find the depth its first draw left.
void ModelviewBetweenDraws(const TileGl& gl)
{
    Clear(gl, 0, 0, 0);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glOrthox(Fx(-1), Fx(1), Fx(-1), Fx(1), 0, Fx(10));
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glEnable(GL_LIGHTING);
    gl.glEnable(GL_LIGHT0);
    // Placed while the modelview is the identity, so the light stays in one spot while the models
    // move.
    Light(gl, GL_LIGHT0, GL_POSITION, 0.2, 0.5, 1, 1);
    Light(gl, GL_LIGHT0, GL_DIFFUSE, 0.9, 0.9, 0.9, 1);
    gl.glLightx(GL_LIGHT0, GL_LINEAR_ATTENUATION, Fx(0.1));
    gl.glEnable(GL_FOG);
    gl.glFogx(GL_FOG_MODE, GL_LINEAR);
    gl.glFogx(GL_FOG_START, Fx(1));
    // A model centred at z = -1 is free of fog, one at -3.5 keeps (8 - 3.5) / 7 = 0.64 of its
    // colour there, and one at -7 keeps 1 / 7.
    gl.glFogx(GL_FOG_END, Fx(8));
    const GLfixed fogColor[] = {Fx(0.3), Fx(0.2), Fx(0.5), Fx(1)};
    gl.glFogxv(GL_FOG_COLOR, fogColor);
    struct Placement {
        double x, y, z, sx, sy, sz, angle;
        GLenum scaling;  // GL_NORMALIZE, GL_RESCALE_NORMAL or 0
    };
    // Ordered by the way normals are treated, so that within a group nothing but the modelview
    // changes between draws.
    const Placement placements[] = {
        {-0.62, 0.5, -1.0, 0.3, 0.15, 0.9, 20, GL_NORMALIZE},
        {0.0, 0.5, -3.5, 0.15, 0.3, 2.0, -35, GL_NORMALIZE},
        {0.62, 0.5, -6.0, 0.35, 0.2, 0.5, 60, GL_NORMALIZE},
        {-0.62, -0.5, -2.0, 0.3, 0.3, 0.3, 15, GL_RESCALE_NORMAL},
        {0.0, -0.5, -4.5, 0.25, 0.25, 0.25, -50, GL_RESCALE_NORMAL},
        {0.62, -0.5, -7.0, 0.3, 0.3, 0.3, 40, 0},
        {0.62, -0.1, -2.5, 0.3, 0.3, 0.3, -20, 0},
    };
    const Dome dome = MakeDome();
    // Pushes the matrix and leaves the pop to the caller, after the draw. A model is scaled first,
    // then turned, then moved to its place.
    const auto place = [&gl](const Placement& p) {
        gl.glPushMatrix();
        gl.glTranslatex(Fx(p.x), Fx(p.y), Fx(p.z));
        gl.glRotatex(Fx(p.angle), Fx(0.3), Fx(0.2), Fx(1));
        gl.glScalex(Fx(p.sx), Fx(p.sy), Fx(p.sz));
    };
    GLenum scaling = 0;
    for (const Placement& p : placements) {
        // Only the modelview changes between the draws of a group.
        if (p.scaling != scaling) {
            // The old mode is switched off before the new one goes on, so the two are not active
            // together. A scaling of 0 stands for neither, which is the state at the start.
            if (scaling != 0) gl.glDisable(scaling);
            if (p.scaling != 0) gl.glEnable(p.scaling);
            // Normals left scaled by 1 / 0.3 light more: a dimmer light keeps the colour
            // within 0..1 (Mesa clamps it only per fragment, after fog).
            if (p.scaling == 0) Light(gl, GL_LIGHT0, GL_DIFFUSE, 0.25, 0.25, 0.25, 1);
            scaling = p.scaling;
        }
        place(p);
        gl.glEnable(GL_DEPTH_TEST);
        DrawDome(gl, dome);
        gl.glDisable(GL_DEPTH_TEST);
        gl.glPopMatrix();
    }
    // Lighting and fog change colours and not positions, so they can be off for the second drawing
    // without disturbing its depth.
    gl.glDisable(GL_LIGHTING);
    gl.glDisable(GL_FOG);
    gl.glDisableClientState(GL_NORMAL_ARRAY);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_EQUAL);
    Color(gl, 1, 1, 1);
    // The same numbers as in the loop give the same matrix, and with GL_EQUAL a pixel turns white
    // only where the new depth matches the stored one.
    place(placements[1]);
    DrawDome(gl, dome);
    gl.glPopMatrix();
}
}  // namespace

// A scene has to be listed here to be found. The third member is the function that computes the
// expected pixels, or null where a scene has none.
const FeatureScene kFeatureScenes[] = {
    {"ClearColour", ClearColour, nullptr},
    {"SmoothColourArray", SmoothColourArray, nullptr},
    {"VertexTypes", VertexTypes, nullptr},
    {"ColourTypes", ColourTypes, nullptr},
    {"ColourClamping", ColourClamping, ColourClampingReference},
    {"StripsAndFans", StripsAndFans, nullptr},
    {"LinesAndPoints", LinesAndPoints, nullptr},
    {"IndexedTriangles", IndexedTriangles, nullptr},
    {"MatrixStacks", MatrixStacks, nullptr},
    {"DepthTest", DepthTest, nullptr},
    {"FlatShading", FlatShading, nullptr},
    {"LightingDirectional", LightingDirectional, nullptr},
    {"LightingPositional", LightingPositional, nullptr},
    {"LightingSpot", LightingSpot, nullptr},
    {"LightingSpecular", LightingSpecular, LightingSpecularReference},
    {"TwoSidedLighting", TwoSidedLighting, nullptr},
    {"ColourMaterial", ColourMaterial, nullptr},
    {"EmissionAmbientDiffuse", EmissionAmbientDiffuse, nullptr},
    {"NormalScaling", NormalScaling, nullptr},
    {"EightLights", EightLights, nullptr},
    {"EnvRgba", EnvRgba, nullptr},
    {"EnvRgb", EnvRgb, nullptr},
    {"EnvLuminance", EnvLuminance, nullptr},
    {"EnvAlpha", EnvAlpha, nullptr},
    {"EnvLuminanceAlpha", EnvLuminanceAlpha, nullptr},
    {"PackedTextureTypes", PackedTextureTypes, nullptr},
    {"PalettedTextures", PalettedTextures, nullptr},
    {"WrapAndFilter", WrapAndFilter, nullptr},
    {"Mipmaps", Mipmaps, nullptr},
    {"Multitexture", Multitexture, nullptr},
    {"FogLinear", FogLinear, nullptr},
    {"FogExp", FogExp, nullptr},
    {"FogExp2", FogExp2, nullptr},
    {"AlphaTest", AlphaTest, nullptr},
    {"Blending", Blending, nullptr},
    {"Stencil", Stencil, nullptr},
    {"Scissor", Scissor, nullptr},
    {"CullFace", CullFace, nullptr},
    {"PolygonOffset", PolygonOffset, nullptr},
    {"Masks", Masks, nullptr},
    {"CopyAndSubImage", CopyAndSubImage, nullptr},
    {"TextureMatrix", TextureMatrix, nullptr},
    {"NormalTypes", NormalTypes, nullptr},
    {"TexCoordTypes", TexCoordTypes, nullptr},
    {"StencilOps", StencilOps, nullptr},
    {"MorePalettedFormats", MorePalettedFormats, nullptr},
    {"LightZeroDefaults", LightZeroDefaults, nullptr},
    {"SpotCutoffNinety", SpotCutoffNinety, nullptr},
    {"MipmapLevelTypes", MipmapLevelTypes, nullptr},
    {"AlphaTestEdges", AlphaTestEdges, AlphaTestEdgesReference},
    {"DepthRangeReversed", DepthRangeReversed, nullptr},
    {"LogicOps", LogicOps, nullptr},
    {"PointPlacement", PointPlacement, PointPlacementReference},
    {"CurrentValuesBetweenDraws", CurrentValuesBetweenDraws, nullptr},
    {"ModelviewBetweenDraws", ModelviewBetweenDraws, nullptr},
};

const size_t kFeatureSceneCount = sizeof kFeatureScenes / sizeof kFeatureScenes[0];
