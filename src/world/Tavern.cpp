// The tavern block of the town record: its reset and save layout, the daily coming and going
// of its visitors, and who of them the local player can meet.
#include <cmath>
#include <cstring>

#include "common/ByteIO.h"
#include "common/GameTime.h"
#include "common/SaveVersions.h"
#include "common/SessionLink.h"
#include "fleet/EventQueue.h"
#include "world/TavernTables.h"
#include "world/Town.h"
#include "world/WorldChains.h"

void CTown::ResetTavern() { m_tavern = TownTavern{}; }

namespace {
using Tv = TownTavern;
using fields::Member;
using fields::Wire;

// Older taverns had no traveller: the byte that stood for one is passed over.
void NoTraveller(Tv& t, uint32_t) { t.traveller = 0; }

// Read from the tavern's own version on; older towns reset the tavern instead.
constexpr fields::Field<Tv> kLayout[] = {
    fields::Pad<Tv>(16).Until(kSaveVersionHarbourGuard),
    Member<&Tv::informant>(Wire::U8),
    Member<&Tv::spare>(Wire::U8),
    Member<&Tv::captainListHead>(Wire::U16),
    Member<&Tv::deliveryOrders>(Wire::U16),
    // Before the traveller: the four visitor bytes, then 4 spare bytes.
    Member<&Tv::burglar>(Wire::U8).Since(kSaveVersionTavernVisitors).Until(kSaveVersionTraveller).Default(0),
    Member<&Tv::weaponsDealer>(Wire::U8)
        .Since(kSaveVersionTavernVisitors)
        .Until(kSaveVersionTraveller)
        .Default(0),
    Member<&Tv::surplusBuyer>(Wire::U8)
        .Since(kSaveVersionTavernVisitors)
        .Until(kSaveVersionTraveller)
        .Default(255),
    Member<&Tv::traveller>(Wire::U8)
        .Since(kSaveVersionTavernVisitors)
        .Until(kSaveVersionTraveller)
        .WriteOnly(),
    fields::Fixup<Tv>(&NoTraveller).Until(kSaveVersionTraveller),
    fields::Pad<Tv>(4).Since(kSaveVersionSmithy).Until(kSaveVersionTraveller),
    Member<&Tv::travellerDestination>(Wire::U8).Since(kSaveVersionTraveller).Default(0),
    Member<&Tv::travellerSpare>(Wire::U8).Since(kSaveVersionTraveller).Default(0),
    Member<&Tv::travellerFare>(Wire::U16).Since(kSaveVersionTraveller).Default(0),
    Member<&Tv::travellerDeadline>(Wire::U32).Since(kSaveVersionTraveller).Default(0),
    Member<&Tv::burglar>(Wire::U8).Since(kSaveVersionTraveller),
    Member<&Tv::weaponsDealer>(Wire::U8).Since(kSaveVersionTraveller),
    Member<&Tv::surplusBuyer>(Wire::U8).Since(kSaveVersionTraveller),
    Member<&Tv::traveller>(Wire::U8).Since(kSaveVersionTraveller),
};
}  // namespace

fields::Layout<TownTavern> TownTavern::SaveLayout() { return kLayout; }

namespace {
uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

// A visitor byte: 0 absent, 255 present and free, anything else the trader who has him.
constexpr uint8_t kAbsent = 0;
constexpr uint8_t kFree = 255;

// A traveller whose deadline is nearer than this is no longer offered.
constexpr int64_t kTravellerNotice = 9 * int64_t{kTicksPerDay};
// A fresh delivery order gives this long.
constexpr uint32_t kDeliveryTerm = 4672;

// Offsets of the delivery order's fields in its event record.
constexpr int kOrderTown = 8;
constexpr int kOrderDeadline = 12;
constexpr int kOrderTrader = 22;

uint32_t CountOffices(const CTown& town) {
    uint32_t offices = 0;
    for ([[maybe_unused]] uint16_t k : TownKontors(town))
        ++offices;
    return offices;
}

// The delivery order of a tavern slot; null when the slot names no record of that type.
const EventRecord* DeliveryOrder(uint16_t slot) {
    const EventRecord* record = g_EventQueue.GetRecord(slot);
    return record && record->m_type == EREIGNIS_LIEFERUNG ? record : nullptr;
}
}  // namespace

void CTown::UpdateTavernSlots() {
    TownTavern& t = m_tavern;

    // The burglar comes only to a town with three offices or more, the more often the more
    // beggars and the fewer guards it has.
    if (CountOffices(*this) < 3) {
        t.burglar = kAbsent;
    } else if (t.burglar == kAbsent || t.burglar == kFree) {
        float f = 1.0f + 0.01f * static_cast<float>(m_citizens[CITIZENS_BEGGARS]);
        // A town without people has no guard to fear.
        if (m_population > 0)
            f -= 500.0f * static_cast<float>(m_guardStanding[0]) / static_cast<float>(m_population);
        if (f >= 30.0f) {
            t.burglar = kFree;
        } else {
            const float c = f / 30.0f;
            const float g = static_cast<float>(g_World.m_day) * c;
            t.burglar = g - std::trunc(g) < c ? kFree : kAbsent;
        }
    }

    if (t.traveller == kFree && static_cast<int64_t>(t.travellerDeadline) <
                                    static_cast<int64_t>(g_World.GetTick()) + kTravellerNotice)
        t.traveller = kAbsent;

    if (t.surplusBuyer == kAbsent || t.surplusBuyer == kFree) {
        const uint32_t day = static_cast<uint32_t>(m_index) + g_World.m_day;
        const uint32_t poor = static_cast<uint32_t>(m_citizens[CITIZENS_POOR]);
        t.surplusBuyer = ((day ^ poor) & 3) == 0 ? kFree : kAbsent;
    }
}

bool CTown::IsBurglarAvailable() const {
    const uint8_t b = m_tavern.burglar;
    if (b != kFree)
        return b == LocalPlayer();
    return CountOffices(*this) >= 2;
}

bool CTown::TakeBurglar(uint8_t trader) {
    if (m_tavern.burglar == trader)
        return true;
    if (m_tavern.burglar != kFree)
        return false;
    m_tavern.burglar = trader;
    return true;
}

bool CTown::IsTavernSlot3Free() const {
    return m_tavern.traveller == kFree || m_tavern.traveller == LocalPlayer();
}

bool CTown::IsWeaponsDealerAvailable() const {
    if (!IsUnderSiege()) {
        bool stocked = false;
        for (int g = GOOD_SWORD; g <= GOOD_CARBINE; ++g)
            stocked = stocked || m_goods.m_stock[g] > 9;
        if (!stocked)
            return false;
    }
    return m_tavern.weaponsDealer == kFree || m_tavern.weaponsDealer == LocalPlayer();
}

bool CTown::IsSurplusBuyerAvailable() const {
    const uint8_t b = m_tavern.surplusBuyer;
    if (b != kFree && b != LocalPlayer())
        return false;
    for (int g = 0; g < kTradeGoodsCount; ++g)
        if ((kSurplusGoodsMask >> g & 1) != 0 &&
            int64_t{m_goods.m_stock[g]} > int64_t{T(g, 1)} + kSurplusMargin)
            return true;
    return false;
}

bool CTown::FindPlayerTavernEvent() const {
    for (uint16_t slot : m_tavern.deliveryOrders)
        if (const EventRecord* order = DeliveryOrder(slot); order && order->U8(kOrderTrader) == LocalPlayer())
            return true;
    return false;
}

void CTown::GetTavernEventInfo(uint8_t (&payload)[kDeliveryPayloadSize], uint16_t& index) const {
    for (uint16_t slot : m_tavern.deliveryOrders) {
        const EventRecord* order = DeliveryOrder(slot);
        if (order && order->U8(kOrderTrader) == LocalPlayer()) {
            std::memcpy(payload, order->m_payload, kDeliveryPayloadSize);
            index = slot;
            return;
        }
    }
    EventRecord fresh;
    fresh.SetU8(kOrderTown, m_index);
    fresh.SetU32(kOrderDeadline, g_World.GetTick() + kDeliveryTerm);
    fresh.SetU8(kOrderTrader, static_cast<uint8_t>(LocalPlayer()));
    std::memcpy(payload, fresh.m_payload, kDeliveryPayloadSize);
    index = kNone16;
}
