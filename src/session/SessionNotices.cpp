// The notices of events, the chat lines and the lines of players who leave: what the session
// writes into the game screen's message ticker.
#include <cstdio>
#include <cstring>

#include "common/CommandParams.h"
#include "common/NoticeKinds.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"
#include "session/SessionTexts.h"
#include "world/NameGenerator.h"
#include "world/TownNames.h"
#include "world/World.h"

namespace {
// Room of every line built here: the longest text with four names of 23 characters and a town
// fits well inside it; snprintf cuts anything longer.
constexpr size_t kLineRoom = 256;

template <typename... Args> std::string Format(const char* format, Args... args) {
    char line[kLineRoom];
    const int n = std::snprintf(line, sizeof line, format, args...);
    return n < 0 ? std::string() : std::string(line);
}

// A valid trader of the world, or null.
const CTrader* TraderOrNull(uint32_t trader) {
    return trader < g_World.GetTraderCount() ? g_World.GetTrader(static_cast<uint16_t>(trader)) : nullptr;
}
const char* Text(const char* text) { return text ? text : ""; }

// A live ship of the pool and its name, cut at the record's 32 bytes.
struct ShipName {
    const CShip* ship = nullptr;
    char name[sizeof(CShip::m_name) + 1] = {};
};
ShipName NamedShip(uint32_t row) {
    ShipName out;
    out.ship = g_Fleet.GetLiveShip(row);
    if (out.ship)
        std::memcpy(out.name, out.ship->m_name, sizeof out.ship->m_name);
    return out;
}

const char* const kShipTypeTexts[4] = {"The snaikka", "The crayer", "The cog", "The holk"};

// The town a ship sails for (or lies in after arriving): its destination byte modulo 20.
const char* DestinationName(const CShip& ship) { return GetTownName(ship.m_destTown % kTownCount); }

std::string TownText(const char* format, uint32_t row) {
    return row < static_cast<uint32_t>(kTownCount) ? Format(format, GetTownName(static_cast<int>(row)))
                                                   : std::string();
}
std::string ShipText(const char* format, uint32_t row) {
    const ShipName ship = NamedShip(row);
    return ship.ship ? Format(format, ship.name) : std::string();
}

// The social rank in the home town, for the trader's sex.
const char* HomeRankTitle(const CTrader& trader) {
    const uint8_t rank = trader.m_homeTown < kTownCount ? trader.m_socialRank[trader.m_homeTown] : 0;
    return Text(CTrader::GetSocialRankTitle(rank, trader.m_male != 0));
}
}  // namespace

std::string EventNoticeText(uint32_t kind, uint32_t row) {
    switch (kind) {
    case 0: return "A captain interrupts his trading journey.";
    case 1: return TownText("An auction begins in %s tomorrow.", row);
    case 3: {
        const ShipName ship = NamedShip(row);
        if (!ship.ship)
            return std::string();
        if (ship.ship->m_state < kShipStateInPortLimit && ship.ship->m_currentTown < kTownCount)
            return Format("%s %s docks in %s", "the convoy", ship.name, DestinationName(*ship.ship));
        return Format("the convoy %s reaches its destination", ship.name);
    }
    case 4: return Format("the convoy %s returns from an expedition", NamedShip(row).name);
    case 5: {
        const ShipName ship = NamedShip(row);
        if (!ship.ship)
            return std::string();
        return Format("%s %s docks in %s", kShipTypeTexts[ship.ship->Class()], ship.name,
                      DestinationName(*ship.ship));
    }
    case 6: return "a ship was completed";
    case 7: return "the repair of a ship was completed";
    case 8: return ShipText("the %s reaches its destination", row);
    case 9: return "today's your birthday";
    case 10: return "the extension of a ship was completed";
    case 11: return "a ship is being attacked";
    case 12: return "the given play time ran out";
    case 13: return TownText("Hanse convention in %s", row);
    case 14: return "a ship attacks";
    case 16: return "social ascent";
    case 18: return "incoming message";
    case 21: return TownText("in %s goods were seized", row);
    case 22:
        // The row is the ship's name index: any index names something.
        return Format("your ship %s has been sunk", g_NameGenerator.GetShipName(static_cast<uint16_t>(row)));
    case 25: return "Famine has broken out in your hometown.";
    case 27: return TownText("You are being accused of crime in %s.", row);
    case 28: return TownText("In the city of %s, there is verdict against you.", row);
    case 29:
        if (row <= 1)
            return "On an expedition one of your ships has sunk.";
        return Format("On an expedition %u of your ships have sunk.", row);
    case 30:
        return ShipText("Automatic trade: The convoy leader %s cannot continue with the automatic trade",
                        row);
    case 31: return ShipText("Automatic trade: %s is in too bad a condition", row);
    case 32: return ShipText("Automatic trade: %s can no longer sail to any destination", row);
    case 33: return ShipText("Automatic trade: Convoy %s can no longer sail to any destination", row);
    default: return std::string();  // 2 ("normal turn"), the kinds without a text and any other
    }
}

// Kinds with a line of their own: an empty line stands for a row that names nothing.
namespace {
bool HasLine(uint32_t kind) {
    switch (kind) {
    case 2:
    case 15:
    case 17:
    case 19:
    case 20:
    case 23:
    case 24:
    case 26: return false;
    default: return true;
    }
}
}  // namespace

std::string NextPlayerText(uint32_t trader) {
    const CTrader* t = TraderOrNull(trader);
    if (!t)
        return std::string();
    return Format("\\c\\f0_\nnext player\n\n\\f1_%s %s %s %s %s from %s is next.", "The",
                  Text(CTrader::GetRankLevelText(t->GetRankLevel())), HomeRankTitle(*t), Text(t->m_firstName),
                  Text(t->m_familyName), GetTownName(t->m_homeTown));
}

std::string PlayerLeftText(uint32_t trader) {
    const CTrader* t = TraderOrNull(trader);
    if (!t)
        return std::string();
    return Format("%s %s %s from %s has left the game.", HomeRankTitle(*t), Text(t->m_firstName),
                  Text(t->m_familyName), GetTownName(t->m_homeTown));
}

std::string ServerEndedText(uint32_t trader) {
    const CTrader* t = TraderOrNull(trader);
    if (!t)
        return std::string();
    return Format("The server (%s %s) has ended the game.", Text(t->m_firstName), Text(t->m_familyName));
}

std::string ChatLinePrefix(uint32_t trader) {
    const CTrader* t = TraderOrNull(trader);
    if (!t)
        return std::string();
    return Format("<%s %s>: ", Text(t->m_firstName), Text(t->m_familyName));
}

void CGameSession::ShowEventNotice(uint32_t kind, uint32_t row) {
    if (kind < kNoticeKindCount && !HasLine(kind))
        return;
    Views().gameScreen->ShowMessage(EventNoticeText(kind, row).c_str());
}

void CGameSession::ShowChatLine(const GameCommand& cmd) {
    // Bytes 4 and 5: the sender's slot and trader; bytes 6..19: 14 characters.
    const uint32_t slot = Byte(cmd.p1, 0);
    if (slot >= kMaxPeers)
        return;
    const uint32_t trader = Byte(cmd.p1, 1);
    char piece[kChatPieceLength];
    const uint32_t words[4] = {cmd.p1, cmd.p2, cmd.p3, cmd.p4};
    for (int i = 0; i < kChatPieceLength; ++i)
        piece[i] = static_cast<char>(Byte(words[(i + 2) / 4], (i + 2) % 4));

    std::string& line = m_chatLines[slot];
    if (line.empty())
        line = ChatLinePrefix(trader);
    for (char c : piece) {
        if (c == 0) {
            if (!line.empty())
                Views().gameScreen->ShowMessage(line.c_str());
            line.clear();
            return;
        }
        // A line longer than the cap loses the rest of its pieces up to its end.
        if (line.size() < kChatLineMax)
            line.push_back(c);
    }
}

void CGameSession::ShowPlayerLeft(uint32_t slot, uint32_t trader) {
    if (trader >= g_World.GetTraderCount())
        return;
    // Played by the computer from now on, free to be taken over.
    g_World.GetTrader(static_cast<uint16_t>(trader))->m_flags = 0x8001;
    Views().gameScreen->ShowMessage(PlayerLeftText(trader).c_str());
    if (slot == 0)
        Views().gameScreen->ShowMessage(ServerEndedText(trader).c_str());
}
