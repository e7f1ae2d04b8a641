// The long exactness run, by hand: the module's spring arithmetic against the frozen
// unchanged code over the whole square-root domain, every dividend for the scene's mass,
// the root length's reciprocal for every 32-bit divisor, tens of millions of random
// division pairs and millions of rope steps. Run it on the
// targets whose arithmetic differs from x86-64's, e.g. under qemu-arm:
//   qemu-arm -cpu arm926 -L /usr/arm-linux-gnueabi build-armv5te/tests/exactness/spring_exactness
// Options: --pairs N, --scene-steps N (per rope), --random-ropes N, --random-steps N,
// --threads N, --quick (a short run of everything). Exits 1 on any difference.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ExactnessChecks.h"

namespace {

using exactness::Outcome;

// Splits [0, 2^32) into `threads` ranges and runs check on each in its own thread.
template <typename Check>
Outcome OverAllWords(unsigned threads, Check check)
{
    // Each worker writes only its own slot, so the workers share no data that needs a lock.
    std::vector<Outcome> outcomes(threads);
    std::vector<std::thread> workers;
    // The division may leave a remainder, which the last range takes. With 3 threads the span is
    // 1431655765, so the ranges begin at 0, 1431655765 and 2863311530, and the last one ends at
    // 0xFFFFFFFF. Ends are inclusive because 2^32 itself doesn't fit in 32 bits.
    const uint64_t span = (static_cast<uint64_t>(1) << 32) / threads;
    for (unsigned t = 0; t < threads; ++t) {
        const uint32_t first = static_cast<uint32_t>(span * t);
        const uint32_t last = t + 1 == threads ? 0xFFFFFFFFu : static_cast<uint32_t>(span * (t + 1) - 1);
        // The loop's values are captured by copy because they change or go out of scope while the
        // thread runs. The references stay valid because all workers are joined before the
        // function returns.
        workers.emplace_back([&outcomes, t, first, last, &check] { outcomes[t] = check(first, last); });
    }
    Outcome total;
    // A slot may be read only after its worker is joined. Adding in thread order keeps the total
    // independent of which worker finishes first.
    for (unsigned t = 0; t < threads; ++t) {
        workers[t].join();
        total.Add(outcomes[t]);
    }
    return total;
}

// Divides a number of items, not a range of values: each worker gets its index and how many items
// to do, and the index lets the check vary its work per worker.
template <typename Check>
Outcome Split(unsigned threads, uint64_t count, Check check)
{
    std::vector<Outcome> outcomes(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        // The first count % threads workers take one item more, so the shares add up to count
        // exactly: 10 items over 4 threads give 3, 3, 2 and 2. With fewer items than threads, some
        // workers are called with a share of 0.
        const uint64_t share = count / threads + (t < count % threads ? 1 : 0);
        workers.emplace_back([&outcomes, t, share, &check] { outcomes[t] = check(t, share); });
    }
    Outcome total;
    for (unsigned t = 0; t < threads; ++t) {
        workers[t].join();
        total.Add(outcomes[t]);
    }
    return total;
}

// Passes only when something was compared and nothing differed, so a check that did no work counts
// as a failure.
bool Report(const char* what, const Outcome& outcome)
{
    std::printf("%-58s %14llu compared, %llu differing%s%s\n", what, static_cast<unsigned long long>(outcome.compared),
                static_cast<unsigned long long>(outcome.differing), outcome.differing ? "; first: " : "",
                outcome.firstDifference.c_str());
    // Flushed so that a finished result shows at once, even through a pipe, while the next long
    // check runs.
    std::fflush(stdout);
    return outcome.differing == 0 && outcome.compared > 0;
}

uint64_t Number(const char* text)
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // The first test catches text without digits, the second trailing characters as in "10k".
    if (end == text || *end != '\0') {
        std::fprintf(stderr, "not a number: %s\n", text);
        std::exit(2);
    }
    return value;
}

}  // namespace

// Returns 0 when every check passes, 1 on a difference and 2 on bad arguments, which are rejected
// before any check starts.
int main(int argc, char** argv)
{
    uint64_t pairs = 50000000;
    uint64_t sceneSteps = 1000000;
    uint64_t randomRopes = 2000;
    uint64_t randomSteps = 1000;
    // hardware_concurrency may return 0 when the count is unknown, and both splitting functions
    // divide by the number of threads.
    unsigned threads = std::thread::hardware_concurrency() ? std::thread::hardware_concurrency() : 1;
    bool quick = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--quick") {
            quick = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "usage: %s [--quick] [--pairs N] [--scene-steps N] [--random-ropes N] "
                                 "[--random-steps N] [--threads N]\n", argv[0]);
            return 2;
        }
        // The value is parsed before the option's name is looked at, so an unknown option followed
        // by a word is reported as a bad number.
        const uint64_t value = Number(argv[++i]);
        if (option == "--pairs") {
            pairs = value;
        } else if (option == "--scene-steps") {
            sceneSteps = value;
        } else if (option == "--random-ropes") {
            randomRopes = value;
        } else if (option == "--random-steps") {
            randomSteps = value;
        } else if (option == "--threads" && value > 0) {
            // A value of 0 doesn't reach this line but ends in the error branch below.
            threads = static_cast<unsigned>(value);
        } else {
            std::fprintf(stderr, "unknown option or value: %s\n", option.c_str());
            return 2;
        }
    }
    std::printf("%s arithmetic, %u threads\n", sizeof(void*) == 8 ? "64-bit" : "32-bit", threads);

    bool exact = true;
    if (quick) {
        // The &= operator evaluates its right side even when exact is already false, so the
        // remaining checks still run and print after a difference.
        exact &= Report("xxgluSqrtFx, raw 0 to 2^24", exactness::CompareSquareRoots(0, 0xFFFFFF));
        exact &= Report("FixedDivisor(0xCCC), dividends 0 to 2^24", exactness::CompareDivisorOverDividends(0xCCC, 0, 0xFFFFFF));
        exact &= Report("ReciprocalWithoutDivision, divisors 1 to 2^24", exactness::CompareReciprocals(1, 0x1000000));
        exact &= Report("ReciprocalEstimate, divisors 1 to 2^24", exactness::CompareReciprocalEstimates(1, 0x1000000));
    } else {
        exact &= Report("xxgluSqrtFx, every 32-bit raw value", OverAllWords(threads, exactness::CompareSquareRoots));
        exact &= Report("FixedDivisor(0xCCC, the scene's mass), every dividend",
                        OverAllWords(threads, [](uint32_t first, uint32_t last) {
                            return exactness::CompareDivisorOverDividends(0xCCC, first, last);
                        }));
        // The first worker's range starts at 0, so the check is handed divisor 0 here, while the
        // quick run starts at 1.
        exact &= Report("ReciprocalWithoutDivision, every 32-bit divisor", OverAllWords(threads, exactness::CompareReciprocals));
        exact &= Report("ReciprocalEstimate, every 32-bit divisor",
                        OverAllWords(threads, exactness::CompareReciprocalEstimates));
    }
    exact &= Report("FixedDivisor's multiplier, every magnitude 1 to 2^16", exactness::CompareDivisorMultipliers());
    exact &= Report("FixedDivisor::Fast, 2 to 2^16, dividends near the wide limit",
                    exactness::CompareFastAroundItsLimits(quick ? 64 : 4096));
    // A quick run uses its own counts, whatever the other options say and in whatever order they
    // were given.
    const uint64_t pairCount = quick ? 1000000 : pairs;
    // The temporary string lives until the whole statement ends, so its c_str() stays valid
    // throughout Report.
    exact &= Report((std::to_string(pairCount) + " random division pairs (4 forms each)").c_str(),
                    Split(threads, pairCount, [](unsigned t, uint64_t share) {
                        // Adding the worker's index gives each worker a different first argument,
                        // so the workers don't all repeat the same check.
                        return exactness::CompareDivisionPairs(0x5EED0000u + t, share);
                    }));
    const uint64_t ropeSteps = quick ? 10000 : sceneSteps;
    exact &= Report((std::to_string(ropeSteps) + " steps of each scene rope, every particle").c_str(),
                    exactness::CompareSceneRopes(static_cast<int64_t>(ropeSteps)));
    const uint64_t ropes = quick ? 100 : randomRopes;
    const uint64_t steps = quick ? 200 : randomSteps;
    // The ropes are shared out, not the steps: 2000 ropes on 8 threads are 250 for each worker,
    // and each rope still runs all its steps.
    exact &= Report((std::to_string(ropes) + " random ropes x " + std::to_string(steps) + " steps, every particle").c_str(),
                    Split(threads, ropes, [steps](unsigned t, uint64_t share) {
                        return exactness::CompareRandomRopes(0x40BE0000u + t, static_cast<int>(share), static_cast<int>(steps));
                    }));
    std::printf("%s\n", exact ? "all exact" : "DIFFERENCES FOUND");
    return exact ? 0 : 1;
}
