#pragma once
// The texture id table: 2048 numbered slots through which textures loaded or created with an
// id (single files, texture packs, images in memory) are found and replaced by number. A
// slot points to the hardware texture that holds it; the texture keeps the number too.
#include <cstdint>

class CHardwareTexture;

constexpr int32_t kTextureIdCount = 2048;

inline bool IsValidTextureId(int32_t id) { return id >= 0 && id < kTextureIdCount; }

// The texture in the slot; null for an empty slot or an id outside the table.
CHardwareTexture* GetTextureIdSlot(int32_t id);
// Points the slot at the texture (null empties it); ids outside the table are ignored.
void SetTextureIdSlot(int32_t id, CHardwareTexture* texture);
// Empties the slot only while it still points to the given texture.
void ClearTextureIdSlotOf(int32_t id, const CHardwareTexture* texture);
// Empties every slot.
void ClearTextureIdTable();
// Number of slots in use.
int32_t CountUsedTextureIds();
