// Another program (or module) may open the applet module and call its fixed-point
// exports without ever loading it as the platform does: no AEEMod_Load, so no helper
// table. Each export must still work.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>

// For the exports' types only: the functions come from the opened module.
#include "FixedMath.h"

namespace {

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
    Function* Export(const char* name)
    {
        void* symbol = dlsym(module, name);
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<Function*>(symbol);
    }

    void* module = nullptr;
};

TEST_F(ExportsBeforeLoadTest, UnitFxCopiesWithoutTheHelperTable)
{
    auto unit = Export<decltype(xxgluUnitFx)>("xxgluUnitFx");
    ASSERT_NE(unit, nullptr);
    const Vector3 in{0x30000, 0x40000, 0};
    Vector3 out{1, 2, 3};
    EXPECT_EQ(unit(&in, &out), 0x50000);
    EXPECT_EQ(out, (Vector3(0x9999, 0xCCCC, 0)));
    // Too short to scale: the result is an exact copy.
    const Vector3 tiny{1, -1, 0};
    EXPECT_EQ(unit(&tiny, &out), 0);
    EXPECT_EQ(out, tiny);
    // In place.
    Vector3 v{-0x30000, 0, -0x40000};
    EXPECT_EQ(unit(&v, &v), 0x50000);
    EXPECT_EQ(v, (Vector3(-0x9999, 0, -0xCCCC)));
}

TEST_F(ExportsBeforeLoadTest, TheOtherFixedPointExportsNeedNoPlatformEither)
{
    auto sqrtFx = Export<decltype(xxgluSqrtFx)>("xxgluSqrtFx");
    auto cross = Export<decltype(xxgluCrossFx)>("xxgluCrossFx");
    auto lookAt = Export<decltype(xxgluLookAtMatrixFx)>("xxgluLookAtMatrixFx");
    ASSERT_TRUE(sqrtFx != nullptr && cross != nullptr && lookAt != nullptr);
    EXPECT_EQ(sqrtFx(25 << 16), 5 << 16);
    const Vector3 x{0x10000, 0, 0};
    const Vector3 y{0, 0x10000, 0};
    Vector3 z{};
    cross(&z, &x, &y);
    EXPECT_EQ(z, (Vector3(0, 0, 0x10000)));
    int32_t m[16] = {};
    lookAt(m, 0, 0, 0x50000, 0, 0, 0, 0, 0x10000, 0);
    const int32_t expected[16] = {0xFFFF, 0, 0, 0, 0, 0xFFFE, 0, 0, 0, 0, 0xFFFF, 0, 0, 0,
                                  static_cast<int32_t>(0xFFFB0005u), 0x10000};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(m[i], expected[i]) << "m[" << i << "]";
    }
}

}  // namespace
