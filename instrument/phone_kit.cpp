// Placeholder: replaced by the real implementation.
#include "instrument/kestrune_tessaly.h"
void KestruneTessaly::takePhoneKitSnapshot() {}
void KestruneTessaly::applyPhoneKit() {}
