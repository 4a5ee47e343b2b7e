// Placeholder: replaced by the real implementation.
#include "instrument/kestrune_tessaly.h"
uint64_t packSoundAndGain(uint32_t, float) { return 0; }
uint32_t sourceCodeOfWord(uint64_t) { return 0; }
float gainOfWord(uint64_t) { return 0; }
void KestruneTessaly::beginPadMapWrite() {}
void KestruneTessaly::endPadMapWrite() {}
void KestruneTessaly::storePadSound(int32_t, uint32_t, float) {}
void KestruneTessaly::resetPadMap() {}
SoundRef KestruneTessaly::resolveSlot(int32_t) const { return {-1, -1}; }
std::string KestruneTessaly::soundName(int32_t, int32_t) const { return {}; }
