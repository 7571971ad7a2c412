// The town view's figure clicks and what the townsfolk say: the citizens' remarks on the town
// and on the player, the crier, the juggler and the town's defenders, and the four speech
// bubbles over the figures.
#include <algorithm>
#include <cstdio>

#include "2DLib/ScreenList.h"
#include "common/FrameClock.h"
#include "common/Goods.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "townview/LightningView.h"
#include "townview/creatures/Creature.h"
#include "world/Town.h"
#include "world/Trader.h"
#include "world/World.h"

namespace {

constexpr uint32_t kBubbleMs = 3500;
constexpr int32_t kBubbleTextWidth = 160;
// Ticks since the last celebration above which the citizens miss one (28 days).
constexpr uint32_t kCelebrationTicks = 7168;
constexpr uint8_t kBuildingTypeHarbourTower = 34;
constexpr uint8_t kBuildingTypeGateTower = 35;

// Both tables are indexed by speaker class, 0 to 2. The lower-case names go inside a sentence, the
// capital ones at its start.
const char* const kClassNames[3] = {"the poor citizens", "the well-to-do", "the rich citizens"};
const char* const kClassNamesCapital[3] = {"The poor citizens", "The well-to-do", "The rich citizens"};

// One bit of the town's state flags and the remark it allows. Several bits may be set together,
// and each adds its own entry to the draw.
struct TownEvent {
    uint32_t flag;
    const char* text;
};
constexpr TownEvent kTownEvents[] = {
    {0x1000, "The famine is causing us a lot of problems"},
    {0x8, "The black death hangs over the town"},
    {0x10, "Will we survive the siege?"},
    {0x800, "Piraten sail in the Harbour!"},
    {0x8000, "Fire! Fire!"},
    {0x1, "Hopefully, the sea route will be free again soon"},
    {0x200, "The Hanseatic League bans us from trading"},
    {0x400, "The Hanseatic League bans us from trading"},
    {0x2000, "The harvest is very bad at the moment"},
    {0x4000, "At last, another good harvest!"},
};

// A text with one %s filled in, in a bounded buffer: a longer argument is cut.
std::string Format(const char* pattern, const char* argument) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, pattern, argument);
    return buffer;
}

// The citizens' class index in the town's counts (rich, wealthy, poor): speaker 0 poor, 1
// wealthy, 2 rich.
int TownClassOf(uint8_t speakerClass) { return 2 - std::min<int>(speakerClass, 2); }

// A standing by speaker class: the first value, the second, or their mean.
int32_t StandingFor(uint8_t speakerClass, float a, float b) {
    // Each value is cut to a whole number before the mean is taken: 12.9 and 7.2 give 12 and 7, so
    // the middle class gets 19 / 2 = 9.
    const int32_t ia = int32_t(a), ib = int32_t(b);
    if (speakerClass == 0)
        return ia;
    if (speakerClass == 2)
        return ib;
    return (ia + ib) / 2;
}

// Gives null for a map id that is no plain town index; the speech methods then stay silent.
const CTown* TownOfMap(int32_t mapId) { return mapId >= 0 && mapId < kTownCount ? &g_Towns[mapId] : nullptr; }

}  // namespace

// ---- clicks ----

void CLightningView::OnFigureClick(uint16_t figure) { OnCreatureClick(figure, -2); }

// The figure's type id decides who speaks, and an id without a creature is ignored. The event
// matters only for type 13, which is passed on to OnShipClick.
void CLightningView::OnCreatureClick(uint16_t id, int32_t event) {
    CCreature* figure = GetCreature(id);
    if (!figure)
        return;
    const CTown* town = TownOfMap(m_mapId);
    switch (figure->GetTypeId()) {
    case 0:
    case 3:
    case 4:
    case 24: CitizenSpeech(0, id); break;
    case 1: CitizenSpeech(1, id); break;
    case 2: CitizenSpeech(2, id); break;
    case 5:
        // The market crier names the good the town lacks most.
        if (town) {
            // The good's number lies in bits 18 to 22, above the event bits used in kTownEvents:
            // flags of 0x140000 give good 5. The value 0x1F stands for no shortage, and the range
            // check keeps the index inside g_GoodNames.
            const uint32_t good = (town->m_stateFlags >> 18) & 0x1F;
            if (good == 0x1F || good >= uint32_t(kGoodsCount)) {
                ShowSpeechBubble("We have enough goods", id);
            } else {
                static const char* const kCries[3] = {"There is a shortage of %s", "What we need most is %s",
                                                      "If only we had more %s"};
                ShowSpeechBubble(Format(kCries[g_UiRandom.Next() % 3], g_GoodNames[good]), id);
            }
        }
        break;
    case 6:
        // The juggler tells the mood of the poor.
        if (town) {
            // Index 2 is the poor, following the order in TownClassOf. Values from 0 to 10 give
            // the middle answer, 11 and more the best one.
            const int32_t s = town->m_satisfaction[2];
            ShowSpeechBubble(s < 0    ? "I am having a very hard time here"
                             : s < 11 ? "A few people here are pleased with me"
                                      : "This is a very satisfied town",
                             id);
        }
        break;
    case 8:
    case 9:
    case 10:
    case 11:
        // Besiegers and defenders posted on the wall give no answer, nor does a figure that is not
        // an ISoldierFigure.
        if (const auto* soldier = dynamic_cast<const ISoldierFigure*>(figure);
            soldier && soldier->IsDefender() && !soldier->IsOnWall())
            SoldierSpeech(id);
        break;
    case 13: OnShipClick(id, event); break;
    default: break;
    }
}

// ---- what the citizens and soldiers say ----

void CLightningView::CitizenSpeech(uint8_t speakerClass, uint16_t id) {
    if (!TownOfMap(m_mapId))
        return;
    // The clamp keeps the class within the name tables that CitizenRemark indexes without a check
    // of its own. An empty remark opens no bubble.
    const std::string text = CitizenRemark(std::min<uint8_t>(speakerClass, 2));
    if (!text.empty())
        ShowSpeechBubble(text, id);
}

// Half of the calls gather the town's troubles and draw one of them. The other half, and also a
// draw from a town without troubles, go on to the opinion of the local player.
std::string CLightningView::CitizenRemark(uint8_t speakerClass) const {
    const CTown* town = TownOfMap(m_mapId);
    if (!town)
        return {};
    // 1. Every other time the town's troubles: its events, then its complaints.
    if (g_UiRandom.Next() % 2 == 0) {
        std::vector<const char*> topics;
        for (const TownEvent& e : kTownEvents)
            if (town->m_stateFlags & e.flag)
                topics.push_back(e.text);
        const int32_t population = town->m_population;
        // One well is expected per 1000 people: 3 wells serve 3000, so a population of 3500
        // complains. Hospitals work the same way with 10000.
        if (int64_t(town->m_wells) * 1000 < population)
            topics.push_back("There are not enough wells");
        if (g_World.m_tick - town->m_feastWord > kCelebrationTicks)
            topics.push_back("We have not had a good celebration for a long time");
        if (int64_t(town->m_hospitals) * 10000 < population)
            topics.push_back("We need more hospitals");
        // Asks for three quarters of the street cells to be paved: 70 of 100 gives 280 / 100 = 2
        // and a complaint, 75 gives 3 and none. A town without streets is skipped, which also
        // avoids dividing by zero.
        if (town->m_streetCells != 0 && int32_t(town->m_pavedStreetCells) * 4 / town->m_streetCells < 3)
            topics.push_back("The stench on the streets is unbearable");
        if (town->m_church.GetStageProgress() < 3)
            topics.push_back("The church could do with an extension");
        const int k = TownClassOf(speakerClass);
        // Space counts as short once the citizens fill more than 95 percent of their class's
        // housing: with room for 1000, 950 are fine and 951 complain.
        if (int64_t(town->m_housing[k]) * 95 < int64_t(town->m_citizens[k]) * 100)
            topics.push_back("There is shortage of living space");
        if (!topics.empty())
            return topics[size_t(g_UiRandom.Next()) % topics.size()];
    }
    // 2. What the class thinks of the local player.
    const uint32_t player = CurrentSession().m_currentPlayer;
    // A player number that matches no trader yields an empty remark, and so no bubble.
    if (player >= g_World.GetTraderCount())
        return {};
    const uint8_t t = town->m_index;
    const CTrader* me = g_World.GetTrader(uint16_t(player));
    const int32_t v = StandingFor(speakerClass, me->m_standingA[t], me->m_standingB[t]);
    const char* name = kClassNames[speakerClass];
    const char* capital = kClassNamesCapital[speakerClass];
    // 3. The mayor compares with the rivals that have an office in the town.
    if (town->m_council.m_mayor == player) {
        // Traders below index 20 are not compared. A single rival with a strictly higher standing
        // is enough for doubts; a tie still leaves the citizens convinced.
        for (uint16_t other = 20; other < g_World.GetTraderCount(); ++other) {
            if (other == player || !g_World.FindKontor(other, t, false))
                continue;
            const CTrader* rival = g_World.GetTrader(other);
            if (v < StandingFor(speakerClass, rival->m_standingA[t], rival->m_standingB[t]))
                return Format("%s have doubts about you", capital);
        }
        return Format("%s are convinced about you", capital);
    }
    // 4. Otherwise, when known well enough, against the mayor.
    if (v > 20) {
        const int32_t m = StandingFor(speakerClass, town->GetMayorStandingA(), town->GetMayorStandingB());
        // With a standing of 30, a mayor at 33 gives d = -3 and gratitude, a mayor at 25 gives 5
        // and the Lord Mayor line. Everything else, such as d = 2 or d = -10, ends in the last
        // answer.
        const int32_t d = v - m;
        if (d >= -5 && d <= -1)
            return Format("Many of %s are grateful to you", name);
        if (d > 4)
            return Format("%s see you as the Lord Mayor", capital);
        return Format("Among %s you are well thought of", name);
    }
    // 5.
    if (v <= 0)
        return Format("None of %s want to have anything to do with you", name);
    // The steps rely on the order of the tests: 1 to 5, then 6 to 10, and what is left is 11 to
    // 20, since higher values have returned above.
    if (v <= 5)
        return Format("Hardly anyone of %s know you", name);
    if (v <= 10)
        return Format("A few of %s know you", name);
    return Format("Many of %s know you", name);
}

void CLightningView::SoldierSpeech(uint16_t id) {
    if (!TownOfMap(m_mapId))
        return;
    ShowSpeechBubble(SoldierRemark(), id);
}

// Collects each complaint that applies and draws one with equal chance. Unlike CitizenRemark it
// always has an answer for a valid town.
std::string CLightningView::SoldierRemark() const {
    const CTown* town = TownOfMap(m_mapId);
    if (!town)
        return {};
    std::vector<const char*> remarks;
    if (town->m_goods.m_stock[GOOD_BEER] < town->m_thresholds[GOOD_BEER][0])
        remarks.push_back("There is not enough beer.");
    // The half is rounded down: with a total of 9 it is 4, so 4 inside is enough and 3 brings the
    // remark.
    if (town->m_productionInside < town->m_productionTotal / 2)
        remarks.push_back("The town wall is too small");
    // The harbour tower and the gate towers among the town's buildings.
    int harbourTowers = 0, gateTowers = 0;
    for (uint16_t head : {town->m_productionList, town->m_publicList}) {
        uint16_t at = head;
        // The lots form chains by index, ended by 0xFFFF. The step count stops a chain that runs
        // in a circle after as many steps as there are lots.
        for (size_t steps = 0; at != 0xFFFF && steps < town->m_lots.size(); ++steps) {
            const TownLot& lot = town->m_lots[at];
            harbourTowers += lot.type == kBuildingTypeHarbourTower;
            gateTowers += lot.type == kBuildingTypeGateTower;
            at = lot.next;
            // Tests the next index before the loop uses it to read a lot.
            if (at != 0xFFFF && at >= town->m_lots.size())
                break;
        }
    }
    if (harbourTowers == 0)
        remarks.push_back("The harbour is badly protected.");
    if (gateTowers < 3)
        remarks.push_back("The town gates are hardly protected");
    // At least 1, because the wall length is a divisor below.
    const int32_t wallLength = std::max<int32_t>(town->m_wallSize, 1);
    // The fourth count is weighed against the wall length, the second and third count in full.
    // With length 200 and 7 in the fourth, 350 / 200 gives 1, so one more from the other two is
    // needed to avoid the remark.
    if (int32_t(town->m_guardStanding[3]) * 50 / wallLength + town->m_guardStanding[2] +
            town->m_guardStanding[1] <
        2)
        remarks.push_back("The city walls are hardly manned");
    // Amounts to one guard per 1000 people: for 3000, 2 guards give 4000 / 3000 = 1 and the
    // remark, 3 give 2 and none. An empty town is skipped to avoid dividing by zero.
    if (town->m_population > 0 && int64_t(town->m_guardStanding[0]) * 2000 / town->m_population < 2)
        remarks.push_back("We are too few");
    if (remarks.empty())
        return "Everything is all right";
    return remarks[size_t(g_UiRandom.Next()) % remarks.size()];
}

// ---- the bubbles ----

bool CLightningView::ShowSpeechBubble(const std::string& text, uint16_t id) {
    CCreature* figure = GetCreature(id);
    if (!figure)
        return false;
    // 1. A figure speaks through one bubble at a time.
    for (const SpeechBubble& bubble : m_speechBubbles)
        if (bubble.inUse && bubble.figure == id)
            return false;
    // 2. A free bubble, else the oldest.
    int slot = -1;
    for (int k = 0; k < kSpeechBubbleCount && slot < 0; ++k)
        if (!m_speechBubbles[size_t(k)].inUse)
            slot = k;
    if (slot < 0) {
        slot = 0;
        for (int k = 1; k < kSpeechBubbleCount; ++k)
            if (m_bubbleTrack[size_t(k)].start < m_bubbleTrack[size_t(slot)].start)
                slot = k;
        // Must come before the bubble is refilled, as the dirty rectangle is computed from the old
        // place and size.
        InvalidateSpeechBubble(slot);
    }
    // 3. The text 160 pixels wide.
    SpeechBubble& bubble = m_speechBubbles[size_t(slot)];
    bubble.inUse = true;
    bubble.figure = id;
    m_bubbleTrack[size_t(slot)].start = FrameClock::Now();
    bubble.text.Reset();
    bubble.text.Layout(text.c_str(), kBubbleTextWidth, 0);
    int32_t widest = 0, height = 0;
    for (int32_t i = 0; i < bubble.text.GetLineCount(); ++i) {
        widest = std::max(widest, bubble.text.GetLine(i).width);
        height += bubble.text.GetLine(i).height;
    }
    bubble.w = widest + 4;
    bubble.h = height + 4;
    // 4.
    int32_t position[2] = {};
    figure->GetPosition(position);
    // Needs the figure, width and height set above, because the place is derived from all three.
    PlaceSpeechBubble(slot, position);
    return true;
}

void CLightningView::PlaceSpeechBubble(int index, const int32_t position[2]) {
    if (index < 0 || index >= kSpeechBubbleCount)
        return;
    SpeechBubble& bubble = m_speechBubbles[size_t(index)];
    const CCreature* figure = GetCreature(bubble.figure);
    // Lifts the bubble above the figure's head; without a figure it sits directly over the point.
    const int32_t lift = figure ? figure->GetHeight() : 0;
    bubble.x = position[0] - bubble.w / 2;
    bubble.y = GetY() + position[1] - bubble.h - lift;
    // Remembers the figure's position, not the bubble's, so that UpdateSpeechBubbles can tell
    // whether the figure has moved.
    m_bubbleTrack[size_t(index)].lastX = position[0];
    m_bubbleTrack[size_t(index)].lastY = position[1];
    InvalidateSpeechBubble(index);
}

// Marks the rectangle the bubble holds at this moment, shifted by the scroll position. A bubble
// that moves or vanishes therefore needs a call before its fields change, and a moved one another
// call after.
void CLightningView::InvalidateSpeechBubble(int index) {
    if (index < 0 || index >= kSpeechBubbleCount)
        return;
    const SpeechBubble& b = m_speechBubbles[size_t(index)];
    g_ScreenList.AddDirtyRect(
        {b.x - m_scrollX, b.y - m_scrollY, b.x - m_scrollX + b.w, b.y - m_scrollY + b.h});
}

void CLightningView::UpdateSpeechBubbles() {
    const uint32_t now = FrameClock::Now();
    for (int k = 0; k < kSpeechBubbleCount; ++k) {
        SpeechBubble& bubble = m_speechBubbles[size_t(k)];
        if (!bubble.inUse)
            continue;
        // The unsigned difference stays right when the clock wraps around. At exactly 3500 ms the
        // bubble is still shown.
        if (now - m_bubbleTrack[size_t(k)].start > kBubbleMs) {
            // Gone after its time, wherever its figure went; the later bubbles move up.
            InvalidateSpeechBubble(k);
            bubble.text.Reset();
            bubble.inUse = false;
            bubble.figure = 0;
            // Swapping step by step carries the emptied bubble to the end and keeps the others in
            // order: if the second of A, B, C, D expires, the result is A, C, D, B. The track
            // entries must move along, or a bubble would get another's start time.
            for (int j = k; j + 1 < kSpeechBubbleCount; ++j) {
                std::swap(m_speechBubbles[size_t(j)], m_speechBubbles[size_t(j + 1)]);
                std::swap(m_bubbleTrack[size_t(j)], m_bubbleTrack[size_t(j + 1)]);
            }
            // The bubble that moved up now stands at k and has to be looked at in this same pass.
            // The emptied one at the end is passed over, since it is no longer in use.
            --k;
            continue;
        }
        const CCreature* figure = GetCreature(bubble.figure);
        // When the figure is gone, its bubble stays where it last was until its time runs out.
        if (!figure)
            continue;
        int32_t position[2] = {};
        figure->GetPosition(position);
        if (position[0] != m_bubbleTrack[size_t(k)].lastX || position[1] != m_bubbleTrack[size_t(k)].lastY) {
            // Clears the old place; PlaceSpeechBubble then marks the new one.
            InvalidateSpeechBubble(k);
            PlaceSpeechBubble(k, position);
        }
    }
}

// Takes down all bubbles at once, whatever time they have left. The track entries keep their old
// values, which the next ShowSpeechBubble overwrites.
void CLightningView::DetachSpeechBubbles() {
    for (int k = 0; k < kSpeechBubbleCount; ++k) {
        SpeechBubble& bubble = m_speechBubbles[size_t(k)];
        if (bubble.inUse)
            InvalidateSpeechBubble(k);
        bubble.text.Reset();
        bubble.inUse = false;
        bubble.figure = 0;
    }
}
