// What the letter store tells the player at this machine, and the answers to letters.
#include <cstdio>
#include <string>
#include <vector>

#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/Random.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "world/MessageList.h"
#include "world/World.h"

namespace {

constexpr int kLetterSound = 6000;
// Option bits: sound for classes 1..3 in bits 0..2, ticker line in bits 3..5.
constexpr int kTickerOptionShift = 3;
constexpr const char* kTickerFormats[3] = {"Official writing: %s", "Personal letter: %s",
                                           "Trading information: %s"};

bool ValidTrader(int trader) { return trader >= 0 && trader < g_World.GetTraderCount(); }

// The title a ticker line shows: the kind's, or for mission letters the text their data begins with.
std::string TitleOf(const CMessage& letter) {
    if (IsBlockLetter(letter.m_kind)) {
        const uint8_t* data = letter.Data();
        uint32_t length = 0;
        while (length < letter.DataLength() && data[length] != 0)
            ++length;
        return std::string(reinterpret_cast<const char*>(data), length);
    }
    const char* title = LetterTitle(letter.m_kind);
    return title ? title : "";
}

}  // namespace

// Sound and ticker text of a letter for the trader's options, and the news animation; the ticker
// text is returned through ticker (added at once when ticker is null).
void CMessageList::AnnounceNow(int trader, const CMessage& letter, std::string* ticker) {
    const uint8_t options = g_World.GetTrader(static_cast<uint16_t>(trader))->m_letterOptions;
    const int letterClass = LetterClass(letter.m_kind);
    if (letterClass >= 1 && letterClass <= 3) {
        if (options & (1u << (letterClass - 1)))
            Views().soundManager->PlaySample(kLetterSound, 0, 0, -1, 64, 0, 1);
        if (options & (1u << (letterClass - 1 + kTickerOptionShift))) {
            char text[160];
            std::snprintf(text, sizeof text, kTickerFormats[letterClass - 1], TitleOf(letter).c_str());
            if (ticker)
                *ticker = text;
            else
                Views().gameScreen->AddLetterNotice(text);
        }
    }
    Views().gameScreen->StartNewsAnimation();
}

void CMessageList::AnnounceLetter(int trader, CMessage& letter) {
    if (!Views().townView->Exists() || !ValidTrader(trader))
        return;
    const SessionState& session = CurrentSession();
    const bool local = static_cast<uint32_t>(trader) == session.m_currentPlayer;
    if (session.IsHotSeat()) {
        if (SessionEvents().SteppingWorld() || !local) {
            // The announcement waits for the player's turn.
            if (g_World.GetTrader(static_cast<uint16_t>(trader))->IsHuman())
                letter.m_month |= kLetterPending;
            return;
        }
    } else if (!local) {
        return;
    }
    AnnounceNow(trader, letter, nullptr);
}

void CMessageList::AnnouncePendingLetters(int trader) {
    if (!Views().townView->Exists() || !ValidTrader(trader))
        return;
    std::vector<std::string> lines;
    for (uint16_t index : Chain(g_World.GetTrader(static_cast<uint16_t>(trader))->m_firstLetter)) {
        CMessage& letter = m_records[index];
        if ((letter.m_month & kLetterPending) == 0)
            break;
        std::string line;
        AnnounceNow(trader, letter, &line);
        if (!line.empty())
            lines.push_back(line);
        letter.m_month &= static_cast<uint8_t>(~kLetterPending);
    }
    // The list runs newest first; the ticker gets the oldest line first.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        Views().gameScreen->AddLetterNotice(it->c_str());
}

void CMessageList::AnswerLetter(uint16_t letter, uint32_t answer) {
    if (letter >= m_records.size())
        return;
    const CMessage& m = m_records[letter];
    const uint8_t* p = m.m_payload;  // record offset +8 is payload byte 0
    const uint32_t now = g_World.GetTick();
    const uint32_t local = CurrentSession().m_currentPlayer & 0xFF;
    // Drawn on the answering machine from the UI's generator; the values travel in the command.
    auto draw = [] { return static_cast<uint32_t>(g_UiRandom.Next()); };
    GameCommand cmd;
    switch (m.m_kind) {
    case kLetterSellerMemo:
        if (answer != 0)
            return;
        cmd = GameCommand(CMD_ANSWER_PLAYER_OFFER, m.GetPayloadU32(0), m.GetPayloadU16(4), m.GetPayloadU16(6),
                          0xFFFFFFFFu);
        break;
    case kLetterOffer:
        cmd = GameCommand(CMD_ANSWER_PLAYER_OFFER, m.GetPayloadU32(0), m.GetPayloadU16(4), m.GetPayloadU16(6),
                          answer);
        break;
    case kLetterMarriageBroker: {
        const uint32_t r1 = draw() & 0xFFFF;
        const uint32_t r2 = draw() & 0xFFFF;
        const uint32_t r3 = draw() & 0xFFFF;
        const uint32_t bride = draw() % 20;
        const uint32_t deadline = (m.m_year * 365u + m.GetPayloadU16(6)) * 256u + 255u;
        cmd.type = CMD_SEND_SUITOR;
        cmd.p1 = m.GetPayloadU16(4) | static_cast<uint32_t>(letter) << 16;
        cmd.p2 = r1 | r2 << 16;
        cmd.p3 = r3 | bride << 16 | local << 24;
        cmd.p4 = m.m_subKind | p[0] << 8 | p[2] << 16 | (deadline >= now ? 1u : 0u) << 24;
        break;
    }
    case kLetterAdvertising: {
        const uint32_t days = 14 + draw() % 8;
        const uint32_t dowry = 5110 + draw() % 8192;
        const uint32_t byte = draw() & 0xFF;
        const uint32_t spouse = draw() & 3;
        cmd.type = CMD_SCHEDULE_WEDDING;
        cmd.p1 = now + days * 256;
        cmd.p2 = dowry | byte << 16 | static_cast<uint32_t>(p[6]) << 24;
        cmd.p3 = p[4] | p[5] << 8 | ((p[3] / 8u) % 20u) << 16 | static_cast<uint32_t>(p[2] & 3) << 24;
        cmd.p4 = (p[3] & 3u) | spouse << 8 | local << 16;
        break;
    }
    case 60:
    case 61:
    case 62:
    case 63: {
        const uint8_t* detail = m.Detail();
        cmd = GameCommand(CMD_SET_MISSION_VALUE, static_cast<uint32_t>(detail[8] | detail[9] << 8),
                          detail[10], answer, letter);
        break;
    }
    default: return;
    }
    SessionEvents().PostFromSimulation(cmd);
}
