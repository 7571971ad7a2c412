// The tavern block of the town record: its reset and save layout, and the daily coming
// and going of its visitors.
#include "common/ByteIO.h"
#include "world/Town.h"

void CTown::ResetTavern() {
    m_tavern = TownTavern{};
}

void CTown::SaveTavern(ByteWriter& w) const {
    const TownTavern& t = m_tavern;
    w.U8(t.informant);
    w.U8(t.spare);
    w.U16(t.captainListHead);
    w.U16(t.deliveryOrders[0]);
    w.U16(t.deliveryOrders[1]);
    w.U8(t.travellerDestination);
    w.U8(t.travellerSpare);
    w.U16(t.travellerFare);
    w.U32(t.travellerDeadline);
    w.U8(t.burglar);
    w.U8(t.weaponsDealer);
    w.U8(t.surplusBuyer);
    w.U8(t.traveller);
}

// Called for section versions 11 and up; older sections reset the tavern instead.
bool CTown::LoadTavern(ByteReader& r, uint32_t v) {
    TownTavern& t = m_tavern;
    if (v <= 61) r.Skip(16);
    t.informant = r.U8();
    t.spare = r.U8();
    t.captainListHead = r.U16();
    t.deliveryOrders[0] = r.U16();
    t.deliveryOrders[1] = r.U16();
    if (v < 34) {
        if (v >= 13) {
            t.burglar = r.U8();
            t.weaponsDealer = r.U8();
            t.surplusBuyer = r.U8();
            t.traveller = r.U8();
        } else {
            t.burglar = 0;
            t.weaponsDealer = 0;
            t.surplusBuyer = 255;
            t.traveller = 0;
        }
        t.travellerDestination = 0;
        t.travellerSpare = 0;
        t.travellerFare = 0;
        t.travellerDeadline = 0;
        t.traveller = 0;
        if (v >= 17) r.Skip(4);
    } else {
        t.travellerDestination = r.U8();
        t.travellerSpare = r.U8();
        t.travellerFare = r.U16();
        t.travellerDeadline = r.U32();
        t.burglar = r.U8();
        t.weaponsDealer = r.U8();
        t.surplusBuyer = r.U8();
        t.traveller = r.U8();
    }
    return r.Ok();
}

// The tavern's daily coming and going is built with the tavern.
void CTown::UpdateTavernSlots() {}
