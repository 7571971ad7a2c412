// The command sequence of a new game. The host (or the single machine) draws every value
// once and posts the sequence; every machine then executes the same commands in the same
// order and so builds the same world.
#include <algorithm>
#include <mutex>

#include "common/CommandTypes.h"
#include "common/GameSettings.h"
#include "common/GameTime.h"
#include "common/Random.h"
#include "session/GameSession.h"

namespace {

constexpr int32_t kEarliestStartYear = 1250;
// The settings' town production that sets the towns up from a seed.
constexpr uint8_t kTownProductionRandom = 1;
// The clock starts on 8 April (day 97 counted from 0) of the start year.
constexpr uint32_t kStartDayOfYear = 97;
constexpr uint32_t kTownTraderMoney = 750000;
constexpr uint32_t kCompetitorMoney = 10000;
constexpr uint32_t kBandMarks = 16;
constexpr uint32_t kExpeditionSlots = 12;
constexpr uint32_t kDrawnExpeditionSlots = 6;
constexpr uint32_t kEmptyDestinationBase = 21;
constexpr uint32_t kEmptyDestinations = 20;
// The first destination id of each of the six groups, and one past the last group.
constexpr uint32_t kDestinationGroupStart[kDrawnExpeditionSlots + 1] = {0, 4, 8, 12, 14, 17, 20};

uint32_t Word(CRandom& rand) { return static_cast<uint32_t>(rand.Next()) & 0xFFFF; }
uint32_t Bytes(uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3) {
    return (b0 & 0xFF) | (b1 & 0xFF) << 8 | (b2 & 0xFF) << 16 | (b3 & 0xFF) << 24;
}

}  // namespace

uint32_t NewGameStartTick(int32_t startYear) {
    const uint32_t year = static_cast<uint32_t>(std::max(startYear, kEarliestStartYear));
    return (kDaysPerYear * year + kStartDayOfYear) * kTicksPerDay;
}

bool CGameSession::StartNewGame(uint32_t seed) {
    if (m_role != 0)
        return false;
    // A hosted game takes no further joins (the network thread reads the flag under the lock).
    {
        std::lock_guard<std::mutex> lock(m_netMutex);
        m_listening = 0;
    }

    const GameSettings& s = g_GameSettings;
    CRandom rand(seed);
    bool posted = true;
    auto post = [this, &posted](uint32_t type, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
        posted = PostCommand(GameCommand(type, p1, p2, p3, p4)) && posted;
    };
    const uint32_t start = NewGameStartTick(s.m_startYear);
    const uint32_t ships = s.m_shipsPerTrader;

    uint32_t townSeed = 0;
    if (s.m_townProduction == kTownProductionRandom) {
        townSeed = static_cast<uint32_t>(rand.Next()) << 16;
        townSeed |= Word(rand);
        if (townSeed == 0)
            townSeed = static_cast<uint32_t>(rand.Next()) + 15;
    }
    {
        const uint32_t b0 = Word(rand), b1 = Word(rand), b2 = Word(rand);
        post(CMD_NEW_WORLD, start, townSeed, Bytes(b0, b1, b2, s.m_tradeDifficulty), 0);
    }
    {
        const uint32_t r0 = Word(rand), r1 = Word(rand), r2 = Word(rand), r3 = Word(rand);
        post(CMD_CREATE_TOWN_TRADERS, (ships & 0xFFFF) << 16, kTownTraderMoney, r0 | r1 << 16, r2 | r3 << 16);
    }
    // The first time step covers two weeks, and a week more for every five years after 1300.
    const uint32_t weeks = 2 + (s.m_startYear > 1300 ? static_cast<uint32_t>(s.m_startYear - 1300) / 5 : 0);
    m_stepPending = 1;
    post(CMD_ADVANCE_TIME, start, start + weeks * kTicksPerWeek, 0, 0);
    {
        const uint32_t r0 = Word(rand), r1 = Word(rand), r2 = Word(rand), r3 = Word(rand);
        post(CMD_CREATE_COMPETITORS, s.m_competitorParam | ((3 - ships) & 0xFFFF) << 16, kCompetitorMoney,
             r0 | r1 << 16, r2 | r3 << 16);
    }
    post(CMD_SET_END_CONDITION, s.m_objective, s.m_objectiveParam, 0, 0);
    post(CMD_SET_DIFFICULTY, s.m_objective, 2, s.m_seaBattleDifficulty, s.m_recognitionDifficulty);

    // Each band gets a mark of its own while marks are left.
    const uint32_t bands = 2u * s.m_pirateActivity + 1;
    bool used[kBandMarks] = {};
    for (uint32_t n = bands; n-- > 0;) {
        uint32_t mark = static_cast<uint32_t>(rand.Next()) & (kBandMarks - 1);
        for (uint32_t tried = 0; used[mark] && tried < kBandMarks; ++tried)
            mark = (mark + 1) % kBandMarks;
        used[mark] = true;
        post(CMD_CREATE_PIRATE_BAND, n, mark, bands, 0);
    }
    {
        const uint32_t r0 = static_cast<uint32_t>(rand.Next()), r1 = static_cast<uint32_t>(rand.Next());
        const uint32_t r2 = static_cast<uint32_t>(rand.Next()), r3 = static_cast<uint32_t>(rand.Next());
        post(CMD_SCHEDULE_TOWN_LOGIC, r0, r1, r2, r3);
    }

    // Six destinations drawn one from each group, then six empty ones.
    for (uint32_t slot = 0; slot < kExpeditionSlots; ++slot) {
        uint32_t id, b1, b2, b3;
        if (slot < kDrawnExpeditionSlots) {
            const uint32_t first = kDestinationGroupStart[slot];
            const uint32_t size = kDestinationGroupStart[slot + 1] - first;
            id = first + static_cast<uint32_t>(rand.Next()) % size;
            b1 = static_cast<uint32_t>(rand.Next()) & 3;
            b2 = static_cast<uint32_t>(rand.Next()) % 3;
            b3 = static_cast<uint32_t>(rand.Next()) & 3;
            if (b3 == b2)
                b3 = b2 == 0 ? 2 : b2 - 1;
        } else {
            id = kEmptyDestinationBase + static_cast<uint32_t>(rand.Next()) % kEmptyDestinations;
            b1 = 2;
            b2 = 0;
            b3 = 1;
        }
        post(CMD_SET_EXPEDITION_TARGET, slot, Bytes(id, b1, b2, b3), 0, 0);
    }

    if (IsNetworked())
        post(CMD_REQUEST_PLAYER_TRADERS, s.m_startingCapital, 3 - ships, s.m_difficulty, 0);
    return posted;
}
