#pragma once
// The simplest concrete drawable: a rectangle filled with a colour or one of two shared fill
// textures, with up to two rings of bevelled edges. It is set up by code and never takes part
// in mouse handling.
#include "2DLib/Drawable.h"

#include <cstdint>

class CPackedTexture;

// The edge palette an edge word's 4-bit fields index: none, light grey, black, white.
constexpr uint32_t kEdgePalette[4] = {0x00000000u, 0xFFAAAAAAu, 0xFF000000u, 0xFFFFFFFFu};

// The fields of an edge word.
constexpr uint32_t kEdgeLeft = 0x000F;
constexpr uint32_t kEdgeRight = 0x00F0;
constexpr uint32_t kEdgeTop = 0x0F00;
constexpr uint32_t kEdgeBottom = 0xF000;

// The palette colour of one edge of a word. Any other mask, and a field outside the palette
// (writers keep 3 bits, so 4..7 can occur), give entry 0: no edge.
uint32_t EdgeColourOf(uint32_t edgeMask, uint16_t word);
// The word with one edge's field replaced by the value's low 3 bits; any other mask leaves the
// word as it is.
uint16_t SetEdgeNibble(uint32_t edgeMask, uint32_t value, uint16_t word);

// Fill values of SetFill that select the fill textures.
constexpr uint32_t kFillTexture0 = 0x80000000u;
constexpr uint32_t kFillTexture1 = 0xB2000000u;
// The registry's fill textures of modes 0 and 1.
constexpr int32_t kFillTextureIds[2] = {15001, 15002};

class CFilledRect : public CDrawable {
public:
    CFilledRect();
    explicit CFilledRect(const char* className);

    std::string GetClassName() const override;
    // Configured by code: nothing is read or written.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    // Never enabled: true without effect.
    bool SetEnabled(bool enabled) override;
    bool IsEnabled() const override;
    void Draw(intptr_t target, Point3 origin) override;

    // The drawable's starting values plus the rectangle's own.
    void Reset();
    // Ring 0's word.
    void SetEdgeColours(uint16_t word) { m_edgeColours[0] = word; }
    uint16_t GetEdgeColours() const { return m_edgeColours[0]; }
    // Rings 0..2; false (and 0 for the getter) otherwise.
    bool SetEdgeColour(int32_t ring, uint16_t word);
    uint16_t GetEdgeColour(int32_t ring) const;
    // 0..2 rings; false otherwise.
    bool SetBorderWidth(int32_t width);
    int32_t GetBorderWidth() const { return m_borderWidth; }
    // kFillTexture0 and kFillTexture1 select fill modes 0 and 1, any other value is a solid
    // colour (mode -1); true.
    bool SetFill(uint32_t value);
    uint32_t GetFillColour() const { return m_fillColour; }
    int32_t GetFillMode() const { return m_fillMode; }

private:
    void LookUpFillTextures();

    uint16_t m_edgeColours[3];
    int32_t m_borderWidth;
    uint32_t m_fillColour;
    int32_t m_fillMode;
    CPackedTexture* m_fillTexture[2] = {nullptr, nullptr};
};
