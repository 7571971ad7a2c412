#pragma once
// One of the 12 foreign destinations that expedition convoys reach: two goods it wants, two
// it offers, their stocks, and who discovered it when. Saved as its raw 28-byte image.
#include <cstdint>

#include "common/FieldLayout.h"

class ByteReader;
class ByteWriter;
class CBoundedText;

class CExpeditionDestination {
public:
    static constexpr uint32_t kSaveSize = 28;
    static constexpr int kIdCount = 41;
    static constexpr int kTradingPlaceCount = 21;  // ids 0..20; the rest are Indian tribes
    static constexpr uint8_t kIndianTribe = 2;     // the type of a tribe

    // Sets the destination up from four seed bytes (id, type, two wanted-good choices).
    void Init(uint8_t s0, uint8_t s1, uint8_t s2, uint8_t s3);
    // Whether a convoy at the chart point has reached the destination: within 5 units until it
    // is discovered, exactly its point afterwards.
    bool IsAtPosition(int32_t x, int32_t y) const;
    // The first arrival of the convoy: records its owner as the discoverer, posts the news and
    // shows the film. False, with nothing changed, for a bad convoy, a convoy without leader or
    // captain, or a destination found before.
    bool Discover(uint16_t convoy);
    // The convoy sells the wanted goods and buys the offered ones with the gold it carries
    // (pass 0 or 1 picks the convoy's choice byte); the report lines are appended to text.
    void TradeWithConvoy(uint16_t convoy, int pass, CBoundedText& text);
    // Integral of the price factor over the stock interval [from, to].
    float GetPriceIntegral(int32_t from, int32_t to) const;
    // One ship's sale of wanted good 0 or 1 out of its cargo: the revenue; the cargo keeps what
    // did not fit (in whole units) and sold receives the amount taken.
    int32_t SellGood(int slot, int32_t& cargo, int32_t* sold = nullptr);
    // Daily recovery of stocks and demand (world tick slots 20..31).
    void RefillDaily();
    // The name of a destination id; "" for an id without one (the tribes).
    static const char* GetName(uint32_t id);
    // The chart point of a destination id; false for an id past the table.
    static bool GetPosition(uint32_t id, int16_t& x, int16_t& y);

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

// Chart geometry of the expedition chart. Zones 0..3 split it by the three waypoints the
// convoys sail past.
int ExpeditionZone(int32_t x, int32_t y);
// Sailing distance from the chart's west exit toward a point off the chart.
uint32_t ComputeExpeditionDistance(int16_t x, int16_t y);
// Sailing distance between two points of the expedition chart, round the waypoints between.
uint32_t ComputeExpeditionLegDistance(int16_t ax, int16_t ay, int16_t bx, int16_t by);
