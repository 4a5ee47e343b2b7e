// The factory content against its goals, measured on the real plug-in
// through its entry point as a drum-machine user hears it (one hit of every
// bank-A pad of every program, a groove per program). Native only: the
// measurement renders some two hours of audio.
#include <gtest/gtest.h>

#include <string>

#include "tools/levels/content_render.h"

namespace {

using namespace ktlevels;

class ContentGoals : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        measured_ = measureContent(KT_PLUGIN_PATH, {}, 3, content_, error);
        if (!measured_) error_ = error;
        if (measured_) goals_ = evaluateGoals(content_);
    }

    // The goal's result, with every offender in the failure message.
    static void expectMet(std::size_t index) {
        ASSERT_TRUE(measured_) << error_;
        ASSERT_LT(index, goals_.size());
        const GoalResult& g = goals_[index];
        std::string list;
        for (const std::string& o : g.offenders) list += "\n  " + o;
        EXPECT_TRUE(g.met) << g.name << ": " << g.summary << list;
    }

    static ContentMeasurement content_;
    static std::vector<GoalResult> goals_;
    static bool measured_;
    static std::string error_;
};

ContentMeasurement ContentGoals::content_;
std::vector<GoalResult> ContentGoals::goals_;
bool ContentGoals::measured_ = false;
std::string ContentGoals::error_;

TEST_F(ContentGoals, GroovesWithin3DbOfTheMedianHeavy) {
    expectMet(0);
}

TEST_F(ContentGoals, FactionsBalancedAgainstTheirKicksHeavy) {
    expectMet(1);
}

TEST_F(ContentGoals, RingingSoundsDecaySmoothlyHeavy) {
    expectMet(2);
}

TEST_F(ContentGoals, SoundsDistinctHeavy) {
    expectMet(3);
}

TEST_F(ContentGoals, SnaresNotBoomingHeavy) {
    expectMet(4);
}

}  // namespace
