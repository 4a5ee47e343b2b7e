// Placeholder: replaced by the real implementation.
#include "instrument/kestrune_tessaly.h"
KestruneTessaly::KestruneTessaly() {}
KestruneTessaly::~KestruneTessaly() {}
void KestruneTessaly::prepare(int32_t, double) {}
void KestruneTessaly::reset() {}
void KestruneTessaly::addToggleParameter(const std::string&, const std::string&) {}
int32_t KestruneTessaly::currentProgramIndex() const { return 0; }
int32_t KestruneTessaly::intParameter(int32_t) const { return 0; }
void KestruneTessaly::setParameterValue(int32_t, float) {}
void KestruneTessaly::setParameterQuietly(int32_t, float) {}
void KestruneTessaly::notifyHost(int32_t) {}
void KestruneTessaly::updateHostDisplay() {}
