// The ship menu's convoy actions: forming a convoy of the selection and joining one (both
// chosen in the create-convoy dialog), the question before a convoy is dispersed or a ship
// leaves it, and the departure line of a foreign public convoy. The fleet does the work
// through the posted commands.
#include "2DLib/DialogParchment.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "fleet/Fleet.h"
#include "gamescreen/SideMenuShip.h"
#include "session/GameSession.h"
#include "world/TownNames.h"
#include "world/World.h"
#include "world/WorldDate.h"

#include <cstdio>

namespace {

// Days a new convoy waits before it sails.
constexpr uint32_t kDaysUntilDeparture = 5;
constexpr uint16_t kStateWaiting = 1;
// The answer code of the question and the parchment's result for its first button ("Yes").
constexpr int32_t kAnswerDisperse = 0;
constexpr int32_t kAnswerLeave = 1;
constexpr int32_t kYes = kParchmentFirstAnswer;

void Post(const GameCommand& cmd) { static_cast<void>(g_GameSession.PostCommand(cmd)); }

// The message parchment's arguments the convoy texts share: no frame, no seal, automatic
// width.
ParchmentParams MessageParams(const char* text) {
    ParchmentParams p;
    p.text = text;
    p.framed = 0;
    p.trader = 255;
    p.sealPicture = 255;
    p.aspect = 0.4f;
    p.closable = 1;
    p.width = 0;
    return p;
}

// The parchment's answer goes to the menu of the game.
void ConvoyQuestionAnswered(int32_t value) {
    if (g_ShipMenu)
        g_ShipMenu->OnConvoyQuestion(value);
}

bool ShowsConvoyQuestion() {
    return g_DialogParchment && g_DialogParchment->IsOpen() &&
           g_DialogParchment->GetCallback() == &ConvoyQuestionAnswered;
}

}  // namespace

void CSideMenu_Ship::FormConvoy(bool isPublic, uint8_t town) {
    // 1. The leader: the shown ship, or the first strongest ship of the group fit to lead.
    uint16_t leader = kNone16;
    if (m_view == VIEW_OWN_SHIP) {
        if (ShownShip())
            leader = SelectedAt(0);
    } else {
        int32_t best = 0;
        for (uint32_t row = 0; row < GetSelectedCount(); ++row) {
            const uint16_t index = SelectedAt(static_cast<int32_t>(row));
            const CShip* ship = SelectedShipRecord(index);
            if (!ship || !ship->CanLeadConvoy())
                continue;
            if (leader == kNone16 || ship->m_weaponStrength > best) {
                leader = index;
                best = ship->m_weaponStrength;
            }
        }
    }
    const CShip* lead = SelectedShipRecord(leader);
    if (!lead)
        return;

    // 2. and 3. The convoy, and a public one announced.
    Post(GameCommand(CMD_CREATE_CONVOY, leader, isPublic ? 0 : 1, kDaysUntilDeparture, isPublic ? town : 0));
    if (isPublic && g_DialogParchment) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "\\f1_\n\nThe public convoi %s will be leaving in %u days with the destination %s.",
                      lead->m_name, kDaysUntilDeparture, GetTownName(town));
        g_DialogParchment->Show(MessageParams(text));
    }

    // 4. The rest of the group joins it, in list order.
    if (m_view != VIEW_SHIPS)
        return;
    for (uint32_t row = 0; row < GetSelectedCount(); ++row) {
        const uint16_t index = SelectedAt(static_cast<int32_t>(row));
        if (index != leader && SelectedShipRecord(index))
            Post(GameCommand(CMD_JOIN_CONVOY, leader, index));
    }
}

void CSideMenu_Ship::JoinConvoy(uint16_t convoy) {
    const CConvoy* target = g_Fleet.GetLiveConvoy(convoy);
    if (!target || !SelectedShipRecord(target->m_leader))
        return;
    // A convoy selection sends its current member alone.
    const uint16_t* ships = nullptr;
    const uint32_t count = GetSelectedShips(&ships, nullptr, false);
    for (uint32_t k = 0; k < count; ++k)
        Post(GameCommand(CMD_JOIN_CONVOY, target->m_leader, ships[k]));
}

void CSideMenu_Ship::AskConvoyQuestion() {
    if (!g_DialogParchment || ShowsConvoyQuestion())
        return;
    const bool convoyView = m_view == VIEW_OWN_CONVOY;
    const uint16_t shownShip = convoyView ? SelectedAt(static_cast<int32_t>(m_currentMember)) : SelectedAt(0);
    const CShip* ship = SelectedShipRecord(shownShip);
    const uint16_t convoyIndex = convoyView ? m_shownConvoy : (ship ? ship->m_convoy : kNone16);
    const CConvoy* convoy = g_Fleet.GetLiveConvoy(convoyIndex);
    if (!convoy)
        return;
    char text[256];
    int32_t value = 0;
    if (convoyView || convoy->m_leader == shownShip) {
        const CShip* leader = SelectedShipRecord(convoy->m_leader);
        std::snprintf(text, sizeof text,
                      "\\c\\f0_\nDisperse convoy\n\n\\l\\f1_Should the convoy %s be disbanded?",
                      leader ? leader->m_name : "");
        value = static_cast<int32_t>(uint32_t{convoyIndex} << 16 | m_questionAnswers[kAnswerDisperse]);
    } else if (ship) {
        std::snprintf(text, sizeof text,
                      "\\c\\f0_\nLeave convoy\n\n\\l\\f1_Should the ship %s leave the convoy?", ship->m_name);
        value = static_cast<int32_t>(uint32_t{shownShip} << 16 | m_questionAnswers[kAnswerLeave]);
    } else {
        return;
    }
    static const char* const kCaptions[2] = {"Yes", "No"};
    ParchmentParams p = MessageParams(text);
    p.buttonCount = 2;
    p.captions = kCaptions;
    p.callback = &ConvoyQuestionAnswered;
    p.callbackArg = value;
    g_DialogParchment->Show(p);
}

int32_t CSideMenu_Ship::OnConvoyQuestion(int32_t value) {
    if (!g_DialogParchment || g_DialogParchment->GetResult() != kYes)
        return 0;
    const uint32_t subject = static_cast<uint32_t>(value) >> 16;
    switch (value & 0xFFFF) {
    case kAnswerDisperse: Post(GameCommand(CMD_DISSOLVE_CONVOY, subject)); break;
    case kAnswerLeave: Post(GameCommand(CMD_LEAVE_CONVOY, subject)); break;
    default: break;
    }
    return 0;
}

void CSideMenu_Ship::CloseConvoyQuestion() {
    if (ShowsConvoyQuestion())
        g_DialogParchment->Close();
}

void CSideMenu_Ship::UpdateDepartureText() {
    const CConvoy* convoy = g_Fleet.GetLiveConvoy(m_shownConvoy);
    // A convoy of one owner sails when he says so: it has no departure line.
    if (!convoy || (convoy->m_flags & CONVOY_PRIVATE))
        return;
    const CShip* first = SelectedShipRecord(SelectedAt(0));
    const bool waiting = first && first->m_state == kStateWaiting;
    if (waiting == !m_departureText.empty())
        return;
    if (waiting) {
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        SplitDate(g_World.GetTick() + convoy->m_timer, day, month, year);
        char text[128];
        std::snprintf(text, sizeof text, "Sails on %u-%u-%u to %s.", unsigned{month}, unsigned{day},
                      unsigned{year}, GetTownName(convoy->m_destTown));
        m_departureText = text;
    } else {
        m_departureText.clear();
    }
    if (GetMenuState() == kMenuOpen)
        InvalidateArea();
}
