#pragma once
// The day's labour requests of the businesses: each a business key and a count of workers.
// A key 0..20 names the town's own business of that workforce type; a negative key is the
// bitwise complement of an office business's index in the world's business pool. The town's
// worker assignment serves them; the town's daily update empties the list first.
#include <cstdint>

struct LabourRequest {
    int16_t key;
    uint8_t count;  // 1..12
};

class CLabourRequestList {
public:
    static constexpr int kMaxRequests = 63;
    static constexpr int kMaxCount = 12;

    // Adds a request; ignored when full or when count <= 0; counts above 12 are stored as 12.
    // Returns the list size.
    int Push(int16_t key, int count);
    // Sum of the listed counts.
    int GetTotal() const;
    void Clear() { m_size = 0; }
    int Size() const { return m_size; }
    const LabourRequest& operator[](int i) const { return m_entries[i]; }

private:
    LabourRequest m_entries[kMaxRequests] = {};
    int m_size = 0;
};

extern CLabourRequestList g_LabourRequests;
