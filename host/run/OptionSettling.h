// The command line settled into the handset's options: every value as given, judged in
// the handset's own words (whole numbers as digits only, choices by name, empty values
// refused), then the skin, the key script and the module looked for. CLI11 only splits
// the words (CommandLine.cpp); nothing here knows it.
#ifndef DEMO3D_HOST_OPTION_SETTLING_H
#define DEMO3D_HOST_OPTION_SETTLING_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "CommandLine.h"

// The command line as given, before anything is settled.
struct GivenArguments {
    std::string module;
    std::map<std::string, std::string> values;  // every option that takes a value, by name, as given
    std::set<std::string> present;              // the options given, and "MODULE" when it is
    std::vector<std::string> refusals;          // every --refuse
    bool window = false;
    bool headless = false;
    bool smallShots = false;
    bool listSkins = false;
};

// Settles what was given into options; a fault is one line on stderr.
CommandLineOutcome SettleOptions(const GivenArguments& given, HandsetOptions* options);

// A usage error: one line on stderr that points to --help; exit 2.
CommandLineOutcome UsageError(const std::string& message);

// The skin a --skin argument names, read; false with the reason.
bool LoadSkin(const std::string& nameOrPath, Skin* skin, std::string* error);

#endif
