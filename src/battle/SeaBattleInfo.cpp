// What the local player sees of the battle list: the information parchment of a battle whose
// marker was clicked on the sea chart and its answer, the battle shown again after a game was
// loaded, and leaving the shown battle. All of it is this machine's own; the battles change
// only through the commands it posts.
#include <cstring>

#include "battle/BattleShip.h"
#include "battle/SeaBattle.h"
#include "battle/SeaBattleList.h"
#include "common/BoundedText.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"

namespace {

constexpr int kFirstAnswerButton = 0;  // the parchment's answer 10

// The fleet ships of an entry: its first ship, then along its convoy's member links.
template <class Fn> void ForEachEntryShip(const CSeaBattle& battle, int entry, Fn fn) {
    uint32_t index = battle.m_entryFirstShip[entry];
    const CShip* ship = g_Fleet.GetShip(index);
    if (!ship)
        return;
    const uint16_t convoy = ship->m_convoy;
    const bool inConvoy = g_Fleet.GetConvoy(convoy) != nullptr;
    // The walk is bounded by the fleet's size, so a broken member chain cannot loop.
    for (size_t n = 0; ship && n < g_Fleet.m_ships.size(); ++n) {
        fn(*ship);
        if (!inConvoy)
            return;
        index = ship->m_nextInList;
        ship = g_Fleet.GetShip(index);
        if (ship && ship->m_convoy != convoy)
            return;
    }
}

// The trader of the entry of the first participant in a side's list; the no-trader value
// when the side has none.
uint16_t FirstParticipantTrader(const CSeaBattle& battle, int side) {
    const CBattleShip* first = battle.GetShip(battle.SideHead(side));
    if (!first || first->m_entry >= battle.m_entryCount)
        return CSeaBattle::kNoTrader;
    return battle.m_entryTrader[first->m_entry];
}

class InfoText {
public:
    void Add(const char* piece) { m_text.Append(piece); }
    void AddShip(const CShip& ship) {
        const std::string_view name(ship.m_name, strnlen(ship.m_name, sizeof ship.m_name));
        std::string line(name);
        line += '\n';
        m_text.Append(line);
    }
    // The ships of a side's entries that pass the test, entry by entry.
    template <class Keep> void AddSideShips(const CSeaBattle& battle, int side, Keep keep) {
        for (int e = 0; e < battle.m_entryCount; ++e)
            if (battle.m_entrySide[e] == side)
                ForEachEntryShip(battle, e, [&](const CShip& ship) {
                    if (keep(ship))
                        AddShip(ship);
                });
    }
    template <class Keep> bool AnyShip(const CSeaBattle& battle, int side, Keep keep) const {
        bool any = false;
        for (int e = 0; e < battle.m_entryCount; ++e)
            if (battle.m_entrySide[e] == side)
                ForEachEntryShip(battle, e, [&](const CShip& ship) { any = any || keep(ship); });
        return any;
    }
    const std::string& Text() const { return m_text.Text(); }

private:
    CBoundedText m_text{CSeaBattleList::kInfoTextLimit};
};

}  // namespace

std::string CSeaBattleList::BattleInfoText(const CSeaBattle& battle) {
    const uint32_t local = CSeaBattle::LocalPlayer();
    int ownSide = -1;
    for (int e = 0; e < battle.m_entryCount && ownSide < 0; ++e)
        if (battle.m_entryTrader[e] == local)
            ownSide = battle.m_entrySide[e];

    InfoText text;
    text.Add("\\f1_\n\\c\\f3_Sea battle\n\\l\\f1_");
    auto owned = [](uint32_t trader) {
        return [trader](const CShip& ship) { return ship.m_owner == trader; };
    };
    auto notOwned = [](uint32_t trader) {
        return [trader](const CShip& ship) { return ship.m_owner != trader; };
    };
    if (ownSide >= 0) {
        const int enemySide = 1 - ownSide;
        text.Add("\n\\f0_Own ships:\n\\f1_");
        text.AddSideShips(battle, ownSide, owned(local));
        if (text.AnyShip(battle, ownSide, notOwned(local))) {
            text.Add("\n\\f0_Escort:\n\\f1_");
            text.AddSideShips(battle, ownSide, notOwned(local));
        }
        text.Add("\n\\f0_Enemy ships:\n\\f1_");
        text.AddSideShips(battle, enemySide, owned(FirstParticipantTrader(battle, enemySide)));
    } else {
        text.Add("\n\\f0_Convoy leader:\n\\f1_");
        text.AddSideShips(battle, 0, owned(FirstParticipantTrader(battle, 0)));
        if (text.AnyShip(battle, 0, owned(local))) {
            text.Add("\n\\f0_Own ships:\n\\f1_");
            text.AddSideShips(battle, 0, owned(local));
        }
        text.Add("\n\\f0_Enemy ships:\n\\f1_");
        text.AddSideShips(battle, 1, owned(FirstParticipantTrader(battle, 1)));
    }
    return text.Text();
}

void CSeaBattleList::ShowBattleInfo(uint32_t slot) {
    // In a hot-seat game the answer to an earlier information is taken first.
    if (CurrentSession().IsHotSeat())
        TickInformation();
    const CSeaBattle* battle = GetBattle(slot);
    if (!battle || battle->m_ended || m_parchmentBusy)
        return;
    m_infoSlot = static_cast<uint8_t>(slot);
    m_infoText = BattleInfoText(*battle);

    ParchmentRequest request;
    request.text = m_infoText.c_str();
    request.aspect = 1.375f;
    request.closable = 1;
    request.width = 200;
    request.trader = 255;
    request.sealPicture = 255;
    IParchmentView& parchment = *Views().parchment;
    parchment.Show(request);
    // Pending while the parchment took the request and shows it.
    m_infoPending = m_parchmentBusy = parchment.IsVisible() ? 1 : 0;
}

void CSeaBattleList::TickInformation() {
    if (!m_infoPending)
        return;
    IParchmentView& parchment = *Views().parchment;
    CSeaBattle* battle = GetBattle(m_infoSlot);
    if (!parchment.IsVisible()) {
        if (battle && parchment.ClosingButton() == kFirstAnswerButton)
            battle->EnterView();
        m_infoPending = 0;
        m_parchmentBusy = 0;
        return;
    }
    if (!battle) {
        parchment.CloseTop();
        m_infoPending = 0;
        m_parchmentBusy = 0;
    }
}

void CSeaBattleList::ShowPendingBattle(uint32_t trader) {
    m_shownBattle = kNoSlot;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const CSeaBattle* battle = m_battles[slot].get();
        if (!battle)
            continue;
        for (int e = 0; e < battle->m_entryCount; ++e)
            if (battle->m_entryTrader[e] == trader && !battle->m_entryComputer[e])
                m_shownBattle = static_cast<uint8_t>(slot);
    }
    CSeaBattle* shown = GetBattle(m_shownBattle);
    if (!shown)
        return;
    shown->ShowMap();
    Views().townView->SetShown(true);
    Views().navMap->SetShown(false);
    shown->PlaceObstacleTiles();
    shown->CreateClouds();
}

void CSeaBattleList::LeaveShownBattle() {
    if (CSeaBattle* shown = GetBattle(m_shownBattle))
        shown->LeaveView();
}
