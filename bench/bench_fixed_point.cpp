// The fixed-point functions side by side with libfixmath's counterparts, on the same
// inputs in the same binary. libfixmath rounds its products and quotients to nearest
// and checks for overflow; ours floor or truncate and wrap, so the figures compare the
// cost of two slightly different contracts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "FakePlatform.h"
#include "Fixed.h"
#include "FixedMath.h"
#include "Vector3.h"

#ifdef DEMO3D_HAVE_LIBFIXMATH
#include <libfixmath/fix16.h>
#endif

namespace {

constexpr size_t kInputs = 4096;  // a power of two, so the index wraps with a mask

// Values of moderate size (|v| < 128.0), where neither library overflows.
struct Inputs {
    // Two factors of at most 128.0 give a product of at most 16384.0, inside the 16.16 range that
    // ends just below 32768.0. `b` holds no zero, so it can serve as the divisor, and `positive`
    // spans 0 to INT32_MAX for the square roots.
    std::vector<Fixed> a, b, positive;
    std::vector<Vector3> vectors;
    Inputs()
    {
        // The fixed seed gives one build the same inputs on every run, so figures from separate
        // runs can be compared. All the lists draw from this one generator, and adding or moving a
        // draw changes every value after it.
        std::mt19937 generator(42);
        std::uniform_int_distribution<Fixed> moderate(-0x800000, 0x800000);
        std::uniform_int_distribution<Fixed> any(0, INT32_MAX);
        for (size_t i = 0; i < kInputs; ++i) {
            a.push_back(moderate(generator));
            Fixed divisor = moderate(generator);
            // A zero divisor becomes raw 1, the smallest positive Fixed (1/65536).
            b.push_back(divisor == 0 ? 1 : divisor);
            positive.push_back(any(generator));
            // Halving keeps each component within 64.0, so the squared length is at most 3 * 64 *
            // 64 = 12288.0 and fits in 16.16. Components of 128.0 could reach 49152.0, which does
            // not.
            vectors.emplace_back(moderate(generator) / 2, moderate(generator) / 2, moderate(generator) / 2);
        }
    }
};

const Inputs& Data()
{
    // Built on the first call and shared from then on. The benchmarks call Data() before their
    // loops, so filling the vectors is never timed.
    static const Inputs inputs;
    return inputs;
}

template <typename Op>
void Binary(benchmark::State& state, Op op)
{
    const Inputs& in = Data();
    size_t i = 0;
    for (auto _ : state) {
        // Without DoNotOptimize the compiler could drop an operation whose result nobody reads.
        benchmark::DoNotOptimize(op(in.a[i], in.b[i]));
        // After index 4095 the mask gives 4096 & 4095 = 0, a wrap with no branch or division in
        // the timed loop.
        i = (i + 1) & (kInputs - 1);
    }
    // Each iteration performs one operation, so the reported items per second are operations per
    // second.
    state.SetItemsProcessed(state.iterations());
}

void BM_FixedMul(benchmark::State& state) { Binary(state, [](Fixed a, Fixed b) { return FixedMul(a, b); }); }
void BM_FixedDiv(benchmark::State& state) { Binary(state, [](Fixed a, Fixed b) { return FixedDiv(a, b); }); }

void BM_xxgluSqrtFx(benchmark::State& state)
{
    const Inputs& in = Data();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(xxgluSqrtFx(in.positive[i]));
        i = (i + 1) & (kInputs - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_xxgluUnitFx(benchmark::State& state)
{
    FakePlatform platform;  // the copy goes through the platform's memory helper
    const Inputs& in = Data();
    size_t i = 0;
    Vector3 out;
    for (auto _ : state) {
        // Both results are kept, the returned value and the vector written through the pointer, so
        // that neither part of the work can be removed.
        benchmark::DoNotOptimize(xxgluUnitFx(&in.vectors[i], &out));
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kInputs - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_NormalizeInPlace(benchmark::State& state)
{
    const Inputs& in = Data();
    size_t i = 0;
    for (auto _ : state) {
        // The function overwrites its argument, so each iteration works on a copy and the shared
        // inputs stay as they were. The copy is inside the timed loop.
        Vector3 v = in.vectors[i];
        benchmark::DoNotOptimize(NormalizeInPlace(v));
        benchmark::DoNotOptimize(v);
        i = (i + 1) & (kInputs - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_xxgluLookAtMatrixFx(benchmark::State& state)
{
    const Inputs& in = Data();
    size_t i = 0;
    Fixed m[16];
    for (auto _ : state) {
        const Vector3& eye = in.vectors[i];
        // The centre is the next input's vector, and the mask pairs the last eye (4095) with
        // vector 0.
        const Vector3& centre = in.vectors[(i + 1) & (kInputs - 1)];
        // The up vector is (0, 1.0, 0), as 0x10000 is 1.0 in 16.16.
        xxgluLookAtMatrixFx(m, eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0, 0x10000, 0);
        benchmark::DoNotOptimize(m);
        i = (i + 1) & (kInputs - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_FixedMul);
BENCHMARK(BM_FixedDiv);
BENCHMARK(BM_xxgluSqrtFx);
BENCHMARK(BM_NormalizeInPlace);
BENCHMARK(BM_xxgluUnitFx);
BENCHMARK(BM_xxgluLookAtMatrixFx);

#ifdef DEMO3D_HAVE_LIBFIXMATH

void BM_fix16_mul(benchmark::State& state) { Binary(state, fix16_mul); }
void BM_fix16_div(benchmark::State& state) { Binary(state, fix16_div); }

void BM_fix16_sqrt(benchmark::State& state)
{
    const Inputs& in = Data();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fix16_sqrt(in.positive[i]));
        i = (i + 1) & (kInputs - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

// The usual way to normalise with libfixmath: length from the summed squares, then
// three divisions.
fix16_t Fix16Normalize(fix16_t v[3])
{
    // For (3, 0, 4) the squares sum to 25, the length is 5 and the vector becomes about (0.6, 0,
    // 0.8).
    fix16_t squared = fix16_add(fix16_add(fix16_mul(v[0], v[0]), fix16_mul(v[1], v[1])), fix16_mul(v[2], v[2]));
    fix16_t length = fix16_sqrt(squared);
    // This guards the divisions below and leaves `v` unchanged. It also catches tiny vectors: with
    // products rounded to nearest, a component of raw 181 or less squares to zero.
    if (length == 0) {
        return 0;
    }
    for (int k = 0; k < 3; ++k) {
        v[k] = fix16_div(v[k], length);
    }
    return length;
}

// `out` must not be the same array as `a` or `b`, because out[0] is written before a[0] and b[0]
// are read for the other two components.
void Fix16Cross(fix16_t out[3], const fix16_t a[3], const fix16_t b[3])
{
    out[0] = fix16_sub(fix16_mul(a[1], b[2]), fix16_mul(a[2], b[1]));
    out[1] = fix16_sub(fix16_mul(a[2], b[0]), fix16_mul(a[0], b[2]));
    out[2] = fix16_sub(fix16_mul(a[0], b[1]), fix16_mul(a[1], b[0]));
}

fix16_t Fix16Dot(const fix16_t a[3], const fix16_t b[3])
{
    return fix16_add(fix16_add(fix16_mul(a[0], b[0]), fix16_mul(a[1], b[1])), fix16_mul(a[2], b[2]));
}

// Builds an orthonormal frame from the line of sight and then the view matrix. With the eye at (0,
// 0, 5), the centre at the origin and up (0, 1, 0), f is (0, 0, -1), s is (1, 0, 0), u is (0, 1,
// 0) and the only translation is m[14] = -5.
void Fix16LookAt(fix16_t m[16], const fix16_t eye[3], const fix16_t centre[3], const fix16_t up[3])
{
    fix16_t f[3] = {fix16_sub(centre[0], eye[0]), fix16_sub(centre[1], eye[1]), fix16_sub(centre[2], eye[2])};
    Fix16Normalize(f);
    fix16_t s[3], u[3];
    Fix16Cross(s, f, up);
    // `f` and `up` need not be perpendicular, so their cross product can be shorter than one. If
    // they are parallel it is zero, and Fix16Normalize leaves it so.
    Fix16Normalize(s);
    Fix16Cross(u, s, f);
    Fix16Normalize(u);
    // Column-major, as OpenGL reads it: each group of four is a column, so s, u and -f form the
    // rows. The last column moves the eye to the origin.
    const fix16_t values[16] = {s[0], u[0], -f[0], 0, s[1], u[1], -f[1], 0, s[2], u[2], -f[2], 0,
                                -Fix16Dot(s, eye), -Fix16Dot(u, eye), Fix16Dot(f, eye), fix16_one};
    for (int k = 0; k < 16; ++k) {
        m[k] = values[k];
    }
}

void BM_fix16_normalize(benchmark::State& state)
{
    const Inputs& in = Data();
    size_t i = 0;
    for (auto _ : state) {
        // Both types hold raw 16.16 values, so the components carry over unconverted and this loop
        // sees the same vectors as BM_NormalizeInPlace.
        fix16_t v[3] = {in.vectors[i].x, in.vectors[i].y, in.vectors[i].z};
        benchmark::DoNotOptimize(Fix16Normalize(v));
        benchmark::DoNotOptimize(v);
        i = (i + 1) & (kInputs - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_fix16_lookat(benchmark::State& state)
{
    const Inputs& in = Data();
    size_t i = 0;
    fix16_t m[16];
    const fix16_t up[3] = {0, fix16_one, 0};
    for (auto _ : state) {
        const Vector3& e = in.vectors[i];
        const Vector3& c = in.vectors[(i + 1) & (kInputs - 1)];
        // Eye and centre are paired exactly as in BM_xxgluLookAtMatrixFx, so both time the same
        // views.
        const fix16_t eye[3] = {e.x, e.y, e.z}, centre[3] = {c.x, c.y, c.z};
        Fix16LookAt(m, eye, centre, up);
        benchmark::DoNotOptimize(m);
        i = (i + 1) & (kInputs - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_fix16_mul);
BENCHMARK(BM_fix16_div);
BENCHMARK(BM_fix16_sqrt);
BENCHMARK(BM_fix16_normalize);
BENCHMARK(BM_fix16_lookat);

#endif

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the note about a build without libfixmath can be
// printed first.
int main(int argc, char** argv)
{
#ifndef DEMO3D_HAVE_LIBFIXMATH
    std::fprintf(stderr, "built without libfixmath: only this module's functions are measured\n");
#endif
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argv, so anything left is a mistyped
    // or foreign argument and ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
