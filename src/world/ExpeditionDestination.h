#pragma once
// One of the 12 foreign destinations that expedition convoys reach: two goods it wants, two
// it offers, their stocks, and who discovered it when. Saved as its raw 28-byte image.
#include <cstdint>

#include "common/FieldLayout.h"

class ByteReader;
class ByteWriter;

class CExpeditionDestination {
public:
    static constexpr uint32_t kSaveSize = 28;
    static constexpr int kIdCount = 41;

    // Sets the destination up from four seed bytes (id, type, two wanted-good choices).
    void Init(uint8_t s0, uint8_t s1, uint8_t s2, uint8_t s3);
    // Daily recovery of stocks and demand (world tick slots 20..31).
    void RefillDaily();

    void Save(ByteWriter& out) const;
    void Load(ByteReader& in);
    static fields::Layout<CExpeditionDestination> SaveLayout();

    uint8_t m_offered[2] = {255, 255};
    uint8_t m_wanted[2] = {0, 0};
    uint8_t m_id = 0;
    uint8_t m_type = 0;          // 0..2; 2 = Indian tribe
    uint8_t m_discoverer = 255;  // trader index, 255 undiscovered
    uint8_t m_spare = 0;
    uint32_t m_discoveryTick = 0xFFFFFFFFu;
    int32_t m_stock[2] = {};    // of the offered goods, units
    int32_t m_holding[2] = {};  // of the wanted goods, units
};

// Sailing distance from the chart's west exit toward a point off the chart.
uint32_t ComputeExpeditionDistance(int16_t x, int16_t y);
