/*
 * Keeps a class's figure ids in one vector whose active, arriving and leaving parts are marked off
 * by three counts alone. A figure changes part by moving single ids across the borders, so the
 * order within a part is not kept and an index is good only until the next change. The free
 * functions turn a class's growth or loss into intervals and spread new defenders over the wall.
 */
#include "townview/WalkerPool.h"

#include <algorithm>
#include <utility>

#include "common/Random.h"

int WalkerPoolOfType(uint32_t type) {
    for (int k = 0; k < kWalkerPoolCount; ++k)
        if (kWalkerPoolTypes[k] == type)
            return k;
    return -1;
}

uint32_t WalkerArrivalRate(int32_t count, int32_t previous) {
    // The subtraction runs in 64 bits because the difference of two int32 values can overflow 32.
    return static_cast<uint32_t>(std::max<int64_t>(int64_t{count} - previous, 0) + 10);
}

uint32_t WalkerDepartureRate(int32_t count, int32_t previous) {
    return static_cast<uint32_t>(std::max<int64_t>(int64_t{previous} - count, 0) + 10);
}

// A class grown from 30 to 50 has an arrival rate of 20 + 10 = 30, so 2000000 / 30 = 66666 ms.
uint32_t WalkerInterval(uint32_t rate) { return rate ? 2000000u / rate : 2000000u; }

int WalkerPool::Find(uint16_t id) const {
    for (uint16_t i = 0; i < Size(); ++i)
        if (m_ids[i] == id)
            return i;
    return -1;
}

bool WalkerPool::Grow() {
    if (Size() < m_ids.size())
        return true;
    // Indexes and counts are u16, so growth stops at 65500 slots; the Add methods then return
    // false and change nothing.
    if (m_ids.size() + kGrowth > 0xFFFF)
        return false;
    m_ids.resize(m_ids.size() + kGrowth, 0);
    return true;
}

bool WalkerPool::AddLeaving(uint16_t id) {
    if (!Grow())
        return false;
    m_ids[Size()] = id;
    ++m_leaving;
    return true;
}

bool WalkerPool::AddArriving(uint16_t id) {
    if (!Grow())
        return false;
    // The first leaving entry moves to the end to make room at the end of the arriving part.
    const uint16_t at = static_cast<uint16_t>(m_active + m_arriving);
    m_ids[Size()] = m_ids[at];
    m_ids[at] = id;
    ++m_arriving;
    return true;
}

bool WalkerPool::AddActive(uint16_t id) {
    if (!Grow())
        return false;
    // With one figure in each part, [A, C, E] and a new X: E goes to the end, C takes E's slot and
    // X takes C's, giving [A, X, C, E]. Moving from the back forward keeps any id from being
    // overwritten.
    const uint16_t firstLeaving = static_cast<uint16_t>(m_active + m_arriving);
    m_ids[Size()] = m_ids[firstLeaving];
    m_ids[firstLeaving] = m_ids[m_active];
    m_ids[m_active] = id;
    ++m_active;
    return true;
}

void WalkerPool::Remove(uint16_t index) {
    if (index >= Size())
        return;
    const uint16_t endActive = m_active;
    const uint16_t endArriving = static_cast<uint16_t>(m_active + m_arriving);
    const uint16_t end = Size();
    // Each move fills the hole left by the one before. Removing A from active A B, arriving C D,
    // leaving E F gives B, D C, F E and a cleared slot.
    if (index < endActive) {
        // The last active entry fills the gap; the first arriving and the first leaving entry
        // move down to close their parts.
        m_ids[index] = m_ids[endActive - 1];
        if (m_arriving)
            m_ids[endActive - 1] = m_ids[endArriving - 1];
        if (m_leaving)
            m_ids[endArriving - 1] = m_ids[end - 1];
        --m_active;
    } else if (index < endArriving) {
        m_ids[index] = m_ids[endArriving - 1];
        if (m_leaving)
            m_ids[endArriving - 1] = m_ids[end - 1];
        --m_arriving;
    } else {
        m_ids[index] = m_ids[end - 1];
        --m_leaving;
    }
    m_ids[end - 1] = 0;
}

void WalkerPool::ArrivingToActive(uint16_t index) {
    if (index < m_active || index >= m_active + m_arriving)
        return;
    std::swap(m_ids[index], m_ids[m_active]);
    ++m_active;
    --m_arriving;
}

void WalkerPool::ActiveToLeaving(uint16_t index) {
    if (index >= m_active)
        return;
    const uint16_t id = m_ids[index];
    // The id is read beforehand because Remove overwrites its slot. Remove also frees a slot, so
    // the add cannot fail for lack of room. Another figure may now stand at this index, which a
    // loop over the active part must allow for.
    Remove(index);
    AddLeaving(id);
}

void WalkerPool::JoinLeavingToArriving() {
    // The two parts are neighbours, so moving the border is enough and no id changes place.
    m_arriving = static_cast<uint16_t>(m_arriving + m_leaving);
    m_leaving = 0;
}

void WalkerPool::Clear() {
    m_ids.clear();
    m_ids.shrink_to_fit();
    m_active = m_arriving = m_leaving = 0;
    m_nextArrival = m_nextDeparture = 0;
}

std::vector<uint32_t> ChooseWallPlaces(uint32_t places, uint32_t missing, CRandom& random) {
    std::vector<uint32_t> chosen;
    if (places == 0 || missing == 0)
        return chosen;
    for (uint32_t k = 0; k < missing; ++k) {
        const uint64_t draw = static_cast<uint32_t>(random.Next()) % places;
        // With 10 places, 3 missing and draws 7, 1, 9 the places are 7/3 = 2, 11/3 = 3 and 29/3 =
        // 9. The result stays below places; with more defenders than places some repeat.
        chosen.push_back(static_cast<uint32_t>((draw + uint64_t{places} * k) / missing));
    }
    return chosen;
}
