// The stand-in handset: see Handset.h for a run and CommandLine.cpp for the options.
#include <cstdio>
#include <exception>

#include "CommandLine.h"
#include "Handset.h"

int main(int argc, char** argv)
{
    HandsetOptions options;
    CommandLineOutcome outcome = ParseCommandLine(argc, argv, &options);
    if (!outcome.run) {
        return outcome.exitCode;
    }
    try {
        Handset handset(std::move(options));
        return handset.Run();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "handset: %s\n", error.what());
        return 1;
    }
}
