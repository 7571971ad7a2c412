// The tavern block of the town record: its reset and save layout, and the daily coming
// and going of its visitors.
#include "common/ByteIO.h"
#include "common/SaveVersions.h"
#include "world/Town.h"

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

// The tavern's daily coming and going is built with the tavern.
void CTown::UpdateTavernSlots() {}

// The captains waiting in taverns come with the tavern's people; until then none waits.
uint16_t CTown::FindTavernCaptain(uint32_t) { return kNone16; }

bool CTown::RemoveTavernCaptain(uint16_t) { return false; }
