// The EGL adapter on real Mesa, called through its table as the module calls it.
#include <gtest/gtest.h>

#include "Display.h"
#include "EglAdapter.h"
#include "FailureInjection.h"

namespace {

// The fixture is itself the FrameSink of the adapter under test, so the tests decide whether a
// frame's pixels are wanted and see which bitmaps were presented. The tests call EGL through the
// adapter's function table and draw with plain GL calls, then compare bitmap pixels, reference
// counts and EGL errors. The usual path is display, initialize, configuration, surface, context,
// make current, draw and swap, followed by the same things undone.
class EglAdapterTest : public ::testing::Test, public FrameSink {
protected:
    // Reads the flag at each call, so a test can change its answer between two swaps.
    bool WantsPixels(Bitmap&) override { return wantPixels; }
    // Notes each presented frame, including those whose pixels were not wanted. The pointers are
    // only compared and hold no reference to the bitmap.
    void BitmapUpdated(Bitmap& bitmap) override { updated.push_back(&bitmap); }

    // Also runs after a failed ASSERT, when the test body left before its own eglTerminate.
    void TearDown() override { adapter.Shutdown(); }

    const PlatformEglTable& egl = EglAdapter::table;
    ObjectCensus census;
    FailureInjection failures;
    // Declared after the census and the failures because it is built from them; members are
    // initialized in order of declaration and destroyed in reverse.
    EglAdapter adapter{census, failures, *this};
    Bitmap* bitmap = census.Make<Bitmap>(failures, 8, 4);
    // The display takes its own reference to the bitmap, so a test starts with two: its own and
    // the display's. The counts below build on that.
    Display* display = census.Make<Display>(failures, *bitmap);
    std::vector<Bitmap*> updated;
    bool wantPixels = true;
};

TEST_F(EglAdapterTest, AWindowFrameArrivesInTheBitmapTopDown)
{
    EGLDisplay eglDisplay = egl.eglGetDisplay(display->Face());
    ASSERT_NE(eglDisplay, EGL_NO_DISPLAY);
    ASSERT_TRUE(egl.eglInitialize(eglDisplay, nullptr, nullptr));

    EGLConfig config = nullptr;
    EGLint count = 1;
    ASSERT_TRUE(egl.eglGetConfigs(eglDisplay, &config, 1, &count));
    ASSERT_EQ(count, 1);
    // The first configuration suits the window, in the bitmap's own format (Mesa's
    // llvmpipe offers RGB565).
    EGLint surfaces = 0, renderable = 0, depth = 0, red = 0, green = 0, blue = 0;
    egl.eglGetConfigAttrib(eglDisplay, config, EGL_SURFACE_TYPE, &surfaces);
    egl.eglGetConfigAttrib(eglDisplay, config, EGL_RENDERABLE_TYPE, &renderable);
    egl.eglGetConfigAttrib(eglDisplay, config, EGL_DEPTH_SIZE, &depth);
    egl.eglGetConfigAttrib(eglDisplay, config, EGL_RED_SIZE, &red);
    egl.eglGetConfigAttrib(eglDisplay, config, EGL_GREEN_SIZE, &green);
    egl.eglGetConfigAttrib(eglDisplay, config, EGL_BLUE_SIZE, &blue);
    EXPECT_NE(surfaces & EGL_PBUFFER_BIT, 0);
    EXPECT_NE(renderable & EGL_OPENGL_ES_BIT, 0);
    EXPECT_GT(depth, 0);
    EXPECT_EQ(red, 5);
    EXPECT_EQ(green, 6);
    EXPECT_EQ(blue, 5);

    PlatformBitmap* face = bitmap->Face();
    void* window = nullptr;
    // A successful query hands out a reference that the caller must give back. It is released
    // right after the surface is made, which then has to live on its own reference.
    ASSERT_EQ(face->table->QueryInterface(face, PLATFORM_INTERFACE_NATIVE_WINDOW, &window), PLATFORM_SUCCESS);
    const EGLint noAttributes[] = {EGL_NONE};
    EGLSurface surface =
        egl.eglCreateWindowSurface(eglDisplay, config, reinterpret_cast<EGLNativeWindowType>(window), noAttributes);
    static_cast<PlatformInterface*>(window)->table->Release(static_cast<PlatformInterface*>(window));
    ASSERT_NE(surface, EGL_NO_SURFACE);
    EXPECT_EQ(egl.eglGetError(), EGL_SUCCESS);
    EGLint width = 0;
    egl.eglQuerySurface(eglDisplay, surface, EGL_WIDTH, &width);
    EXPECT_EQ(width, 8);
    EGLContext context = egl.eglCreateContext(eglDisplay, config, EGL_NO_CONTEXT, nullptr);
    ASSERT_NE(context, EGL_NO_CONTEXT);
    ASSERT_TRUE(egl.eglMakeCurrent(eglDisplay, surface, surface, context));

    // Red everywhere, then green over GL's upper half: the bitmap's first rows.
    glViewport(0, 0, 8, 4);
    // GLfixed has 16 fractional bits, so 0x10000 is 1.0.
    glClearColorx(0x10000, 0, 0, 0x10000);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // GL counts rows from the bottom, so y = 2 with height 2 covers GL rows 2 and 3. Read
    // top-down, these are bitmap rows 0 and 1.
    glScissor(0, 2, 8, 2);
    glClearColorx(0, 0x10000, 0, 0x10000);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    // Differs from GL's default of 4, so the check after the swap notices if the read-back changes
    // the setting and does not restore it.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    ASSERT_TRUE(egl.eglSwapBuffers(eglDisplay, surface));

    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0], bitmap);
    // 16 green pixels (0x07E0) for the first two rows; the resize keeps them and appends 16 red
    // ones (0xF800), 32 in all.
    std::vector<uint16_t> expected(8 * 2, 0x07E0);
    expected.resize(8 * 4, 0xF800);
    EXPECT_EQ(bitmap->Pixels(), expected);
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);  // the applet's own setting survives the read-back

    // The applet's shutdown: release through "no display", then destroy and terminate.
    EXPECT_TRUE(egl.eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    EXPECT_EQ(egl.eglGetCurrentContext(), EGL_NO_CONTEXT);
    EXPECT_TRUE(egl.eglDestroyContext(eglDisplay, context));
    // Destroying the context leaves the surface tied to its bitmap; only destroying the surface
    // drops the count from 3 to 2.
    EXPECT_EQ(adapter.TiedSurfaces(), 1u);
    EXPECT_EQ(bitmap->References(), 3u);  // the test's, the display's, the surface's
    EXPECT_TRUE(egl.eglDestroySurface(eglDisplay, surface));
    EXPECT_EQ(adapter.TiedSurfaces(), 0u);
    EXPECT_EQ(bitmap->References(), 2u);
    EXPECT_TRUE(egl.eglTerminate(eglDisplay));
}

TEST_F(EglAdapterTest, OnlyFramesSomeoneLooksAtAreReadBackAndNeitherLeavesAGlError)
{
    // Five pixels a row: the RGB565 rows GL packs are padded to the pack alignment of 4.
    Bitmap* odd = census.Make<Bitmap>(failures, 5, 3);
    Display* oddDisplay = census.Make<Display>(failures, *odd);
    EGLDisplay eglDisplay = egl.eglGetDisplay(oddDisplay->Face());
    ASSERT_TRUE(egl.eglInitialize(eglDisplay, nullptr, nullptr));
    EGLConfig config = nullptr;
    EGLint count = 1;
    ASSERT_TRUE(egl.eglGetConfigs(eglDisplay, &config, 1, &count));
    void* window = nullptr;
    ASSERT_EQ(odd->Face()->table->QueryInterface(odd->Face(), PLATFORM_INTERFACE_NATIVE_WINDOW, &window),
              PLATFORM_SUCCESS);
    EGLSurface surface =
        egl.eglCreateWindowSurface(eglDisplay, config, reinterpret_cast<EGLNativeWindowType>(window), nullptr);
    static_cast<PlatformInterface*>(window)->table->Release(static_cast<PlatformInterface*>(window));
    ASSERT_NE(surface, EGL_NO_SURFACE);
    EGLContext context = egl.eglCreateContext(eglDisplay, config, EGL_NO_CONTEXT, nullptr);
    ASSERT_TRUE(egl.eglMakeCurrent(eglDisplay, surface, surface, context));
    glViewport(0, 0, 5, 3);
    // glClear obeys the scissor, so the same helper paints the whole surface or just the strip set
    // before the call.
    auto paint = [](GLfixed red, GLfixed green, GLfixed blue) {
        glClearColorx(red, green, blue, 0x10000);
        glClear(GL_COLOR_BUFFER_BIT);
    };

    // Nobody looks: presented, but the bitmap keeps what it had.
    wantPixels = false;
    paint(0x10000, 0, 0);
    ASSERT_TRUE(egl.eglSwapBuffers(eglDisplay, surface));
    // The sink is still told of the frame; only the read-back is left out. All 15 pixels stay at
    // the zero they were created with.
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(odd->Pixels(), std::vector<uint16_t>(15, 0));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Someone looks: green below a blue top row, rows top-down, padding skipped.
    wantPixels = true;
    paint(0, 0x10000, 0);
    glEnable(GL_SCISSOR_TEST);
    // One row at y = 2 is the top of three in GL and so row 0 of the bitmap.
    glScissor(0, 2, 5, 1);
    paint(0, 0, 0x10000);
    glDisable(GL_SCISSOR_TEST);
    ASSERT_TRUE(egl.eglSwapBuffers(eglDisplay, surface));
    ASSERT_EQ(updated.size(), 2u);
    // 5 blue pixels (0x001F), then 10 green ones up to 15, with no gap between rows.
    std::vector<uint16_t> expected(5, 0x001F);
    expected.resize(15, 0x07E0);
    EXPECT_EQ(odd->Pixels(), expected);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Not current: not presented, whoever looks.
    ASSERT_TRUE(egl.eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, context));
    for (bool look : {false, true}) {
        wantPixels = look;
        egl.eglSwapBuffers(eglDisplay, surface);
        // The count stays at the 2 from the swaps above, whatever the sink would answer.
        EXPECT_EQ(updated.size(), 2u) << "looking: " << look;
    }
    EXPECT_TRUE(egl.eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    EXPECT_TRUE(egl.eglDestroyContext(eglDisplay, context));
    EXPECT_TRUE(egl.eglDestroySurface(eglDisplay, surface));
    EXPECT_TRUE(egl.eglTerminate(eglDisplay));
    oddDisplay->Release();
}

TEST_F(EglAdapterTest, TerminatingFreesTheBitmapsOfSurfacesLeftBehind)
{
    EGLDisplay eglDisplay = egl.eglGetDisplay(display->Face());
    ASSERT_TRUE(egl.eglInitialize(eglDisplay, nullptr, nullptr));
    EGLConfig config = nullptr;
    EGLint count = 0;
    ASSERT_TRUE(egl.eglGetConfigs(eglDisplay, &config, 1, &count));
    // The bitmap itself serves as the pixmap here, with no native window in between. The surface
    // adds the third reference, and no context is ever made.
    EGLSurface surface = egl.eglCreatePixmapSurface(eglDisplay, config, reinterpret_cast<EGLNativePixmapType>(bitmap->Face()), nullptr);
    ASSERT_NE(surface, EGL_NO_SURFACE);
    EXPECT_EQ(bitmap->References(), 3u);
    // The surface is never destroyed by the test, so terminating has to drop its reference, from 3
    // back to 2.
    EXPECT_TRUE(egl.eglTerminate(eglDisplay));
    EXPECT_EQ(adapter.TiedSurfaces(), 0u);
    EXPECT_EQ(bitmap->References(), 2u);
}

TEST_F(EglAdapterTest, HandlesThatAreNotTheHandsetsObjectsAreRefused)
{
    // The address of a plain int, which has no function table behind it. The adapter must refuse
    // it without using it as an object.
    int stranger = 0;
    EXPECT_EQ(egl.eglGetDisplay(&stranger), EGL_NO_DISPLAY);
    EGLDisplay eglDisplay = egl.eglGetDisplay(display->Face());
    ASSERT_TRUE(egl.eglInitialize(eglDisplay, nullptr, nullptr));
    EGLConfig config = nullptr;
    EGLint count = 0;
    ASSERT_TRUE(egl.eglGetConfigs(eglDisplay, &config, 1, &count));
    // The bitmap is not a window, and a stranger is neither.
    EXPECT_EQ(egl.eglCreateWindowSurface(eglDisplay, config, reinterpret_cast<EGLNativeWindowType>(bitmap->Face()), nullptr),
              EGL_NO_SURFACE);
    EXPECT_EQ(egl.eglGetError(), EGL_BAD_NATIVE_WINDOW);
    // Reading the error also resets it, so the second call reports success. Each later check
    // therefore sees only the error of the call before it.
    EXPECT_EQ(egl.eglGetError(), EGL_SUCCESS);
    EXPECT_EQ(egl.eglCreatePixmapSurface(eglDisplay, config, reinterpret_cast<EGLNativePixmapType>(&stranger), nullptr),
              EGL_NO_SURFACE);
    EXPECT_EQ(egl.eglGetError(), EGL_BAD_NATIVE_PIXMAP);
    // Both arguments are bad here, and the pixmap's error is the one reported. With a real bitmap,
    // the copy further down gets as far as the surface error.
    EXPECT_FALSE(egl.eglCopyBuffers(eglDisplay, EGL_NO_SURFACE, reinterpret_cast<EGLNativePixmapType>(&stranger)));
    EXPECT_EQ(egl.eglGetError(), EGL_BAD_NATIVE_PIXMAP);
    // A copy needs the surface to be current.
    EXPECT_FALSE(egl.eglCopyBuffers(eglDisplay, EGL_NO_SURFACE, reinterpret_cast<EGLNativePixmapType>(bitmap->Face())));
    EXPECT_EQ(egl.eglGetError(), EGL_BAD_SURFACE);
    EXPECT_TRUE(updated.empty());
    EXPECT_TRUE(egl.eglTerminate(eglDisplay));
}

TEST_F(EglAdapterTest, ReleasingWithNothingCurrentSucceeds)
{
    // No display was fetched or initialized before this call, so the release must not depend on
    // either.
    EXPECT_TRUE(egl.eglMakeCurrent(EGL_NO_DISPLAY, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT));
    EXPECT_EQ(egl.eglGetError(), EGL_SUCCESS);
}

TEST_F(EglAdapterTest, RefusedConfigurationsLeaveTheListEmpty)
{
    // Set before the configurations are asked for; fetching and initializing the display still
    // succeed.
    failures.Refuse(Refusal::EglConfigs);
    EGLDisplay eglDisplay = egl.eglGetDisplay(display->Face());
    ASSERT_TRUE(egl.eglInitialize(eglDisplay, nullptr, nullptr));
    EGLConfig config = nullptr;
    // Starts at 1 so that the 0 checked below must have been written by the call.
    EGLint count = 1;
    // An empty list is a success in EGL terms. The applet has to look at the count, because the
    // return value does not tell the two cases apart.
    EXPECT_TRUE(egl.eglGetConfigs(eglDisplay, &config, 1, &count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(failures.FirstFailure(), "the handset offered no EGL configuration");
    EXPECT_TRUE(egl.eglTerminate(eglDisplay));
}

}  // namespace
