#pragma once
// A town's extra supply source: a steady delivery of one workforce type's output good into
// the town's stock that follows the league-wide demand for it and the town's own thresholds.
// The town keeps them in a singly linked list (new records at the head).
#include <cstdint>

#include "common/FieldLayout.h"

class ByteReader;
class ByteWriter;

class CTownExtraRecord {
public:
    static constexpr uint16_t kMaxRate = 1024;
    static constexpr uint32_t kSaveSize = 12;     // current layout
    static constexpr uint32_t kOldSaveSize = 16;  // sections before kSaveVersionExtraRates

    // Town, type, both rates := min(maximum, 1024); amount and the spare value := 0.
    void Init(uint16_t maximumRate, uint8_t town, uint8_t type);
    // One day's delivery into the record's town.
    void DailyUpdate();

    static uint32_t GetSaveSize() { return kSaveSize; }
    static uint32_t GetLoadSize(uint32_t version) { return fields::SizeOf(SaveLayout(), version); }
    static fields::Layout<CTownExtraRecord> SaveLayout();
    void Save(ByteWriter& w) const;
    // Reads one record of the given section version; false when the reader ran out.
    [[nodiscard]] bool Load(ByteReader& r, uint32_t version);

    bool operator==(const CTownExtraRecord&) const = default;

    uint32_t m_amount = 0;       // delivered today
    uint16_t m_maximumRate = 0;  // at most 1024
    uint16_t m_currentRate = 0;
    uint8_t m_type = 0;  // workforce type
    uint8_t m_town = 0;
    uint16_t m_value = 0;  // kept and saved, read by nothing
};
