/*
 * Base plug-in behaviour: parameters with their atomic normalized value cells, programs, and hooks
 * a derived plug-in overrides, which do nothing here. selectProgram and setParameterPlain store
 * through setCellValue, which clamps to 0..1, and then report the plain value read back from the
 * cell to parameterChanged. resume prepares on demand after the rate or block size changes.
 */
#include "framework/plugin.h"

#include <utility>

namespace vqd {

Plugin::Plugin() {
    for (std::int32_t i = 0; i < kMaxMidiEvents; ++i) vstOutPointers[i] = nullptr;
}

Plugin::~Plugin() = default;

void Plugin::prepare(std::int32_t, double) {}
void Plugin::reset() {}
void Plugin::parameterChanged(std::int32_t, float) {}
void Plugin::getState(std::vector<std::uint8_t>&) {}
void Plugin::setState(const std::uint8_t*, std::size_t) {}
bool Plugin::getParameterText(std::int32_t, std::string&, float) {
    return false;
}

std::int32_t Plugin::addParameter(const Parameter& parameter) {
    parameters.push_back(parameter);
    // Parameters and cells are appended together, so index i names the same parameter in both.
    // Each cell is held by pointer because an atomic cannot be moved when the vector grows, and it
    // starts at the normalized default.
    valueCells.push_back(std::make_unique<ValueCell>(parameter.toNormalized(parameter.defaultValue)));
    return numParameters() - 1;
}

void Plugin::addProgram(std::string name, std::vector<float> values) {
    programs.push_back(Program{std::move(name), std::move(values)});
}

float Plugin::cellValue(std::int32_t index) const {
    if (!isParameter(index)) return 0.0f;
    // Relaxed loads and stores make each cell a lone atomic value, with no ordering against other
    // memory.
    return valueCells[static_cast<std::size_t>(index)]->load(std::memory_order_relaxed);
}

void Plugin::setCellValue(std::int32_t index, float normalized) {
    if (!isParameter(index)) return;
    valueCells[static_cast<std::size_t>(index)]->store(clamp01(normalized), std::memory_order_relaxed);
}

float Plugin::plainValue(std::int32_t index) const {
    if (!isParameter(index)) return 0.0f;
    return parameters[static_cast<std::size_t>(index)].toPlain(cellValue(index));
}

void Plugin::selectProgram(std::int32_t index) {
    if (index < 0 || index >= numPrograms()) return;
    currentProgram = index;
    const Program& program = programs[static_cast<std::size_t>(index)];
    // A program with fewer values than parameters leaves the remaining parameters unchanged, and
    // extra values are ignored.
    for (std::int32_t i = 0; i < numParameters() && static_cast<std::size_t>(i) < program.values.size(); ++i) {
        setCellValue(i,
                     parameters[static_cast<std::size_t>(i)].toNormalized(program.values[static_cast<std::size_t>(i)]));
        parameterChanged(i, plainValue(i));
    }
    // Stored with release ordering, so a reader that loads the flag with acquire also sees the
    // cell stores above.
    stateChanged.store(true, std::memory_order_release);
}

std::string Plugin::parameterDisplay(std::int32_t index) {
    const float plain = plainValue(index);
    std::string text;
    // getParameterText returns false by default, so the parameter's own formatting is used.
    if (!getParameterText(index, text, plain)) text = parameters[static_cast<std::size_t>(index)].formatValue(plain);
    return text;
}

void Plugin::setParameterPlain(std::int32_t index, float plain) {
    if (!isParameter(index)) return;
    setCellValue(index, parameters[static_cast<std::size_t>(index)].toNormalized(plain));
    parameterChanged(index, plainValue(index));
}

void Plugin::resume() {
    // prepare runs only after a rate or block size change, or on the first resume.
    if (!prepared) {
        prepare(blockSize, sampleRate);
        prepared = true;
    }
    reset();
    // Events queued while switched off belong to no block.
    midiInCount = 0;
}

vst2::intptr Plugin::callHost(vst2::int32 opcode, vst2::int32 index, vst2::intptr value, void* ptr, float opt) {
    if (hostCallback == nullptr || effect == nullptr) return 0;
    return hostCallback(effect, opcode, index, value, ptr, opt);
}

}  // namespace vqd
