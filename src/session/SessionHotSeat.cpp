// How the world gets the attention of the player an event concerns: the notice, the drop from
// fast to normal speed and the move of the view in single and network play; in hot seat the
// stop of world time and the queue of players waiting for the turn, and the change of turn.
#include <cstdio>

#include "common/GameTime.h"
#include "common/MessageSink.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"
#include "session/SessionTexts.h"
#include "world/MessageList.h"
#include "world/World.h"
#include "world/WorldChains.h"

namespace {
constexpr uint32_t kTownTraderCount = kTownCount;
// Modes of an interruption: 1 never interrupts a hot-seat game; 0xFF shows the notice without
// touching the speed (and queues as usual in hot seat).
constexpr uint8_t kModeNotInHotSeat = 1;
constexpr uint8_t kModeNoticeOnly = 0xFF;
// The newest lines of the letter ticker that a change of turn takes away.
constexpr int kTickerLinesOfATurn = 5;

bool ValidTrader(uint32_t trader) { return trader < g_World.GetTraderCount(); }

// Towns whose place stays the town itself when the trader has an office or a ship there.
bool KeepsTownPlace(uint32_t town) { return town == 0 || town == 4 || town == 12; }

// Whether the trader has a trading office in the town or one of its ships lies there.
bool TraderPresentIn(uint32_t trader, uint32_t town) {
    if (!ValidTrader(trader))
        return false;
    if (g_World.FindKontor(static_cast<uint16_t>(trader), static_cast<uint16_t>(town), false))
        return true;
    for (uint16_t s : TraderShips(*g_World.GetTrader(static_cast<uint16_t>(trader)))) {
        const CShip* ship = g_Fleet.GetShip(s);
        if (ship && ship->m_state < kShipStateInPortLimit && ship->m_currentTown == town)
            return true;
    }
    return false;
}

// Kinds whose row is a ship that the ship list selects after the view has moved.
bool SelectsShip(uint32_t kind) {
    return kind == 0 || (kind >= 3 && kind <= 8) || kind == 10 || kind == 11 || kind == 14 ||
           (kind >= 30 && kind <= 33);
}

// After the view has moved: the ship of the notice selected in the ship list.
void SelectNoticeShip(uint32_t kind, uint32_t row) {
    if (SelectsShip(kind))
        if (const CShip* ship = g_Fleet.GetLiveShip(row))
            Views().shipList->SelectShip(static_cast<uint16_t>(row), ship->m_convoy != kNone16);
}

// The game screen shows the chart: chart shown and enabled, town view hidden and disabled.
void SwitchToChart() {
    Views().navMap->SetShown(true);
    Views().townView->SetShown(false);
}
void SwitchToTownView() {
    Views().townView->SetShown(true);
    Views().navMap->SetShown(false);
}
}  // namespace

void CGameSession::InterruptForEvent(uint32_t trader, uint32_t mode, uint32_t placeX, uint32_t placeY,
                                     uint32_t noticeKind, uint32_t noticeRow) {
    const uint8_t how = static_cast<uint8_t>(mode);
    if (m_hotSeat != 0) {
        if (how == kModeNotInHotSeat)
            return;
        // A slot for a trader that is none would wait for ever; time stops all the same and
        // runs again after the step.
        const bool valid = ValidTrader(trader);
        if (m_running && valid)
            m_currentPlayer = trader;
        m_speedMode = kSpeedNormal;
        m_running = 0;
        if (!valid)
            return;
        PendingTurn* empty = nullptr;
        for (PendingTurn& turn : m_pendingTurns) {
            if (turn.trader == trader)
                return;
            if (!empty && turn.trader == kNone16)
                empty = &turn;
        }
        if (!empty)
            return;  // all eight wait already: the interruption is dropped
        empty->trader = static_cast<uint16_t>(trader);
        empty->placeX = static_cast<uint16_t>(placeX);
        empty->placeY = static_cast<uint16_t>(placeY);
        empty->noticeKind = static_cast<uint8_t>(noticeKind);
        empty->noticeRow = static_cast<uint16_t>(noticeRow);
        return;
    }

    // The speed mode is part of the lockstep (the world tick's mode guard reads it): it changes
    // alike on every machine, by the trader, the mode and the speed mode only.
    const bool local = trader == m_currentPlayer;
    if (local)
        ShowEventNotice(noticeKind, noticeRow);
    if (how == kModeNoticeOnly || m_speedMode != kSpeedFast)
        return;
    m_speedMode = kSpeedNormal;
    if (!local) {
        Views().gameScreen->ShowMessage("Interruption for another player.");
        return;
    }

    // The place: a town becomes its chart point unless the trader is there and it is one of
    // the towns kept as a town.
    ViewTable& views = Views();
    int32_t x = static_cast<int32_t>(placeX);
    int32_t y = static_cast<int32_t>(placeY);
    bool chartPlace = x != 0 || y >= kTownCount;
    if (!chartPlace && (!KeepsTownPlace(placeY) || !TraderPresentIn(trader, placeY))) {
        const ChartPos point = views.navMap->GetTownPoint(y);
        x = point.x;
        y = point.y;
        chartPlace = true;
    }
    bool chartShown = views.navMap->IsShown();
    bool toChart = false;
    if (chartPlace) {
        SwitchToChart();
        chartShown = true;
        toChart = true;
    } else if (chartShown) {
        const ChartPos point = views.navMap->GetTownPoint(y);
        x = point.x;
        y = point.y;
        toChart = true;
    }
    if (chartShown)
        views.navMap->CenterOn(x, y);
    else
        views.townView->ShowMap(y, true, false);
    if (toChart || views.seaMap->IsShown())
        views.gameScreen->ShowSeaChart();

    SelectNoticeShip(noticeKind, noticeRow);
}

void CGameSession::ProcessPendingTurns() {
    if (m_hotSeat == 0)
        return;
    if (ValidTrader(m_currentPlayer)) {
        g_EventQueue.ResetHotSeatTimer(static_cast<uint16_t>(m_currentPlayer));
        for (PendingTurn& turn : m_pendingTurns)
            if (turn.trader == m_currentPlayer)
                turn = PendingTurn();
    }
    for (PendingTurn& turn : m_pendingTurns) {
        if (!ValidTrader(turn.trader))
            continue;
        if (g_World.GetTrader(turn.trader)->IsHuman()) {
            const PendingTurn next = turn;
            PassTurnToPlayer(next.trader, next.placeX, next.placeY);
            ShowEventNotice(next.noticeKind, next.noticeRow);
            SelectNoticeShip(next.noticeKind, next.noticeRow);
            return;
        }
        turn = PendingTurn();  // a computer trader takes no turn
    }
    // Nobody waits: world time runs again.
    m_speedMode = kSpeedFast;
    m_running = 1;
}

void CGameSession::PassTurnToPlayer(uint32_t trader, uint32_t placeX, uint32_t placeY) {
    m_running = 0;
    m_speedMode = kSpeedNormal;
    m_currentPlayer = trader;
    ViewTable& views = Views();
    if (views.navMap->Exists() && views.townView->Exists()) {
        for (int i = 0; i < kTickerLinesOfATurn; ++i)
            views.gameScreen->RemoveLetterNotice();
        UpdateNearbyShips();
        g_Fleet.CountTraderShips(static_cast<uint16_t>(trader));
        UpdateKontorTownMarks();
    }
    if (placeX != 0 || placeY >= kTownCount) {
        if (!views.navMap->IsShown()) {
            SwitchToChart();
            views.gameScreen->ShowSeaChart();
        }
        views.navMap->CenterOn(static_cast<int32_t>(placeX), static_cast<int32_t>(placeY));
    } else {
        if (!views.townView->IsShown())
            SwitchToTownView();
        views.townView->ShowMap(static_cast<int>(placeY), true, false);
        views.townView->Redraw();
        views.statisticsMenu->Close();
    }
    const std::string text = NextPlayerText(trader);
    ParchmentRequest parchment;
    parchment.text = text.c_str();
    views.parchment->Show(parchment);
    g_Letters.AnnouncePendingLetters(static_cast<int>(trader));
}

void CGameSession::StartHotSeat() {
    g_EventQueue.RemoveByType(EREIGNIS_HOTSEATSPIELER);
    const uint32_t now = g_World.GetTick();
    for (uint16_t t = kTownTraderCount; t < g_World.GetTraderCount(); ++t) {
        if (!g_World.GetTrader(t)->IsHuman())
            continue;
        EventRecord* record = g_EventQueue.Schedule(now + t);
        if (!record) {
            ReportMessage("hot seat: no event record for the turns of player " + std::to_string(t));
            return;
        }
        record->m_type = EREIGNIS_HOTSEATSPIELER;
        record->SetU32(kHotSeatLastTurnAt, 0);
        record->SetU16(kHotSeatPlayerAt, t);
    }
}

void CGameSession::UpdateKontorTownMarks() {
    INavMapView& chart = *Views().navMap;
    if (!chart.Exists() || !ValidTrader(m_currentPlayer))
        return;
    chart.ClearKontorMarks();
    const uint16_t player = static_cast<uint16_t>(m_currentPlayer);
    for (uint16_t k : TraderKontors(*g_World.GetTrader(player)))
        if (const CKontor* kontor = g_World.GetKontor(k); kontor && kontor->m_town < kTownCount)
            chart.SetKontorMark(player, kontor->m_town);
}
