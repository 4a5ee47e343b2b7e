// Plugin::writeState and Plugin::readState: the parameters by id, then the
// plug-in's own block.
#include <cmath>
#include <cstring>

#include "framework/plugin.h"
#include "framework/state_chunk.h"

namespace vqd {

namespace {

float absolute(float x) {
    return x < 0.0f ? -x : x;
}

std::int32_t findParameter(const Plugin& plugin, const StateRecord& record) {
    for (std::int32_t i = 0; i < plugin.numParameters(); ++i) {
        const std::string& id = plugin.parameters[static_cast<std::size_t>(i)].id;
        if (id.size() == record.idLen && (record.idLen == 0 || std::memcmp(id.data(), record.id, id.size()) == 0))
            return i;
    }
    return -1;
}

}  // namespace

const std::vector<std::uint8_t>& Plugin::writeState() {
    chunkBuffer.clear();
    beginStateChunk(chunkBuffer, static_cast<std::uint32_t>(parameters.size()));
    for (std::int32_t i = 0; i < numParameters(); ++i) {
        const float cell = cellValue(i);
        appendStateRecord(chunkBuffer, parameters[static_cast<std::size_t>(i)].id,
                          parameters[static_cast<std::size_t>(i)].toPlain(cell), cell);
    }
    std::vector<std::uint8_t> extra;
    getState(extra);
    appendStateExtra(chunkBuffer, extra.data(), extra.size());
    return chunkBuffer;
}

bool Plugin::readState(const void* data, std::size_t size) {
    const StateChunk chunk = parseStateChunk(static_cast<const std::uint8_t*>(data), size);
    if (!chunk.recognised) return false;

    // Records apply as they are read, also those before a cut.
    for (const StateRecord& record : chunk.records) {
        const std::int32_t index = findParameter(*this, record);
        if (index < 0) continue;
        const Parameter& parameter = parameters[static_cast<std::size_t>(index)];
        // The stored normalized value is used only while it still means the
        // stored plain value under the parameter's current definition.
        float value;
        if (record.hasNormalized && record.normalized >= 0.0f && record.normalized <= 1.0f &&
            absolute(parameter.toPlain(record.normalized) - record.plain) <= (absolute(record.plain) + 1.0f) * 1e-4f) {
            value = record.normalized;
        } else {
            // A NaN or infinite value would end up as a table index: skip it.
            if (!std::isfinite(record.plain)) continue;
            value = parameter.toNormalized(record.plain);
        }
        setCellValue(index, value);
        parameterChanged(index, plainValue(index));
    }
    if (!chunk.complete) return false;

    if (chunk.extra != nullptr) setState(chunk.extra, chunk.extraLen);
    stateChanged.store(true, std::memory_order_release);
    return true;
}

}  // namespace vqd
