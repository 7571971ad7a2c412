#pragma once
// The walkers of one citizen class in the shown town: the figures' ids in three consecutive
// parts, the active ones (wandering), the arriving ones (on an arrival path) and the leaving
// ones (on a through path), with the times of the class's next arrival and departure.
#include <cstdint>
#include <vector>

// The pools in the view's order and their creature types.
enum WalkerPoolIndex { kPoolBeggars, kPoolPoor, kPoolWealthy, kPoolRich, kWalkerPoolCount };
constexpr uint32_t kWalkerPoolTypes[kWalkerPoolCount] = {4, 0, 1, 2};
// The town's class counts (rich, wealthy, poor, beggars) by pool.
constexpr int kWalkerPoolClass[kWalkerPoolCount] = {3, 2, 1, 0};

// The pool of a creature type, -1 for a type without one.
int WalkerPoolOfType(uint32_t type);

// Arrival or departure rate of a class that has count figures now and had previous before the
// town's last daily update: the growth (or the loss) plus 10; and the interval of a rate
// (2000000 / rate milliseconds: 200 s for an unchanged class).
uint32_t WalkerArrivalRate(int32_t count, int32_t previous);
uint32_t WalkerDepartureRate(int32_t count, int32_t previous);
uint32_t WalkerInterval(uint32_t rate);

// The wall places of `missing` new defenders among `places` places in lot order: the k-th goes
// to (rand mod places + places x k) / missing, so the places never go back.
class CRandom;
std::vector<uint32_t> ChooseWallPlaces(uint32_t places, uint32_t missing, CRandom& random);

class WalkerPool {
public:
    static constexpr uint16_t kGrowth = 100;

    uint16_t Active() const { return m_active; }
    uint16_t Arriving() const { return m_arriving; }
    uint16_t Leaving() const { return m_leaving; }
    uint16_t Size() const { return static_cast<uint16_t>(m_active + m_arriving + m_leaving); }
    uint16_t Capacity() const { return static_cast<uint16_t>(m_ids.size()); }
    uint16_t At(uint16_t index) const { return index < Size() ? m_ids[index] : 0; }
    // The index of a figure, -1 when the pool does not hold it.
    int Find(uint16_t id) const;

    // A figure joins at the end of its part; false when the pool is full to the u16 limit.
    bool AddActive(uint16_t id);
    bool AddArriving(uint16_t id);
    bool AddLeaving(uint16_t id);
    // Takes the figure at the index out; the last entries of its part and of the parts after
    // it close the gap, and the freed slot is cleared.
    void Remove(uint16_t index);
    // An arriving figure that reached the town's lots: it swaps places with the first arriving
    // entry, which becomes the last active one.
    void ArrivingToActive(uint16_t index);
    // An active figure that set off toward a gate joins the leaving part.
    void ActiveToLeaving(uint16_t index);
    // The leaving part joins the arriving part (the town is attacked).
    void JoinLeavingToArriving();
    void Clear();

    uint32_t m_nextArrival = 0;
    uint32_t m_nextDeparture = 0;

private:
    bool Grow();

    std::vector<uint16_t> m_ids;
    uint16_t m_active = 0;
    uint16_t m_arriving = 0;
    uint16_t m_leaving = 0;
};
