// A named set of plain values for the leading parameters of a plug-in.
#pragma once

#include <string>
#include <vector>

namespace vqd {

struct Program {
    std::string name;
    std::vector<float> values;  // plain values of parameters 0, 1, 2, ... (may be shorter than the list)
};

}  // namespace vqd
