// Placeholder: replaced by the real implementation.
#include "instrument/kestrune_tessaly.h"
void KestruneTessaly::process(vqd::ProcessContext&) {}
void KestruneTessaly::syncEngine() {}
int32_t noteToSlot(int32_t, bool) { return -1; }
