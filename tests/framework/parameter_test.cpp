// The parameter model: conversions, default display texts and building.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "framework/parameter.h"
#include "framework/plugin.h"

namespace {

using vqd::Parameter;
using vqd::ParameterKind;

// Only the range, decimals, skew and logarithmic flag are set here, and the kind keeps its
// default-constructed value. A row like makeFloat(20, 20000, 2, 1, true) therefore reads as a
// logarithmic range from 20 to 20000 with two decimals and no skew.
Parameter makeFloat(float minValue, float maxValue, std::uint32_t decimals = 2, float skew = 1.0f,
                    bool logarithmic = false) {
    Parameter p;
    p.minValue = minValue;
    p.maxValue = maxValue;
    p.decimals = decimals;
    p.skew = skew;
    p.logarithmic = logarithmic;
    return p;
}

// This reuses makeFloat's range with two decimals and skew 1, and changes only the kind.
Parameter makeInteger(float minValue, float maxValue) {
    Parameter p = makeFloat(minValue, maxValue);
    p.kind = ParameterKind::Integer;
    return p;
}

// The range and every other field stay at their defaults. The tables still expect a switch to turn
// on at 0.5.
Parameter makeSwitch() {
    Parameter p;
    p.kind = ParameterKind::Switch;
    return p;
}

// Labels run "L0" to "L(count-1)", so a display test can tell which index was chosen. For example,
// plain 25 on 20 labels shows "L19".
std::vector<std::string> numberedLabels(int count) {
    std::vector<std::string> labels;
    for (int i = 0; i < count; ++i) labels.push_back("L" + std::to_string(i));
    return labels;
}

// The default index is 0. The range follows the label count, as ChoiceParameterTakesItsLabels
// checks: 21 labels give maxValue 20.
Parameter makeChoice(int labels) {
    return vqd::makeChoiceParameter("c", "C", numberedLabels(labels), 0);
}

// memcpy copies the float's raw bits without breaking aliasing rules. Comparing bits also tells
// -0.0 from +0.0, which == would treat as equal.
std::uint32_t bitsOf(float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// ToPlain and ToNormalized share these rows. ToPlain feeds in normalized and expects plain, and
// ToNormalized goes the other way. The two tables are separate because clamping and rounding make
// some rows one-way.
struct Conversion {
    const char* what;
    Parameter parameter;
    float normalized;
    float plain;      // toPlain(normalized)
    float tolerance;  // none (exact) while 0
};

// Without this overload, gtest would print the struct's raw bytes as the parameter. With it,
// failure output names the row by its text.
void PrintTo(const Conversion& c, std::ostream* os) {
    *os << c.what;
}

class ToPlain : public ::testing::TestWithParam<Conversion> {};

// Rows with tolerance 0 must match bit for bit. Logarithmic and skewed rows go through pow or log,
// whose float results may differ in the last bits, so they get a tolerance instead.
TEST_P(ToPlain, GivesThePlainValue) {
    const Conversion& c = GetParam();
    if (c.tolerance == 0.0f) {
        EXPECT_EQ(c.parameter.toPlain(c.normalized), c.plain) << c.what;
    } else {
        EXPECT_NEAR(c.parameter.toPlain(c.normalized), c.plain, c.tolerance) << c.what;
    }
}

// Worked rows: a logarithmic 20..20000 range at 0.5 gives 20·1000^0.5 ≈ 632.456. A logarithmic
// range from 0 falls back to linear and gives 10000. Skew 2 at 0.25 gives 0.25^(1/2) = 0.5.
// Integer -5..5 at 0.25 gives -2.5, which rounds away from zero to -3. Twenty labels at 0.5 give
// 9.5, which rounds to 10. Normalized input outside 0..1 is clamped first, and NaN reads as 0,
// which means the minimum.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ToPlain,
    ::testing::Values(Conversion{"linear float", makeFloat(0, 100), 0.375f, 37.5f, 0},
                      Conversion{"linear float above 1", makeFloat(0, 100), 1.5f, 100.0f, 0},
                      Conversion{"linear float below 0", makeFloat(0, 100), -0.5f, 0.0f, 0},
                      Conversion{"logarithmic float", makeFloat(20, 20000, 2, 1, true), 0.5f, 632.456f, 0.01f},
                      Conversion{"logarithmic from 0 is linear", makeFloat(0, 20000, 2, 1, true), 0.5f, 10000.0f, 0},
                      Conversion{"skewed float", makeFloat(0, 1, 2, 2.0f), 0.25f, 0.5f, 1e-6f},
                      Conversion{"integer", makeInteger(0, 3264), 0.5f, 1632.0f, 0},
                      Conversion{"integer 24 steps at 0.5", makeInteger(0, 23), 0.5f, 12.0f, 0},
                      Conversion{"integer half below zero rounds away", makeInteger(-5, 5), 0.25f, -3.0f, 0},
                      Conversion{"integer half above zero rounds away", makeInteger(-5, 5), 0.75f, 3.0f, 0},
                      Conversion{"choice 20 labels at 0.5", makeChoice(20), 0.5f, 10.0f, 0},
                      Conversion{"choice 20 labels above 1", makeChoice(20), 1.3f, 19.0f, 0},
                      Conversion{"choice 24 labels at 0.5", makeChoice(24), 0.5f, 12.0f, 0},
                      Conversion{"choice with one label", makeChoice(1), 0.9f, 0.0f, 0},
                      Conversion{"choice without labels", makeChoice(0), 0.9f, 0.0f, 0},
                      Conversion{"switch at 0.5", makeSwitch(), 0.5f, 1.0f, 0},
                      Conversion{"switch below 0.5", makeSwitch(), 0.4999f, 0.0f, 0},
                      Conversion{"NaN float reads as 0", makeFloat(-12, 12), NAN, -12.0f, 0},
                      Conversion{"NaN integer reads as 0", makeInteger(0, 23), NAN, 0.0f, 0},
                      Conversion{"NaN choice reads as 0", makeChoice(20), NAN, 0.0f, 0}));

class ToNormalized : public ::testing::TestWithParam<Conversion> {};

// The same rule applies here: exact comparison when tolerance is 0, EXPECT_NEAR otherwise.
TEST_P(ToNormalized, GivesTheNormalizedValue) {
    const Conversion& c = GetParam();
    if (c.tolerance == 0.0f) {
        EXPECT_EQ(c.parameter.toNormalized(c.plain), c.normalized) << c.what;
    } else {
        EXPECT_NEAR(c.parameter.toNormalized(c.plain), c.normalized, c.tolerance) << c.what;
    }
}

// Plain input is clamped into the range, and the result lies in 0..1. An empty range (5..5) gives
// 0 without dividing by zero. Integer and choice values are not snapped here: 2.5 on 0..10 gives
// 0.25, and 2.4 on five labels gives 2.4/4 = 0.6. A single label gives 0. A switch reads plain ≥
// 0.5 as 1, and NaN plain gives 0 for every kind.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ToNormalized,
    ::testing::Values(Conversion{"linear float", makeFloat(0, 100), 0.375f, 37.5f, 0},
                      Conversion{"linear float above range", makeFloat(0, 100), 1.0f, 150.0f, 0},
                      Conversion{"linear float below range", makeFloat(0, 100), 0.0f, -5.0f, 0},
                      Conversion{"logarithmic float", makeFloat(20, 20000, 2, 1, true), 0.5f, 632.46f, 1e-5f},
                      Conversion{"skewed float", makeFloat(0, 1, 2, 2.0f), 0.25f, 0.5f, 0},
                      Conversion{"empty range", makeFloat(5, 5), 0.0f, 5.0f, 0},
                      Conversion{"integer is not rounded", makeInteger(0, 10), 0.25f, 2.5f, 0},
                      Conversion{"choice is not rounded", makeChoice(5), 0.6f, 2.4f, 0},
                      Conversion{"choice above the last label", makeChoice(5), 1.0f, 9.0f, 0},
                      Conversion{"choice with one label", makeChoice(1), 0.0f, 3.0f, 0},
                      Conversion{"switch on", makeSwitch(), 1.0f, 0.5f, 0},
                      Conversion{"switch off", makeSwitch(), 0.0f, 0.4999f, 0},
                      Conversion{"NaN float", makeFloat(0, 100), 0.0f, NAN, 0},
                      Conversion{"NaN logarithmic", makeFloat(20, 20000, 2, 1, true), 0.0f, NAN, 0},
                      Conversion{"NaN choice", makeChoice(20), 0.0f, NAN, 0},
                      Conversion{"NaN switch", makeSwitch(), 0.0f, NAN, 0}));

// For example, toPlain(0.5) on 0..23 gives 11.5, which rounds to 12. Mapping 12 back must then
// produce exactly the float 12/23 and not a value computed by another path.
TEST(ParameterSteps, NormalizedStepsAreExactQuotients) {
    // A snapped step is stored as the exact f32 quotient step / (steps - 1).
    const Parameter integer = makeInteger(0, 23);
    const Parameter choice24 = makeChoice(24);
    const Parameter choice20 = makeChoice(20);
    // Twenty labels at 0.5 give 9.5, which rounds to 10 and is stored as 10/19.
    EXPECT_EQ(bitsOf(integer.toNormalized(integer.toPlain(0.5f))), bitsOf(12.0f / 23.0f));
    EXPECT_EQ(bitsOf(choice24.toNormalized(choice24.toPlain(0.5f))), bitsOf(12.0f / 23.0f));
    EXPECT_EQ(bitsOf(choice20.toNormalized(choice20.toPlain(0.5f))), bitsOf(10.0f / 19.0f));
}

// Each integer step must come back unchanged from normalized and back again. The counts run from 2
// to 32, so the rounding in toPlain has to absorb the float error of every quotient i/(steps-1).
TEST(ParameterSteps, EveryStepSurvivesTheRoundTrip) {
    for (int steps : {2, 3, 6, 20, 21, 24, 32}) {
        const Parameter integer = makeInteger(0, static_cast<float>(steps - 1));
        const Parameter choice = makeChoice(steps);
        for (int i = 0; i < steps; ++i) {
            const float x = static_cast<float>(i);
            EXPECT_EQ(integer.toPlain(integer.toNormalized(x)), x) << steps << " steps, step " << i;
            EXPECT_EQ(choice.toPlain(choice.toNormalized(x)), x) << steps << " labels, label " << i;
        }
    }
}

TEST(ParameterSteps, FloatsSurviveTheRoundTrip) {
    const Parameter floats[] = {makeFloat(0, 100),        makeFloat(-12, 12),
                                makeFloat(-24, 6),        makeFloat(20, 20000, 2, 1, true),
                                makeFloat(0, 1, 2, 2.0f), makeFloat(0, 10, 2, 0.5f)};
    for (const Parameter& p : floats) {
        for (int i = 0; i <= 64; ++i) {
            // There are 65 evenly spaced points, both ends included. The tolerance is relative to
            // |x| plus a fixed 1e-5, so points near zero are not held to a purely relative bound.
            const float x = p.minValue + (p.maxValue - p.minValue) * (static_cast<float>(i) / 64.0f);
            EXPECT_NEAR(p.toPlain(p.toNormalized(x)), x, (std::fabs(x) + 1.0f) * 1e-5f)
                << p.minValue << ".." << p.maxValue << " at " << x;
        }
    }
}

// 0.49999997 is the largest float below 0.5. floor(x + 0.5) would round it to 1, because the float
// sum ties to 1.0. The same happens to 8388609 (2^23 + 1), whose +0.5 ties up to 8388610.
// truncateToInt32 truncates toward zero, saturates at the int32 limits, and maps NaN to 0.
TEST(ParameterSteps, RoundingIsHalfAwayFromZero) {
    EXPECT_EQ(vqd::roundHalfAwayFromZero(0.5f), 1.0f);
    EXPECT_EQ(vqd::roundHalfAwayFromZero(1.5f), 2.0f);
    EXPECT_EQ(vqd::roundHalfAwayFromZero(2.5f), 3.0f);
    EXPECT_EQ(vqd::roundHalfAwayFromZero(-2.5f), -3.0f);
    EXPECT_EQ(vqd::roundHalfAwayFromZero(0.49999997f), 0.0f);
    EXPECT_EQ(vqd::roundHalfAwayFromZero(8388609.0f), 8388609.0f);
    EXPECT_EQ(vqd::truncateToInt32(NAN), 0);
    EXPECT_EQ(vqd::truncateToInt32(3e9f), INT32_MAX);
    EXPECT_EQ(vqd::truncateToInt32(-3e9f), INT32_MIN);
    EXPECT_EQ(vqd::truncateToInt32(-7.9f), -7);
}

// Each row holds a parameter, the plain value to format, and the text expected back.
struct Display {
    Parameter parameter;
    float plain;
    const char* text;
};

// gtest prints this expected text to name the row in failure output.
void PrintTo(const Display& d, std::ostream* os) {
    *os << d.text;
}

class FormatValue : public ::testing::TestWithParam<Display> {};

TEST_P(FormatValue, ShowsTheText) {
    EXPECT_EQ(GetParam().parameter.formatValue(GetParam().plain), GetParam().text);
}

Parameter labelled(std::vector<std::string> labels) {
    return vqd::makeChoiceParameter("c", "C", labels, 0);
}

// With one decimal, -0.04 rounds to zero and must show as "0.0", not "-0.0", while -0.06 shows as
// "-0.1". Integer display rounds half away from zero, so 2.5 shows "3" and -2.5 shows "-3". Choice
// display clamps the index and rounds it: 9.5 gives "L10", 25 gives "L19", and NaN gives "L0". An
// empty label list gives an empty text, and a switch shows "On" from 0.5.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FormatValue,
    ::testing::Values(Display{makeFloat(-12, 12, 1), -0.04f, "0.0"}, Display{makeFloat(-12, 12, 1), -0.06f, "-0.1"},
                      Display{makeFloat(-12, 12, 1), 0.0f, "0.0"}, Display{makeFloat(-12, 12, 1), -0.0f, "0.0"},
                      Display{makeFloat(0, 100, 0), -0.4f, "0"}, Display{makeFloat(0, 100, 0), -1.0f, "-1"},
                      Display{makeFloat(0, 100, 0), 75.0f, "75"}, Display{makeFloat(0, 1, 2), 0.125f, "0.12"},
                      Display{makeFloat(0, 1, 3), -0.0004f, "0.000"}, Display{makeFloat(0, 1, 3), -0.0006f, "-0.001"},
                      Display{makeInteger(0, 3264), 2.5f, "3"}, Display{makeInteger(0, 3264), -2.5f, "-3"},
                      Display{makeInteger(0, 3264), 1632.0f, "1632"}, Display{makeInteger(0, 10), NAN, "0"},
                      Display{labelled(numberedLabels(20)), 25.0f, "L19"},
                      Display{labelled(numberedLabels(20)), -3.0f, "L0"},
                      Display{labelled(numberedLabels(20)), 9.5f, "L10"},
                      Display{labelled(numberedLabels(20)), NAN, "L0"}, Display{labelled({}), 0.0f, ""},
                      Display{makeSwitch(), 0.5f, "On"}, Display{makeSwitch(), 0.4999f, "Off"}));

// The parameter asks for 80 decimals, yet the text is cut off at 63 characters.
TEST(FormatValue, LongTextsStopAtSixtyThreeCharacters) {
    const Parameter p = makeFloat(0, 1, 80);
    EXPECT_EQ(p.formatValue(0.5f).size(), 63u);
}

// Bare is the smallest concrete Plugin, with a process that does nothing, so the building
// functions can be tested without audio.
class Bare final : public vqd::Plugin {
  public:
    void process(vqd::ProcessContext&) override {}
};

// addParameter returns indices in the order parameters are added. Each cell starts at the
// normalized default. Default 75 on 0..100 gives 0.75, and the choice default of 1 over two labels
// gives 1/1 = 1.0. plainValue maps the cell back to 75.
TEST(ParameterBuilding, AddParameterStartsTheCellAtTheDefault) {
    Bare plugin;
    Parameter level = makeFloat(0, 100);
    level.defaultValue = 75.0f;
    EXPECT_EQ(plugin.addParameter(level), 0);
    EXPECT_EQ(plugin.addParameter(vqd::makeChoiceParameter("yes", "Yes", {"No", "Yes"}, 1)), 1);
    EXPECT_EQ(plugin.cellValue(0), 0.75f);
    EXPECT_EQ(plugin.cellValue(1), 1.0f);
    EXPECT_EQ(plugin.plainValue(0), 75.0f);
    EXPECT_EQ(plugin.valueCells.size(), plugin.parameters.size());
}

// Every field is checked. The range runs from 0 to labels - 1, and an empty label list gives a
// maximum of 0, not -1.
TEST(ParameterBuilding, ChoiceParameterTakesItsLabels) {
    Bare plugin;
    const Parameter p = vqd::makeChoiceParameter("pick", "Pick", numberedLabels(21), 0);
    EXPECT_EQ(p.kind, ParameterKind::Choice);
    EXPECT_EQ(p.id, "pick");
    EXPECT_EQ(p.name, "Pick");
    EXPECT_EQ(p.unit, "");
    EXPECT_EQ(p.minValue, 0.0f);
    EXPECT_EQ(p.maxValue, 20.0f);
    EXPECT_EQ(p.defaultValue, 0.0f);
    EXPECT_EQ(p.skew, 1.0f);
    EXPECT_FALSE(p.logarithmic);
    EXPECT_EQ(p.decimals, 2u);
    EXPECT_TRUE(p.automatable);
    EXPECT_EQ(p.labels.size(), 21u);
    EXPECT_EQ(vqd::makeChoiceParameter("none", "None", {}, 0).maxValue, 0.0f);
    plugin.addParameter(p);
    EXPECT_EQ(plugin.cellValue(0), 0.0f);
}

// Programs keep their order and their values exactly as given, an empty value list included.
TEST(ParameterBuilding, ProgramsKeepTheirValues) {
    Bare plugin;
    plugin.addProgram("One", {1.0f, 2.0f});
    plugin.addProgram("Two", {});
    ASSERT_EQ(plugin.numPrograms(), 2);
    EXPECT_EQ(plugin.programs[0].name, "One");
    EXPECT_EQ(plugin.programs[0].values, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_TRUE(plugin.programs[1].values.empty());
}

// NaN clamps to 0 and the infinities clamp to the nearest bound.
TEST(ParameterBuilding, ClampMapsNaNToZero) {
    EXPECT_EQ(vqd::clamp01(NAN), 0.0f);
    EXPECT_EQ(vqd::clamp01(std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ(vqd::clamp01(-std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ(vqd::clamp01(0.3f), 0.3f);
}

}  // namespace
