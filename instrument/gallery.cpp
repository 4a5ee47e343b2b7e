// Placeholder: replaced by the real implementation.
#include "instrument/kestrune_tessaly.h"
uint32_t makeGallerySeed() { return 1; }
void dealGallery(uint32_t, int32_t order[GalleryTileCount]) { for (int32_t i = 0; i < GalleryTileCount; ++i) order[i] = i; }
void KestruneTessaly::shuffleGallery(uint32_t, bool) {}
void KestruneTessaly::galleryParameterChanged(int32_t, float) {}
