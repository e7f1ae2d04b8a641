// Every exported GL and EGL entry point, and every second name, called through a table
// of recording functions: each call must reach its own slot with every argument as it
// was passed (register and stack arguments alike; GLboolean values that are neither 0
// nor 1, so that a narrowing or re-extension shows) and hand back the slot's return
// value. Runs on every target, so it checks the assembly forms as well as the C++ one.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "GraphicsApi.h"
#include "GraphicsBinding.h"
#include "PlatformContract.h"

extern "C" {
// Each second name is declared with the exact type of its first name, so its address can be passed
// to the same Check. The surrounding extern "C" gives it an unmangled symbol to link against.
#define DEMO3D_DECLARE_SECOND_NAME(first, second) extern decltype(first) second;
DEMO3D_EGL_SECOND_NAMES(DEMO3D_DECLARE_SECOND_NAME)
#undef DEMO3D_DECLARE_SECOND_NAME
}

namespace {

struct RecordedCall {
    size_t slot = 0;
    std::vector<uint64_t> arguments;
    bool made = false;
};

// Written by Record and read by Call. It is a global because an entry point's signature has no
// room for a context pointer.
RecordedCall lastCall;

template <typename T>
uint64_t Word(T value)
{
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<uintptr_t>(value);
    } else {
        // Going through the unsigned type of the same width zero-extends negatives: a 32-bit -1
        // becomes 0xFFFFFFFF, not sixty-four set bits.
        return static_cast<uint64_t>(static_cast<std::make_unsigned_t<T>>(value));
    }
}

// A value for argument `position` of the function in `slot`: every bit width filled (high
// bits set, so that truncation or sign extension shows), different for every argument.
template <typename T>
T Argument(size_t slot, size_t position)
{
    // Slot 3, position 1 gives 0x300 | 0x10 | 5 = 0x315. The position field has five bits, so
    // values stay distinct up to 31 arguments.
    const uint64_t distinct = (slot << 8) | ((position + 1) << 3) | 5;
    if constexpr (std::is_pointer_v<T>) {
        // Fits in 32 bits, so pointers of either size hold it whole. It points at nothing and must
        // not be dereferenced.
        return reinterpret_cast<T>(static_cast<uintptr_t>(0x9E000000u | distinct));
    } else if constexpr (sizeof(T) == 1) {
        // Neither 0 nor 1 for a GLboolean.
        return static_cast<T>(0x82 + 11 * position);
    } else {
        // A 32-bit type keeps only the low half, 0x80000315 for slot 3, position 1, which is
        // negative when signed; a 64-bit type keeps the upper pattern too.
        return static_cast<T>(0xA5C3000000000000ull | 0x80000000u | distinct);
    }
}

template <typename T>
T ReturnValue(size_t slot)
{
    if constexpr (std::is_pointer_v<T>) {
        // The prefix differs from that of pointer arguments, so an entry point handing back one of
        // its arguments is noticed.
        return reinterpret_cast<T>(static_cast<uintptr_t>(0xB1000000u | (slot << 4)));
    } else if constexpr (sizeof(T) == 1) {
        // Stays clear of 0 and 1 for slots below 112; slot 3 gives 0x93.
        return static_cast<T>(0x90 + slot);
    } else {
        return static_cast<T>(0x8D000000u | slot);
    }
}

// Left undefined, so anything but a plain function type fails to compile.
template <typename F>
struct Forwarding;

template <typename R, typename... A>
struct Forwarding<R(A...)> {
    // The slot is a template parameter, so every slot gets its own function that knows its number
    // without being told at run time.
    template <size_t Slot>
    static R Record(A... arguments)
    {
        lastCall.slot = Slot;
        lastCall.arguments = {Word(arguments)...};
        lastCall.made = true;
        // ReturnValue cannot be instantiated for void, so that branch has to be discarded at
        // compile time.
        if constexpr (!std::is_void_v<R>) {
            return ReturnValue<R>(Slot);
        }
    }

    // Calls entry with distinct arguments; an empty string when the call arrived intact.
    template <size_t Slot>
    static std::string Check(R (*entry)(A...))
    {
        return Call<Slot>(entry, std::index_sequence_for<A...>());
    }

private:
    template <size_t Slot, size_t... I>
    static std::string Call(R (*entry)(A...), std::index_sequence<I...>)
    {
        // Clears made, so a call that reaches no recorder cannot pass on the record of the
        // previous case.
        lastCall = RecordedCall();
        const std::vector<uint64_t> expected = {Word(Argument<A>(Slot, I))...};
        std::ostringstream problems;
        if constexpr (std::is_void_v<R>) {
            entry(Argument<A>(Slot, I)...);
        } else {
            const R result = entry(Argument<A>(Slot, I)...);
            if (Word(result) != Word(ReturnValue<R>(Slot))) {
                problems << "returned " << std::hex << Word(result) << " instead of " << Word(ReturnValue<R>(Slot)) << "; ";
            }
        }
        // Without a record, the slot and argument comparisons below would mean nothing.
        if (!lastCall.made) {
            return "no slot was called";
        }
        if (lastCall.slot != Slot) {
            problems << "reached slot " << lastCall.slot << " instead of " << Slot << "; ";
        }
        // A wrong slot may take a different number of arguments, so the loop stops at the shorter
        // list.
        for (size_t i = 0; i < expected.size() && i < lastCall.arguments.size(); ++i) {
            if (lastCall.arguments[i] != expected[i]) {
                problems << "argument " << i + 1 << " arrived as " << std::hex << lastCall.arguments[i] << " instead of "
                         << expected[i] << std::dec << "; ";
            }
        }
        return problems.str();
    }
};


// Turns a byte offset into an index: with 8-byte pointers, offset 24 is slot 3. It is a constant
// expression, as a template argument must be.
#define DEMO3D_SLOT(Table, name) (offsetof(Table, name) / sizeof(void*))

PlatformGlTable RecordingGlTable()
{
    // Value-initialised, so a field the list does not name stays null.
    PlatformGlTable table{};
#define DEMO3D_RECORD(ret, name, params, args) \
    table.name = &Forwarding<std::remove_pointer_t<decltype(table.name)>>::Record<DEMO3D_SLOT(PlatformGlTable, name)>;
    DEMO3D_GL_FUNCTIONS(DEMO3D_RECORD)
#undef DEMO3D_RECORD
    return table;
}

PlatformEglTable RecordingEglTable()
{
    PlatformEglTable table{};
#define DEMO3D_RECORD(ret, name, params, args) \
    table.name = &Forwarding<std::remove_pointer_t<decltype(table.name)>>::Record<DEMO3D_SLOT(PlatformEglTable, name)>;
    DEMO3D_EGL_FUNCTIONS(DEMO3D_RECORD)
#undef DEMO3D_RECORD
    return table;
}

struct EntryPointCase {
    std::string name;
    // A plain function pointer gives all cases one type; the signature stays inside the
    // captureless lambda.
    std::string (*check)();
};

void PrintTo(const EntryPointCase& c, std::ostream* os) { *os << c.name; }

// Check's parameter type comes from the table field, so an entry point declared with another
// signature does not compile.
#define DEMO3D_GL_CASE(ret, name, params, args) \
    {#name, [] { return Forwarding<std::remove_pointer_t<decltype(PlatformGlTable::name)>>::Check<DEMO3D_SLOT(PlatformGlTable, name)>(&::name); }},
#define DEMO3D_EGL_CASE(ret, name, params, args) \
    {#name, [] { return Forwarding<std::remove_pointer_t<decltype(PlatformEglTable::name)>>::Check<DEMO3D_SLOT(PlatformEglTable, name)>(&::name); }},
// Expects the first name's slot. The suffix keeps the test name different from the first name's
// own case.
#define DEMO3D_SECOND_NAME_CASE(first, second) \
    {#first "_second_name", [] { return Forwarding<std::remove_pointer_t<decltype(PlatformEglTable::first)>>::Check<DEMO3D_SLOT(PlatformEglTable, first)>(&::second); }},

const std::vector<EntryPointCase>& Cases()
{
    static const std::vector<EntryPointCase> cases = {
        DEMO3D_GL_FUNCTIONS(DEMO3D_GL_CASE) DEMO3D_EGL_FUNCTIONS(DEMO3D_EGL_CASE)
            DEMO3D_EGL_SECOND_NAMES(DEMO3D_SECOND_NAME_CASE)};
    return cases;
}

class EntryPointForwardingTest : public ::testing::TestWithParam<EntryPointCase> {
protected:
    void SetUp() override
    {
        SetGlInterface(&gl);
        SetEglInterface(&egl);
    }
    void TearDown() override
    {
        // The tables die with the fixture, so the pointers installed by SetUp are withdrawn first.
        SetGlInterface(nullptr);
        SetEglInterface(nullptr);
    }

    PlatformGlTable glTable = RecordingGlTable();
    PlatformEglTable eglTable = RecordingEglTable();
    PlatformGl gl{&glTable};
    PlatformEgl egl{&eglTable};
};

TEST_P(EntryPointForwardingTest, ReachesItsSlotWithEveryArgumentAndReturnsItsResult)
{
    // Comparing with an empty string makes a failure print the list of problems.
    EXPECT_EQ(GetParam().check(), "");
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, EntryPointForwardingTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<EntryPointCase>& info) { return info.param.name; });

TEST(EntryPointListTest, HasEveryGlAndEglFunctionAndTheFourSecondNames)
{
    EXPECT_EQ(Cases().size(), static_cast<size_t>(DEMO3D_GL_FUNCTION_COUNT + DEMO3D_EGL_FUNCTION_COUNT + 4));
    // The fixed total also catches a function dropped from both a list and its count, which the
    // sum above would accept.
    EXPECT_EQ(DEMO3D_GL_FUNCTION_COUNT + DEMO3D_EGL_FUNCTION_COUNT, 102);
}

}  // namespace
