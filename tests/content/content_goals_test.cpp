// The factory content against its goals, measured on the real plug-in
// through its entry point as a drum-machine user hears it (one hit of every
// bank-A pad of every program, a groove per program). Native only: the
// measurement renders some two hours of audio.
#include <gtest/gtest.h>

#include <string>

#include "tools/levels/content_render.h"

namespace {

using namespace ktlevels;

// One measurement (some 30 s) for all the goals; each goal fails on its own
// with every offender listed.
TEST(ContentGoals, FactoryContentMeetsItsGoalsHeavy) {
    ContentMeasurement content;
    std::string error;
    ASSERT_TRUE(measureContent(KT_PLUGIN_PATH, {}, 3, content, error)) << error;
    const std::vector<GoalResult> goals = evaluateGoals(content);
    ASSERT_EQ(goals.size(), 5u);
    for (const GoalResult& g : goals) {
        std::string list;
        for (const std::string& o : g.offenders) list += "\n  " + o;
        EXPECT_TRUE(g.met) << g.name << ": " << g.summary << list;
    }
}

}  // namespace
