// ES 1.0's error and query rules as a table of cases run through a TileGl on a fresh
// context.
#ifndef DEMO3D_TESTS_RULE_CASES_H
#define DEMO3D_TESTS_RULE_CASES_H

#include "TileGl.h"

#include <cstddef>
#include <string>

struct RuleCase {
    const char* name;
    // Whether Mesa's ES 1.x keeps this ES 1.0 rule as well, so that the case checks the
    // table against Mesa too. Mesa is ES 1.1, with other limits, and lets some calls
    // through that ES 1.0 refuses.
    bool mesaAgrees;
    // Runs the case; the empty string when the rule held, else what happened instead.
    std::string (*run)(const TileGl& gl);
};

extern const RuleCase kRuleCases[];
extern const size_t kRuleCaseCount;

#endif
