// Placeholder: replaced by the real implementation.
#include "instrument/kestrune_tessaly.h"
void KestruneTessaly::getState(std::vector<uint8_t>&) {}
void KestruneTessaly::setState(const uint8_t*, std::size_t) {}
void KestruneTessaly::refreshAfterStateChange() {}
