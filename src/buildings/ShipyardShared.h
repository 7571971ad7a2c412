#pragma once
// Helpers the shipyard window's two sources share.
#include <cstdint>
#include <string>

#include "2DLib/PackedTexture.h"
#include "common/Goods.h"

namespace shipyard {

extern const char* const kTypeNames[4];
// The three materials of an extension in the table's order: timber, pitch, iron goods.
constexpr int kExtensionGoods[3] = {GOOD_TIMBER, GOOD_PITCH, GOOD_IRON_GOODS};

std::string Format(const char* format, int32_t a);
// "%i-%i-%i" of month, day and year.
std::string DateText(uint32_t tick);
uint16_t LocalTrader();
// The local player's money, 0 when he is no trader.
int32_t LocalMoney();
// Image n of a registered texture, at its own size, with the alpha.
void DrawImage(intptr_t target, int32_t textureId, int32_t image, int32_t x, int32_t y, uint8_t alpha);
// Image n's rectangle; empty when the texture or the image is missing.
TexRect ImageRect(int32_t textureId, int32_t image);

}  // namespace shipyard
