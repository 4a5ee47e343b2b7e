// 32-bit float stereo WAV files, and the summary the host prints.
#pragma once

#include <string>
#include <vector>

namespace kthost {

bool writeWavFloatStereo(const std::string& path, const std::vector<float>& left, const std::vector<float>& right,
                         int sampleRate);
bool readWavFloatStereo(const std::string& path, std::vector<float>& left, std::vector<float>& right, int& sampleRate);

struct SignalSummary {
    float peak = 0.0f;
    double rms = 0.0;
    std::size_t frames = 0;
    bool finite = true;
};
SignalSummary summarize(const std::vector<float>& left, const std::vector<float>& right);

}  // namespace kthost
