// The dispatch table of the 46 event types, and the handlers still to be written: each is an
// empty function until its own code lands, which frees its record.
#include "fleet/ControlEvent.h"
#include "fleet/EventQueue.h"
#include "fleet/MissionScript.h"
#include "fleet/WeatherControl.h"
#include "world/Town.h"

namespace {

// These wrappers give the queue's member handlers the plain function form that the table stores
// and Dispatch calls. They pass the record's index, not a pointer, because a handler may schedule
// new events, and the growing pool then moves the records.
uint32_t MayorElection(CEventQueue& queue, uint16_t index, uint32_t now) {
    return queue.HandleMayorElection(index, now);
}
uint32_t Control(CEventQueue& queue, uint16_t index, uint32_t now) { return queue.HandleControl(index, now); }
// The member adds a week to the record's previous due tick, not to now, so a pass that comes late
// does not shift the weekly rhythm.
uint32_t ShipyardQuality(CEventQueue& queue, uint16_t index, uint32_t now) {
    return queue.HandleShipyardQuality(index, now);
}
uint32_t WeatherControl(CEventQueue& queue, uint16_t index, uint32_t now) {
    return queue.HandleWeatherControl(index, now);
}
// The member returns 0 and the table lists the type as F, so the record serves once and is then
// freed.
uint32_t IceEnd(CEventQueue& queue, uint16_t index, uint32_t now) { return queue.HandleIceEnd(index, now); }
uint32_t TraderPass(CEventQueue& queue, uint16_t index, uint32_t now) {
    return queue.HandleTraderPass(index, now);
}
uint32_t NewKontor(CEventQueue& queue, uint16_t index, uint32_t now) {
    return queue.HandleNewKontor(index, now);
}
uint32_t ShipOrder(CEventQueue& queue, uint16_t index, uint32_t now) {
    return queue.HandleShipOrder(index, now);
}
// Listed as R, so the value handed through decides the record's fate: 0 frees it, anything else
// links it back in by its due tick. For LoanUpdater, listed as K, Dispatch ignores the value.
uint32_t Loan(CEventQueue& queue, uint16_t index, uint32_t now) { return queue.HandleLoan(index, now); }
uint32_t LoanUpdater(CEventQueue& queue, uint16_t index, uint32_t now) {
    return queue.HandleLoanUpdater(index, now);
}
uint32_t Shares(CEventQueue& queue, uint16_t index, uint32_t now) { return queue.HandleShares(index, now); }
uint32_t BusinessPlanner(CEventQueue& queue, uint16_t index, uint32_t now) {
    return queue.HandleBusinessPlanner(index, now);
}
uint32_t AldermanElection(CEventQueue& queue, uint16_t index, uint32_t now) {
    return queue.HandleAldermanElection(index, now);
}
uint32_t Diet(CEventQueue& queue, uint16_t index, uint32_t now) { return queue.HandleDiet(index, now); }
uint32_t Blockade(CEventQueue& queue, uint16_t index, uint32_t now) {
    return queue.HandleBlockade(index, now);
}

// The town number comes straight from the event's payload, so it is checked before it indexes
// g_Towns; a number out of range holds no election, yet the record still moves on to its next
// date.
void HoldElection(uint8_t town) {
    if (town < kTownCount)
        g_Towns[town].HoldMayorElection();
}

// R lets the handler's return value decide, K keeps the record whatever is returned, F frees it
// likewise. A handler under K must move m_due past the current tick, or its record runs again in
// the same pass until Dispatch reaches its limit and defers it.
constexpr EventOutcome R = EventOutcome::Result;
constexpr EventOutcome K = EventOutcome::Keep;
constexpr EventOutcome F = EventOutcome::Free;

// Dispatch indexes the entries by event type, so the order is binding: counted from 0,
// RunMissionScript stands at 27 and gets the records of type 27. An entry put in the middle would
// shift all later types to the wrong handler. A null handler with F means that a due record is
// just freed. The last row is positional too and fills the parts that the member handlers call.
const EventTable kGameTable = {
    {
        {"EREIGNIS_PFEFFER", HandlePepper, R},
        {"EREIGNIS_KREDITE", Loan, R},
        {"EREIGNIS_BM_WAHL", MayorElection, K},
        {"EREIGNIS_CONTROL", Control, K},
        {"EREIGNIS_HANDLER", TraderPass, R},
        {"EREIGNIS_ANKLAGE", HandleAccusation, R},
        {"EREIGNIS_WERFTQUALITAET", ShipyardQuality, K},
        {"EREIGNIS_STADTFEST", HandleTownFeast, F},
        {"EREIGNIS_KAPITAENUPDATE", HandleCaptainUpdate, K},
        {"EREIGNIS_MISSERNTE", HandleCropFailure, R},
        {"EREIGNIS_VERSTEIGERUNG", HandleAuction, R},
        {"EREIGNIS_SCHIFFNEUBAU", nullptr, F},
        {"EREIGNIS_GEBURTSTAG", nullptr, F},
        {"EREIGNIS_WETTERKONTROLLE", WeatherControl, K},
        {"EREIGNIS_ENDBEDINGUNG", HandleObjective, R},
        {"EREIGNIS_EINBRECHER", HandleBurglar, R},
        {"EREIGNIS_REISENDER", HandleTraveller, R},
        {"EREIGNIS_LIEFERUNG", HandleDeliveryOrder, R},
        {"EREIGNIS_EXPEDITION", HandleExpedition, R},
        {"EREIGNIS_SPIELERANGEBOT", HandlePlayerOfferWatch, R},
        {"EREIGNIS_HOTSEATSPIELER", HandleHotSeatPlayer, EventOutcome::HotSeat},
        {"EREIGNIS_SPIELERHEIRAT", HandleWedding, R},
        {"EREIGNIS_WERBER", HandleMarriageBroker, K},
        {"EREIGNIS_NEUEBRAUT", HandleSpouseProposal, F},
        {"EREIGNIS_ANTEILE", Shares, R},
        {"EREIGNIS_KREDITUPDATER", LoanUpdater, K},
        {"EREIGNIS_NEUESEELEUTE", HandleNewSailors, K},
        {"EREIGNIS_MISSION", RunMissionScript, R},
        {"EREIGNIS_SEUCHEINDERSTADT", HandlePlague, R},
        {"EREIGNIS_FEUERINDERSTADT", HandleTownFire, R},
        {"EREIGNIS_AKTIONDERSTADT", HandleTownAction, R},
        {"EREIGNIS_STADTLOGIK", HandleTownLogic, R},
        {"EREIGNIS_AELDERMANNWAHL", AldermanElection, K},
        {"EREIGNIS_HANSETAG", Diet, R},
        {"EREIGNIS_STADTANGEBOTE", HandleDeliveryOffers, K},
        {"EREIGNIS_EISFELDENDE", IceEnd, F},
        {"EREIGNIS_BLOCKADE", Blockade, R},
        {"EREIGNIS_TURMFEUER", HandleTowerFire, R},
        {"EREIGNIS_BELAGERUNGSFEUER", HandleSiegeFire, R},
        {"EREIGNIS_KAPITAEN_ABSCHIED", HandleCaptainLeaves, R},
        {"EREIGNIS_KAPITAEN_ABWERBEN", nullptr, F},
        {"EREIGNIS_KAPITAEN_FREIGEBEN", nullptr, F},
        {"computer trader's new trading office", NewKontor, K},
        {"computer trader's ship order", ShipOrder, K},
        {"computer traders' businesses", BusinessPlanner, K},
        {"computer trader's auction bid", HandleAuctionFollower, R},
    },
    {HoldElection, ControlEventPart, RunShipyardQuality, RunWinter, RunStorm, RunIcebergs, RunHarbourIce},
};

}  // namespace

// The working copy that Dispatch and the member handlers read at each call, so a changed entry
// takes effect from the next lookup while kGameTable stays as it was.
EventTable g_EventTable = kGameTable;

// Puts back all entries and parts at once; records already queued are untouched and run with the
// restored handlers.
void RestoreEventTable() { g_EventTable = kGameTable; }
