// Placeholder: replaced by the real implementation.
#include "instrument/kestrune_tessaly.h"
void KestruneTessaly::parameterChanged(int32_t, float) {}
SoundRef KestruneTessaly::sourceSelection() const { return {-1, -1}; }
int32_t KestruneTessaly::browserGroupSize() const { return 0; }
void KestruneTessaly::loadTargetPad() {}
void KestruneTessaly::updateCanAssign() {}
bool KestruneTessaly::canAssignNow() const { return false; }
void KestruneTessaly::refreshMappedPads() {}
void KestruneTessaly::refreshSourceInfo() {}
double levelRatio(int32_t, int32_t, SoundRef) { return 1.0; }
int32_t makeAssignment(int32_t, int32_t, SoundRef, SlotAssignment[2]) { return 0; }
