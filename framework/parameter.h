// The parameter model: how a plug-in describes a parameter, converts between
// the host's normalized 0..1 values and its own plain values, and shows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vqd {

enum class ParameterKind : std::int32_t { Float = 0, Integer = 1, Switch = 2, Choice = 3 };

// x limited to 0..1. A NaN becomes 0, so that no NaN ever reaches a value
// cell and later a table index.
inline float clamp01(float x) {
    if (!(x >= 0.0f)) return 0.0f;
    if (x > 1.0f) return 1.0f;
    return x;
}

// Whole number nearest to x, halves away from zero (never to even).
float roundHalfAwayFromZero(float x);

// Truncation towards zero with the ends of the 32-bit range for values
// beyond it and 0 for NaN, where a plain cast would be undefined.
std::int32_t truncateToInt32(float x);

struct Parameter {
    ParameterKind kind = ParameterKind::Float;
    std::string id;
    std::string name;
    std::string unit;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float defaultValue = 0.0f;
    float skew = 1.0f;
    bool logarithmic = false;
    std::uint32_t decimals = 2;
    bool automatable = true;
    std::vector<std::string> labels;

    float toPlain(float normalized) const;
    float toNormalized(float plain) const;
    std::string formatValue(float plain) const;
};

Parameter makeChoiceParameter(std::string id, std::string name, std::vector<std::string> labels,
                              std::int32_t defaultIndex);

}  // namespace vqd
