// Placeholder: replaced by the real implementation.
#include "instrument/kestrune_tessaly.h"
bool KestruneTessaly::getParameterText(int32_t, std::string&, float) { return false; }
