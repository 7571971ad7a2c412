#include "2DLib/TextLayout.h"

#include "2DLib/Drawable.h"
#include "2DLib/PackedTexture.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextureRegistry.h"

CTextureCollection g_DecoLetters;
CPackedTexture* g_CurrencySignTexture = nullptr;
CPackedTexture* g_LoadSignTexture = nullptr;
CPackedTexture* g_BarrelSignTexture = nullptr;

CTextLayout::CTextLayout() = default;
CTextLayout::~CTextLayout() = default;
void CTextLayout::Layout(const char*, int32_t, int32_t) {}
void CTextLayout::AddTextRun(int32_t, const char*, size_t, uint32_t, uint8_t, int32_t) {}
void CTextLayout::AddPictureRun(CMemoryTexture*, int32_t, bool) {}
void CTextLayout::ScrollBy(int32_t) {}
void CTextLayout::Reset() {}
void CTextLayout::FreeLines() {}
TextLine& CTextLayout::LineAt(int32_t line) { return m_lines[static_cast<size_t>(line)]; }
CTextBlock::~CTextBlock() = default;
int32_t CTextBlock::Draw(const char*, int32_t, int32_t y, int32_t, uint32_t) { return y; }
void CTextBlock::DrawTitleBanner(const char*, const CDrawable&) {}
void SetSignTexturesFromRegistry() {}
