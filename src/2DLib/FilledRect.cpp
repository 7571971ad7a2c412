/*
 * Paints a rectangle as a fill with up to two rings of edge lines on top. Each ring keeps its four
 * edge colours in one 16-bit word, four bits per edge, which is turned into palette colours at
 * drawing time. The setters only store values that the next Draw reads. The fill textures are
 * looked up once, at construction, so they have to be in the registry before the object is built
 * for a textured fill to appear.
 */
#include "2DLib/FilledRect.h"

#include "2DLib/GameWindow.h"
#include "2DLib/TextureRegistry.h"
#include "pixmoor/device2d/core/DodExports.h"

namespace {

// The shift of an edge's field, or -1 for a mask that is no edge.
int EdgeShift(uint32_t edgeMask) {
    switch (edgeMask) {
    case kEdgeLeft: return 0;
    case kEdgeRight: return 4;
    case kEdgeTop: return 8;
    case kEdgeBottom: return 12;
    default: return -1;
    }
}

}  // namespace

uint32_t EdgeColourOf(uint32_t edgeMask, uint16_t word) {
    const int shift = EdgeShift(edgeMask);
    if (shift < 0)
        return kEdgePalette[0];
    // For example, word 0x2121 with the bottom mask is shifted by 12, giving field 2, which is
    // black; the top mask gives field 1, light grey.
    const uint32_t field = (uint32_t{word} >> shift) & 0xF;
    return field < 4 ? kEdgePalette[field] : kEdgePalette[0];
}

uint16_t SetEdgeNibble(uint32_t edgeMask, uint32_t value, uint16_t word) {
    const int shift = EdgeShift(edgeMask);
    if (shift < 0)
        return word;
    // Clearing the field first lets a smaller value replace a larger one: right edge, value 3 and
    // word 0x2121 give 0x2131.
    return static_cast<uint16_t>((uint32_t{word} & ~edgeMask) | ((value & 7u) << shift));
}

CFilledRect::CFilledRect() : CFilledRect("CFilledRect") {}

CFilledRect::CFilledRect(const char* className) : CDrawable(className) {
    LookUpFillTextures();
    Reset();
}

void CFilledRect::LookUpFillTextures() {
    for (int i = 0; i < 2; ++i)
        m_fillTexture[i] = g_TextureRegistry.Find(kFillTextureIds[i]);
}

void CFilledRect::Reset() {
    CDrawable::Reset();
    // Light grey left and top with black right and bottom, which makes the outline look raised.
    m_edgeColours[0] = 0x2121;
    m_edgeColours[1] = 0x3333;
    m_edgeColours[2] = 0x2222;
    m_borderWidth = 1;
    m_fillColour = 0x80000000u;
    m_fillMode = 0;
}

std::string CFilledRect::GetClassName() const { return "CFilledRect"; }

bool CFilledRect::LoadFromIni(const char*, int32_t) { return false; }

bool CFilledRect::SaveToIni(const char*, int32_t) { return false; }

bool CFilledRect::SetEnabled(bool) { return true; }

bool CFilledRect::IsEnabled() const { return false; }

bool CFilledRect::SetEdgeColour(int32_t ring, uint16_t word) {
    if (ring < 0 || ring > 2)
        return false;
    m_edgeColours[ring] = word;
    return true;
}

uint16_t CFilledRect::GetEdgeColour(int32_t ring) const {
    return ring >= 0 && ring <= 2 ? m_edgeColours[ring] : 0;
}

bool CFilledRect::SetBorderWidth(int32_t width) {
    if (width < 0 || width > 2)
        return false;
    m_borderWidth = width;
    return true;
}

bool CFilledRect::SetFill(uint32_t value) {
    // These two values act as selectors, so neither can be used as a solid colour. Choosing a
    // texture leaves the stored fill colour as it was.
    if (value == kFillTexture0) {
        m_fillMode = 0;
    } else if (value == kFillTexture1) {
        m_fillMode = 1;
    } else {
        m_fillColour = value;
        m_fillMode = -1;
    }
    return true;
}

void CFilledRect::Draw(intptr_t target, Point3 origin) {
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    if (!m_shown || width <= 0 || height <= 0)
        return;
    const int32_t x = origin.x + m_position.x;
    const int32_t y = origin.y + m_position.y;
    const intptr_t oldDest = dod_SetRenderDest(target);
    // In the texture modes the constant colour is opaque black, which is also what the solid fill
    // uses when no image is found.
    const uint32_t oldColour = dod_SetConstantColor(m_fillMode == -1 ? m_fillColour : 0xFF000000u);

    // A fill texture missing from the registry, or without its image, leaves the solid fill.
    CMemoryTexture* fill = nullptr;
    if (m_fillMode == 0 || m_fillMode == 1) {
        const CPackedTexture* texture = m_fillTexture[m_fillMode];
        if (texture != nullptr)
            fill = texture->GetImage();
    }
    if (fill != nullptr) {
        TextureInfoRecord info{};
        dod_GetTextureInfo(fill, &info);
        dod_SetRenderSource(reinterpret_cast<intptr_t>(fill));
        // The edges run from x to x + width inclusive, so the fill is one pixel larger each way to
        // reach under the right and bottom edges.
        dod_StretchBitmapRect(0, 0, x, y, info.width, info.height, width + 1, height + 1);
    } else {
        const uint32_t oldBlend = dod_SetBlendMode(1);
        dod_FillSolidRect(x, y, width + 1, height + 1);
        dod_SetBlendMode(oldBlend);
    }

    // Ring i runs i pixels inside the outline; each edge is drawn only in a visible colour.
    for (int32_t i = 0; i < m_borderWidth; ++i) {
        const uint16_t word = m_edgeColours[i];
        struct Edge {
            uint32_t mask;
            int32_t x1, y1, x2, y2;
        };
        // The top edge stops one pixel short, leaving the upper right corner to the right edge;
        // the bottom edge comes last and covers both lower corners. With x 0, width 10 and ring 0,
        // the top spans columns 0 to 9 and the bottom 0 to 10.
        const Edge edges[] = {
            {kEdgeLeft, x + i, y + i, x + i, y + height - i},
            {kEdgeRight, x + width - i, y + i, x + width - i, y + height - i},
            {kEdgeTop, x + i, y + i, x + width - 1 - i, y + i},
            {kEdgeBottom, x + i, y + height - i, x + width - i, y + height - i},
        };
        for (const Edge& edge : edges) {
            const uint32_t colour = EdgeColourOf(edge.mask, word);
            // Palette entry 0 has no alpha, so such an edge is skipped and the fill stays visible
            // there.
            if ((colour >> 24) == 0)
                continue;
            dod_SetConstantColor(colour);
            DrawScreenLine(edge.x1, edge.y1, edge.x2, edge.y2);
        }
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
