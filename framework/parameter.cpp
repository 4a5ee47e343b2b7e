/*
 * Converts between a parameter's normalized 0..1 value and its plain value, and builds the text
 * shown for a plain value. toPlain and toNormalized branch on kind: Choice maps onto label
 * indices, Switch onto 0 or 1, Integer onto rounded linear steps, and Float onto a linear, skewed
 * or logarithmic curve.
 */
#include "framework/parameter.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace vqd {

float roundHalfAwayFromZero(float x) {
    // std::round rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    return std::round(x);
}

std::int32_t truncateToInt32(float x) {
    // Only NaN fails x == x.
    if (!(x == x)) return 0;
    // 2147483648 is 2^31, one past INT32_MAX, so every float from there on saturates.
    if (x >= 2147483648.0f) return INT32_MAX;
    if (x <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(x);
}

namespace {

float clampTo(float x, float low, float high) {
    if (x < low) return low;
    if (x > high) return high;
    return x;
}

bool logScaleApplies(const Parameter& p) {
    // The log curve needs both ends positive; otherwise the skew or linear path is used.
    return p.logarithmic && p.minValue > 0.0f && p.maxValue > 0.0f;
}

}  // namespace

float Parameter::toPlain(float normalized) const {
    const float n = clamp01(normalized);
    switch (kind) {
        case ParameterKind::Integer:
            return roundHalfAwayFromZero(minValue + n * (maxValue - minValue));
        case ParameterKind::Choice: {
            if (labels.size() < 2) return 0.0f;
            const float last = static_cast<float>(labels.size() - 1);
            return clampTo(roundHalfAwayFromZero(n * last), 0.0f, last);
        }
        case ParameterKind::Switch:
            return n >= 0.5f ? 1.0f : 0.0f;
        case ParameterKind::Float:
            break;
    }
    // For example, min 20, max 20000 and n 0.5 give 20 * sqrt(1000), about 632.5.
    if (logScaleApplies(*this)) return minValue * std::pow(maxValue / minValue, n);
    if (skew == 1.0f) return minValue + n * (maxValue - minValue);
    // For example, skew 2 and n 0.25 give pow(0.25, 0.5) = 0.5, halfway across the range.
    return minValue + (maxValue - minValue) * std::pow(n, 1.0f / skew);
}

float Parameter::toNormalized(float plain) const {
    switch (kind) {
        case ParameterKind::Choice:
            if (labels.size() < 2) return 0.0f;
            // For example, three labels and plain 1 give 0.5.
            return clamp01(plain / static_cast<float>(labels.size() - 1));
        case ParameterKind::Switch:
            return plain >= 0.5f ? 1.0f : 0.0f;
        case ParameterKind::Integer:
        case ParameterKind::Float:
            break;
    }
    // Equal ends would divide by zero below.
    if (minValue == maxValue) return 0.0f;
    const float low = minValue < maxValue ? minValue : maxValue;
    const float high = minValue < maxValue ? maxValue : minValue;
    const float x = clampTo(plain, low, high);
    const float t = (x - minValue) / (maxValue - minValue);
    // Integer skips the skew and log curves, matching the linear mapping in toPlain.
    if (kind == ParameterKind::Integer) return clamp01(t);
    if (logScaleApplies(*this)) return clamp01(std::log(x / minValue) / std::log(maxValue / minValue));
    if (skew == 1.0f) return clamp01(t);
    // This is the inverse of toPlain's skew: t 0.5 with skew 2 gives 0.25.
    return clamp01(std::pow(t, skew));
}

std::string Parameter::formatValue(float plain) const {
    char text[64];
    switch (kind) {
        case ParameterKind::Integer:
            // Rounds before truncating, so 2.5 shows as 3 and -2.5 as -3.
            std::snprintf(text, sizeof text, "%d", static_cast<int>(truncateToInt32(roundHalfAwayFromZero(plain))));
            return text;
        case ParameterKind::Choice: {
            if (labels.empty()) return std::string();
            const float last = static_cast<float>(labels.size() - 1);
            const float index = roundHalfAwayFromZero(plain);
            // NaN and everything below the first label show the first label.
            const float chosen = index >= 0.0f ? (index > last ? last : index) : 0.0f;
            return labels[static_cast<std::size_t>(chosen)];
        }
        case ParameterKind::Switch:
            return plain >= 0.5f ? "On" : "Off";
        case ParameterKind::Float:
            break;
    }
    // decimals sets the number of digits after the point.
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(decimals), static_cast<double>(plain));
    // A negative value that shows as zero shows without its sign.
    if (text[0] == '-') {
        bool onlyZeros = true;
        for (const char* c = text + 1; *c != '\0'; ++c) {
            if (*c != '0' && *c != '.') {
                onlyZeros = false;
                break;
            }
        }
        if (onlyZeros) return std::string(text + 1);
    }
    return text;
}

Parameter makeChoiceParameter(std::string id, std::string name, std::vector<std::string> labels,
                              std::int32_t defaultIndex) {
    Parameter p;
    p.kind = ParameterKind::Choice;
    p.id = std::move(id);
    p.name = std::move(name);
    p.minValue = 0.0f;
    // maxValue is the last label index, so three labels span 0..2.
    p.maxValue = labels.empty() ? 0.0f : static_cast<float>(labels.size() - 1);
    p.defaultValue = static_cast<float>(defaultIndex);
    p.labels = std::move(labels);
    return p;
}

}  // namespace vqd
