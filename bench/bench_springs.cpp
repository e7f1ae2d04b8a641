// One frame of the spring scene's physics: three ropes of 40 particles, ten steps each
// (30 steps), in the module's 16.16 fixed point, beside the same equations in float and
// double written here. Every benchmark also counts the heap allocations made during its
// timed frames, which must stay zero for the fixed-point ropes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "SpringSystem.h"

namespace {

// These two are plain variables shared by every operator new below, so the count is exact only
// while a single thread allocates.
long allocationsSeen = 0;
bool countAllocations = false;

// Counts the request before trying it, so a failed one counts too. A size of zero asks for one
// byte, because malloc(0) may return null and operator new would take that for exhausted memory.
void* CountedAllocate(std::size_t size)
{
    if (countAllocations) {
        ++allocationsSeen;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void CountedFree(void* block) { std::free(block); }

}  // namespace

// Out of line, all of them, so that no caller sees malloc and free paired with new and delete.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    void* block = CountedAllocate(size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}
// Forwards to the single-object form, which does the counting and the throwing, so an array
// allocation counts once.
[[gnu::noinline]] void* operator new[](std::size_t size) { return operator new(size); }
// The nothrow forms hand a null back to the caller where the others throw.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
// Blocks from the forms above come from malloc, so each matching delete must end in free. The
// sized forms ignore the size, which free does not need.
[[gnu::noinline]] void operator delete(void* block) noexcept { CountedFree(block); }
[[gnu::noinline]] void operator delete[](void* block) noexcept { CountedFree(block); }
[[gnu::noinline]] void operator delete(void* block, std::size_t) noexcept { CountedFree(block); }
[[gnu::noinline]] void operator delete[](void* block, std::size_t) noexcept { CountedFree(block); }

namespace {

constexpr int kRopes = 3;
constexpr int kParticles = 40;
constexpr int kPasses = 10;

// These are raw 16.16 values: mass about 0.05, stiffness 100.0, rest length 6.0, damping about
// 0.2, drag about 0.02, ground damping 2.0 and the floor at -100.5. The time step, 327 / 65536, is
// about 0.005.
constexpr Fixed kMass = 0xCCC;
constexpr Fixed kStiffness = 0x640000;
constexpr Fixed kRestLength = 0x60000;
constexpr Fixed kDamping = 0x3333;
constexpr Fixed kDrag = 0x51E;
constexpr Fixed kGroundStiffness = 0x640000;
constexpr Fixed kGroundFriction = 0x3333;
constexpr Fixed kGroundDamping = 0x20000;
constexpr Fixed kFloor = -0x648000;
constexpr Fixed kDt = 327;

constexpr Fixed kG = 0x27CF5C;  // 39.81
// Indexed by rope, like kAnchorVelocity: rope 0 is pulled towards negative y, while the other two
// are pulled towards positive y and to opposite sides in x.
const Vector3 kGravity[kRopes] = {{0, -kG, 0}, {-kG, kG, 0}, {kG, kG, 0}};
const Vector3 kAnchorVelocity[kRopes] = {
    {FixedFromInt(50), 0, 0}, {FixedFromInt(-30), 0, 0}, {FixedFromInt(-30), FixedFromInt(-30), 0}};

void ReportAllocations(benchmark::State& state, long allocations)
{
    // kAvgIterations divides the total by the iterations, and one iteration is one frame. The step
    // count below is a plain constant, 3 * 10 = 30.
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["steps_per_frame"] = kRopes * kPasses;
}

void BM_SpringFrameFixed(benchmark::State& state)
{
    SpringSystem* ropes[kRopes];
    for (int r = 0; r < kRopes; ++r) {
        ropes[r] = new SpringSystem(kParticles, kMass, kStiffness, kRestLength, kDamping, kGravity[r], kDrag,
                                    kGroundStiffness, kGroundFriction, kGroundDamping, kFloor);
        ropes[r]->SetAnchorVelocity(kAnchorVelocity[r]);
    }
    // Counting starts only once the ropes exist, so what their construction allocates stays out of
    // the figure.
    allocationsSeen = 0;
    countAllocations = true;
    for (auto _ : state) {
        for (int pass = 0; pass < kPasses; ++pass) {
            for (SpringSystem* rope : ropes) {
                rope->Step(kDt);
            }
        }
        benchmark::DoNotOptimize(ropes[0]->GetParticle(kParticles - 1)->position);
    }
    // Switched off before the report, because adding entries to state.counters allocates too.
    countAllocations = false;
    ReportAllocations(state, allocationsSeen);
    // Where the red rope's tail ended, to show that the run stayed finite and plausible.
    state.counters["red_tail_y"] = ropes[0]->GetParticle(kParticles - 1)->position.y / 65536.0;
    for (SpringSystem* rope : ropes) {
        delete rope;
    }
}
BENCHMARK(BM_SpringFrameFixed);

// The same rope in floating point: the same forces, integration, anchor, walls and floor.
template <typename T>
struct FloatRope {
    struct V {
        T x, y, z;
    };
    V position[kParticles];
    V velocity[kParticles];
    V force[kParticles];
    V gravity;
    V anchor;
    V anchorVelocity;
    T mass, stiffness, rest, damping, drag, groundStiffness, groundFriction, groundDamping, floor;

    // Every constant here needs fewer than 24 significant bits, so the conversion is exact even in
    // float. Both types therefore start from the fixed-point values themselves, such as 327 /
    // 65536 for the time step and not 0.005.
    static T FromFixed(Fixed f) { return static_cast<T>(f) / static_cast<T>(65536); }

    // Lays the rope straight along x, at rest, with the tail at 39 * 6 = 234. Forces are not set
    // here, since Step clears them first.
    void Init(const Vector3& g, const Vector3& v)
    {
        mass = FromFixed(kMass);
        stiffness = FromFixed(kStiffness);
        rest = FromFixed(kRestLength);
        damping = FromFixed(kDamping);
        drag = FromFixed(kDrag);
        groundStiffness = FromFixed(kGroundStiffness);
        groundFriction = FromFixed(kGroundFriction);
        groundDamping = FromFixed(kGroundDamping);
        floor = FromFixed(kFloor);
        gravity = {FromFixed(g.x), FromFixed(g.y), FromFixed(g.z)};
        anchor = {0, 0, 0};
        anchorVelocity = {FromFixed(v.x), FromFixed(v.y), FromFixed(v.z)};
        for (int i = 0; i < kParticles; ++i) {
            position[i] = {rest * static_cast<T>(i), 0, 0};
            velocity[i] = {0, 0, 0};
        }
    }

    void Step(T dt)
    {
        // Each spring adds to both of its particles, so the sums must start from zero in every
        // step.
        for (V& f : force) {
            f = {0, 0, 0};
        }
        // Forty particles have 39 springs between them, each joining j to j + 1.
        for (int j = 0; j + 1 < kParticles; ++j) {
            V d = {position[j].x - position[j + 1].x, position[j].y - position[j + 1].y,
                   position[j].z - position[j + 1].z};
            T l2 = d.x * d.x + d.y * d.y + d.z * d.z;
            V f = {0, 0, 0};
            // Coinciding ends would divide by zero below, and a spring exactly at its rest length
            // exerts no force, so both cases skip the square root.
            if (l2 != 0 && l2 != rest * rest) {
                T len = std::sqrt(l2);
                // Hooke's law along the spring. With d = (-8, 0, 0), length 8 and rest 6, the
                // scale is -100 * 2 / 8 = -25 and f is (200, 0, 0), which pulls particle j towards
                // its neighbour.
                T scale = -stiffness * (len - rest) / len;
                f = {d.x * scale, d.y * scale, d.z * scale};
            }
            // Damping opposes the difference between the two velocities, so a rope moving as a
            // whole is not slowed by it. It applies even when the spring force was skipped.
            f.x -= (velocity[j].x - velocity[j + 1].x) * damping;
            f.y -= (velocity[j].y - velocity[j + 1].y) * damping;
            f.z -= (velocity[j].z - velocity[j + 1].z) * damping;
            force[j].x += f.x;
            force[j].y += f.y;
            force[j].z += f.z;
            // The neighbour gets the opposite force, so the springs add no net momentum to the
            // rope.
            force[j + 1].x -= f.x;
            force[j + 1].y -= f.y;
            force[j + 1].z -= f.z;
        }
        for (int i = 0; i < kParticles; ++i) {
            V& f = force[i];
            const V& v = velocity[i];
            // Gravity is an acceleration, so it is multiplied by the mass here and the division in
            // the integration cancels it out.
            f.x += gravity.x * mass - v.x * drag;
            f.y += gravity.y * mass - v.y * drag;
            f.z += gravity.z * mass - v.z * drag;
            // Below the floor a particle is pushed up in proportion to its depth: at y = -101.5 it
            // is 1.0 deep and gets 100. Vertical damping acts only while it sinks, so the rebound
            // is not braked: v.y = -3 adds 6.
            if (position[i].y < floor) {
                f.x -= v.x * groundFriction;
                f.z -= v.z * groundFriction;
                if (v.y < 0) {
                    f.y -= v.y * groundDamping;
                }
                f.y += groundStiffness * (floor - position[i].y);
            }
        }
        for (int i = 0; i < kParticles; ++i) {
            // Velocity is updated first and position then uses the new value (semi-implicit
            // Euler). Moving with the old velocity would feed energy into the springs and make the
            // rope far less stable.
            velocity[i].x += force[i].x / mass * dt;
            velocity[i].y += force[i].y / mass * dt;
            velocity[i].z += force[i].z / mass * dt;
            position[i].x += velocity[i].x * dt;
            position[i].y += velocity[i].y * dt;
            position[i].z += velocity[i].z * dt;
        }
        anchor.x += anchorVelocity.x * dt;
        anchor.y += anchorVelocity.y * dt;
        anchor.z += anchorVelocity.z * dt;
        if (anchor.y < floor) {
            anchor.y = floor;
            anchorVelocity.y = 0;
        }
        // Particle 0 follows the anchor, so this must come after the integration, whose result for
        // it is discarded. Its velocity still matters, as the first spring's damping reads it in
        // the next step.
        position[0] = anchor;
        velocity[0] = anchorVelocity;
        // The turn happens after the limit is passed. At 50 units a second a step covers about
        // 0.2495, so an anchor starting from 0 crosses 100 on step 401, and the next step brings
        // it back inside. Particle 0 already has the old velocity and takes the reversed one a
        // step later.
        if (anchor.x < -100 || anchor.x > 100) {
            anchorVelocity.x = -anchorVelocity.x;
        }
        if (anchor.y < -50 || anchor.y > 150) {
            anchorVelocity.y = -anchorVelocity.y;
        }
        if (anchor.z < -100 || anchor.z > 100) {
            anchorVelocity.z = -anchorVelocity.z;
        }
    }
};

template <typename T>
void BM_SpringFrameFloating(benchmark::State& state)
{
    // The ropes are static and keep their state between calls, and the library may call this
    // function several times while it settles the iteration count. Init therefore has to run on
    // every call.
    static FloatRope<T> ropes[kRopes];
    for (int r = 0; r < kRopes; ++r) {
        ropes[r].Init(kGravity[r], kAnchorVelocity[r]);
    }
    const T dt = FloatRope<T>::FromFixed(kDt);
    allocationsSeen = 0;
    countAllocations = true;
    for (auto _ : state) {
        for (int pass = 0; pass < kPasses; ++pass) {
            for (FloatRope<T>& rope : ropes) {
                rope.Step(dt);
            }
        }
        benchmark::DoNotOptimize(ropes[0].position[kParticles - 1]);
    }
    countAllocations = false;
    ReportAllocations(state, allocationsSeen);
    // The iteration count is chosen separately for each benchmark, so the tails are read after
    // different numbers of frames and need not agree with each other or with the fixed-point
    // figure.
    state.counters["red_tail_y"] = static_cast<double>(ropes[0].position[kParticles - 1].y);
}
BENCHMARK_TEMPLATE(BM_SpringFrameFloating, float);
BENCHMARK_TEMPLATE(BM_SpringFrameFloating, double);

}  // namespace

BENCHMARK_MAIN();
