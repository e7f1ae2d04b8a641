// Another program (or module) may open the applet module and call its fixed-point
// exports without ever loading it as the platform does: no AEEMod_Load, so no helper
// table. Each export must still work.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The exports' view of a vector: three 16.16 words.
struct Vec {
    int32_t x;
    int32_t y;
    int32_t z;
    bool operator==(const Vec& other) const { return x == other.x && y == other.y && z == other.z; }
};

class ExportsBeforeLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        module = dlopen(DEMO3D_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
    }
    void TearDown() override
    {
        if (module != nullptr) {
            dlclose(module);
        }
    }
    template <typename Function>
    Function Export(const char* name)
    {
        void* symbol = dlsym(module, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<Function>(symbol);
    }

    void* module = nullptr;
};

TEST_F(ExportsBeforeLoadTest, UnitFxCopiesWithoutTheHelperTable)
{
    auto unit = Export<int32_t (*)(const Vec*, Vec*)>("xxgluUnitFx");
    ASSERT_NE(unit, nullptr);
    const Vec in{0x30000, 0x40000, 0};
    Vec out{1, 2, 3};
    EXPECT_EQ(unit(&in, &out), 0x50000);
    EXPECT_EQ(out, (Vec{0x9999, 0xCCCC, 0}));
    // Too short to scale: the result is an exact copy.
    const Vec tiny{1, -1, 0};
    EXPECT_EQ(unit(&tiny, &out), 0);
    EXPECT_EQ(out, tiny);
    // In place.
    Vec v{-0x30000, 0, -0x40000};
    EXPECT_EQ(unit(&v, &v), 0x50000);
    EXPECT_EQ(v, (Vec{-0x9999, 0, -0xCCCC}));
}

TEST_F(ExportsBeforeLoadTest, TheOtherFixedPointExportsNeedNoPlatformEither)
{
    auto sqrtFx = Export<int32_t (*)(int32_t)>("xxgluSqrtFx");
    auto cross = Export<void (*)(Vec*, const Vec*, const Vec*)>("xxgluCrossFx");
    auto lookAt = Export<void (*)(int32_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                  int32_t)>("xxgluLookAtMatrixFx");
    ASSERT_TRUE(sqrtFx != nullptr && cross != nullptr && lookAt != nullptr);
    EXPECT_EQ(sqrtFx(25 << 16), 5 << 16);
    const Vec x{0x10000, 0, 0};
    const Vec y{0, 0x10000, 0};
    Vec z{};
    cross(&z, &x, &y);
    EXPECT_EQ(z, (Vec{0, 0, 0x10000}));
    int32_t m[16] = {};
    lookAt(m, 0, 0, 0x50000, 0, 0, 0, 0, 0x10000, 0);
    const int32_t expected[16] = {0xFFFF, 0, 0, 0, 0, 0xFFFE, 0, 0, 0, 0, 0xFFFF, 0, 0, 0,
                                  static_cast<int32_t>(0xFFFB0005u), 0x10000};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m[i], expected[i]) << "m[" << i << "]";
    }
}

}  // namespace
