// The world-state image: the unpacked content of a saved game and of the state a joining
// peer receives. A head (magic word, game settings, the two tick lengths), then the section
// of every world store in a fixed order with separator words between them, the siege
// controllers last.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "battle/SeaBattleList.h"
#include "battle/TownSiege.h"
#include "common/ByteIO.h"
#include "common/GameSettings.h"
#include "common/SaveVersions.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"
#include "world/ExplorationMap.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/PriceTable.h"
#include "world/Town.h"
#include "world/TradeRoutePool.h"
#include "world/World.h"

namespace {

constexpr uint32_t kMagicLow = 0xAFFE;
constexpr uint32_t kSeparator = 0x0000AFFE;
constexpr uint32_t kImageMagic = kMagicLow | (kSaveVersion << 16);
// The fixed head (magic, settings, two tick lengths), the eight separators and the transit
// table.
constexpr uint32_t kFixedBytes = 4 + GameSettings::kSaveSize + 8 + 8 * 4 + sizeof g_GoodsEnRoute;
static_assert(kFixedBytes == 2004);

// A loaded fast-speed tick length above this becomes kFastMsFallback.
constexpr uint32_t kFastMsLimit = 4;
constexpr uint32_t kFastMsFallback = 2;

// The stops, then every ship's stop that the pool does not hold reads as none.
bool LoadStops(ByteReader& in, std::string& why) {
    if (!g_TradeRoutePool.Load(in, &why))
        return false;
    for (CShip& ship : g_Fleet.m_ships)
        if (ship.m_routeStop >= g_TradeRoutePool.GetCount())
            ship.m_routeStop = kNone16;
    return true;
}

// The 20 siege controllers, each read into a fresh controller; only when all 20 hold are
// they taken over (a malformed record leaves every controller as it was).
// The town whose record failed, or -1 when all loaded.
int LoadSieges(ByteReader& in, uint32_t version, std::string& why) {
    std::vector<CTownSiege> loaded;
    loaded.reserve(kTownCount);
    for (int t = 0; t < kTownCount; ++t) {
        CTownSiege siege(static_cast<uint8_t>(t));
        if (!siege.Load(in, version, &why))
            return t;
        loaded.push_back(std::move(siege));
    }
    for (int t = 0; t < kTownCount; ++t) {
        g_TownSieges[t].Reset();
        g_TownSieges[t] = std::move(loaded[t]);
    }
    return -1;
}

// The name section, then every ship takes its name back: each trader's ships in chain order,
// last trader first.
bool LoadNames(ByteReader& in, uint32_t version) {
    if (!g_NameGenerator.Load(in, version))
        return false;
    for (uint16_t t = g_World.GetTraderCount(); t-- > 0;) {
        for (uint16_t s : g_Fleet.ShipChain(g_World.GetTrader(t)->m_firstShip, &CShip::m_nextOfOwner)) {
            CShip& ship = g_Fleet.m_ships[s];
            g_NameGenerator.RelinkShipName(ship.m_nameIndex, ship.m_name, ship.m_class & 3);
        }
    }
    return true;
}

// The local player's home town at saving: 0 in a network game or without a local trader.
uint8_t SaveHomeTown(const CGameSession& session) {
    if (session.IsNetworked())
        return 0;
    const uint32_t player = session.m_currentPlayer;
    if (player >= g_World.GetTraderCount())
        return 0;
    return g_World.GetTrader(static_cast<uint16_t>(player))->m_homeTown;
}

}  // namespace

uint32_t CGameSession::GetStateSize() const {
    uint32_t size = kFixedBytes;
    for (const CTown& town : g_Towns)
        size += town.GetSaveSize();
    size += g_World.GetSaveSize();
    size += g_Fleet.GetSaveSize();
    size += g_Letters.GetSaveSize();
    size += g_TradeRoutePool.GetSaveSize();
    size += g_EventQueue.GetSaveSize();
    size += g_SeaBattleList.GetSaveSize();
    size += g_NameGenerator.GetSaveSize();
    for (const CTownSiege& siege : g_TownSieges)
        size += siege.GetSaveSize();
    return size;
}

void CGameSession::SaveState(ByteWriter& out) {
    GameSettings& settings = g_GameSettings;
    settings.m_saveDay = g_World.m_day;
    settings.m_saveMonth = static_cast<uint8_t>(g_World.m_month + 1);
    settings.m_saveYear = g_World.m_year;
    settings.m_saveHomeTown = SaveHomeTown(*this);

    out.U32(kImageMagic);
    fields::Write(GameSettings::SaveLayout(), settings, out, kSaveVersion);
    out.U32(m_msPerTickNormal);
    out.U32(m_msPerTickFast);
    for (const CTown& town : g_Towns)
        town.Save(out);
    out.U32(kSeparator);
    out.U32(kSeparator);
    for (const auto& town : g_GoodsEnRoute)
        for (int32_t amount : town)
            out.I32(amount);
    g_World.Save(out);
    out.U32(kSeparator);
    g_Fleet.Save(out);
    g_Letters.Save(out);
    out.U32(kSeparator);
    g_TradeRoutePool.Save(out);
    out.U32(kSeparator);
    g_EventQueue.Save(out);
    out.U32(kSeparator);
    g_SeaBattleList.Save(out);
    out.U32(kSeparator);
    g_NameGenerator.Save(out);
    out.U32(kSeparator);
    for (const CTownSiege& siege : g_TownSieges)
        siege.Save(out);
}

bool CGameSession::LoadState(const uint8_t* image, size_t size, std::string* error) {
    ByteReader in(image, size);
    std::string why;
    // Every step names its section; the first that fails ends the load. (Loaders that name
    // their own section in the reason are not named twice.)
    auto fail = [&](const std::string& section) {
        if (error) {
            if (why.empty())
                why = in.Why() ? in.Why() : "cut short or inconsistent";
            *error = why.rfind(section + ": ", 0) == 0 ? why : section + ": " + why;
        }
        return false;
    };
    // Separators are passed over as positions, never tested.
    auto separator = [&] { return in.Skip(4); };

    const uint32_t magic = in.U32();
    if (in.Failed())
        return fail("image head");
    if ((magic & 0xFFFF) != kMagicLow) {
        why = "not a world-state image";
        return fail("image head");
    }
    // A newer image is read as the current version.
    const uint32_t version = std::min(magic >> 16, kSaveVersion);

    m_digest[0] = m_digest[1] = m_digest[2] = m_digest[3] = 0;

    // A fresh record: what an older image does not hold takes the defaults, never the values
    // of the game that ran before.
    GameSettings settings;
    fields::Read(GameSettings::SaveLayout(), settings, in, version);
    if (in.Failed())
        return fail("game settings");
    g_GameSettings = settings;
    // The stores that keep a copy of a setting take the loaded one.
    g_PriceTable.SetSaleFactor(settings.m_tradeDifficulty);
    m_seaBattleDifficulty = settings.m_seaBattleDifficulty;
    CTown::SetCitizenNeedsLevel(settings.m_citizenNeeds);

    if (version >= kSaveVersionTickLengths) {
        const uint32_t msNormal = in.U32();
        const uint32_t msFast = in.U32();
        if (in.Failed())
            return fail("tick lengths");
        m_msPerTickNormal = msNormal;
        m_msPerTickFast = msFast;
    }
    if (m_msPerTickFast > kFastMsLimit)
        m_msPerTickFast = kFastMsFallback;

    for (int t = 0; t < kTownCount; ++t) {
        if (!g_Towns[t].Load(in, version))
            return fail("town " + std::to_string(t));
        g_Towns[t].m_index = static_cast<uint8_t>(t);
    }
    // Older images hold one more word between the two separators.
    const uint32_t separatorsAfterTowns = version < kSaveVersionSettings ? 3 : 2;
    if (!in.Skip(4 * separatorsAfterTowns))
        return fail("separators after the towns");

    int32_t transit[kTownCount][kGoodsCount];
    for (auto& town : transit)
        for (int32_t& amount : town)
            amount = in.I32();
    if (in.Failed())
        return fail("goods en route");
    std::memcpy(g_GoodsEnRoute, transit, sizeof transit);

    if (!g_World.Load(in, version, &why))
        return fail("world section");
    g_GuildExploration.MergeGuildMembers();
    if (!separator())
        return fail("separator after the world section");

    if (!g_Fleet.Load(in, version, &why))
        return fail("fleet section");
    if (!g_Letters.Load(in, &why))
        return fail("letter section");
    if (!separator())
        return fail("separator after the letters");
    if (!LoadStops(in, why))
        return fail("trade-route stops");
    if (!separator())
        return fail("separator after the trade-route stops");
    if (!g_EventQueue.Load(in, &why))
        return fail("event section");
    if (!separator())
        return fail("separator after the events");
    // Before the separators a plain word stood ahead of the sea battles.
    if (version < kSaveVersionImageSeparators && !in.Skip(4))
        return fail("word after the events");
    if (version >= kSaveVersionSeaBattles && !g_SeaBattleList.Load(in, version, &why))
        return fail("sea battles");
    if (version >= kSaveVersionImageSeparators && !separator())
        return fail("separator after the sea battles");

    if (version >= kSaveVersionNameSection && !LoadNames(in, version))
        return fail("name section");
    if (version >= kSaveVersionImageSeparators && !separator())
        return fail("separator after the names");

    if (version >= kSaveVersionSieges) {
        const int failed = LoadSieges(in, version, why);
        if (failed >= 0)
            return fail("siege controller of town " + std::to_string(failed));
    }

    if (in.Pos() != size) {
        why = std::to_string(size - in.Pos()) + " bytes follow the last section";
        return fail("image end");
    }
    if (version < kSaveVersionBlockadeBit)
        g_Towns[0].m_stateFlags &= ~static_cast<uint32_t>(TSF_BLOCKADE_1);
    return true;
}
