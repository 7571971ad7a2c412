// Opcode 247, the mission letter: a letter of kind 60..64 whose detail block ties it to the
// mission, and whose text (title, body with its escapes expanded, answers) is built from a
// text of the mission file into a 4,096-byte buffer that every copy stops at.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/Goods.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/Fleet.h"
#include "fleet/MissionRun.h"
#include "fleet/MissionScript.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldDate.h"

// Builds a mission letter from one run of strings in the mission file, in the order title, body,
// answers, and stores it with a detail block. LetterText collects the output in a buffer of fixed
// size while FileText moves through the file, so the strings must be read strictly in that order.
// Escapes in the body pull values from the mission's registers, and a fault there ends the work
// before a letter is added. Afterwards the recipient is told, and an urgent letter is also opened
// at once in the recipient's own session.
const char* const MissionTavernNames[20] = {
    "To The Crows Nest",      "Man Overboard",       "Ahabs Beard",           "To Blond Hans",
    "Vodka and Cabbage Soup", "Danziger Girl",       "To the Castaway",       "To the Stiff Breeze",
    "Jolly Mussel",           "To the Dancing Bear", "To the Golden Anchor",  "Barbarian Tavern",
    "Ship's Kobold",          "Clairvoyant",         "To the Viking's Bride", "To the Cooked Boar",
    "The Beer Cellar",        "Don's Cellar",        "Gourmets Table",        "To the Caledonian",
};

namespace {

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kShipClasses[4] = {"snaikka", "crayer", "cog", "holk"};
// Forms of address by code 0..7: female, male.
const char* const kAddress[8][2] = {
    {"Dear ", "Dear "},
    {"Honourable ", "Honourable "},
    {"Honoured ", "Honoured "},
    {"Cowardly ", "Cowardly "},
    {"Honourable Mrs. ", "Honourable Mr. "},
    {"Venerable Mrs. ", "Venerable Mr. "},
    {"the right woman", "the right man"},
    {"dear Madam", "dear Sir"},
};

// Stores the lowest byte first whatever the host's byte order: 0x0102 becomes 02 01 00 00.
void PutU32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The letter's text: writes stop at the buffer's end, and the text always ends in a terminator.
class LetterText {
public:
    // Characters beyond the end are dropped without an error, so a text that is too long is simply
    // cut.
    void Put(char c) {
        if (m_length < MissionRun::kLetterTextSize)
            m_bytes[m_length++] = c;
    }
    // A null pointer counts as an empty string.
    void Put(const char* s) {
        while (s && *s && m_length < MissionRun::kLetterTextSize)
            Put(*s++);
    }
    // In a full buffer the last character gives way to the terminator and the length stays at the
    // buffer size.
    void Terminate() {
        if (m_length < MissionRun::kLetterTextSize)
            m_bytes[m_length++] = 0;
        else
            m_bytes[MissionRun::kLetterTextSize - 1] = 0;
    }
    // Can equal the buffer size, one past the last valid offset. That is why callers limit it to
    // size - 1 before keeping it as an offset for At.
    uint32_t Length() const { return m_length; }
    const char* At(uint32_t offset) const { return m_bytes.data() + offset; }

private:
    std::vector<char> m_bytes = std::vector<char>(MissionRun::kLetterTextSize, 0);
    uint32_t m_length = 0;
};

// Reads the mission file's bytes from an offset; 0 past the end.
class FileText {
public:
    // Keeps a reference to the image, which must therefore outlive the reader.
    FileText(const std::vector<uint8_t>& image, uint32_t at) : m_image(image), m_at(at) {}
    bool AtEnd() const { return m_at >= m_image.size(); }
    uint8_t Get() { return AtEnd() ? 0 : m_image[m_at++]; }
    // Copies a zero-terminated string with its terminator.
    void CopyString(LetterText& out) {
        // Reads on to the string's end even when the output is full, so the next call still starts
        // at the next string.
        while (!AtEnd()) {
            const char c = static_cast<char>(Get());
            if (c == 0)
                break;
            out.Put(c);
        }
        out.Terminate();
    }

private:
    const std::vector<uint8_t>& m_image;
    uint32_t m_at;
};

}  // namespace

void MissionRun::MissionLetter() {
    const int32_t recipient = R(5);
    const int32_t town = R(2);
    // 255 sends the letter to the offices in the town; any other recipient is a trader.
    if (recipient != 255 && !Trader(recipient))
        return;
    const uint8_t answers = B(7);
    const bool urgent = B(8) != 0;
    // Codes 0 to 4 give kinds 60 to 64, and 5 to 7 are held at 64.
    const uint8_t kind = static_cast<uint8_t>(std::min((B(1) & 7) + 60, 64));

    uint8_t detail[CMessage::kDetailSize] = {};
    PutU32(&detail[4], static_cast<uint32_t>(R(4)));
    detail[8] = static_cast<uint8_t>(m_index);
    detail[9] = static_cast<uint8_t>(m_index >> 8);
    detail[10] = B(3);
    detail[11] = answers;
    // Default that remains unless the body contains a "%+" escape.
    detail[12] = 255;

    // The sex of the recipient words the social rank titles.
    const bool recipientMale = static_cast<uint32_t>(recipient) >= g_World.GetTraderCount() ||
                               g_World.GetTrader(static_cast<uint16_t>(recipient))->m_male;

    LetterText text;
    FileText source(m_mission.image, L(9));
    source.CopyString(text);  // the title
    // If the title fills the buffer, this points at its terminator and the body reads as empty.
    const uint32_t bodyAt = std::min(text.Length(), kLetterTextSize - 1);
    while (!source.AtEnd()) {
        const char c = static_cast<char>(source.Get());
        if (c == 0)
            break;
        if (c != '%') {
            text.Put(c);
            continue;
        }
        const char code = static_cast<char>(source.Get());
        if (code == 0)
            break;  // a "%" at the body's end
        // The byte after the code is consumed for each escape, even "%%" and unknown codes. The
        // mission text must supply it, or the following character is swallowed.
        const uint8_t r = source.Get();
        if (code == '%') {
            text.Put('%');
            continue;
        }
        // Codes that write nothing, or fit no text, read no register.
        if (code == '8' || code == '9' || !std::strchr("+-01234567BDKMNPQRSVWkstw", code))
            continue;
        const int32_t v = Reg(r);
        // Leaves before AddLetter, so a bad register produces no letter at all.
        if (m_fault)
            return;
        const uint32_t u = static_cast<uint32_t>(v);
        char number[48];
        switch (code) {
        case '+': detail[12] = static_cast<uint8_t>(v); break;
        // This escape is five bytes long: the usual three and two more for the detail block. Its
        // register is still read above and must be valid, although the value is unused.
        case '-':
            detail[14] = source.Get();
            detail[15] = source.Get();
            break;
        case 'B':
            std::snprintf(number, sizeof number, "%i", v);
            text.Put(number);
            break;
        case 'D': {
            uint8_t day = 0, month = 0;
            uint16_t year = 0;
            SplitDate(u, day, month, year);
            std::snprintf(number, sizeof number, "%u-%u-%u", day, month, year);
            text.Put(number);
            break;
        }
        // The unsigned remainder keeps each value inside the table, negative ones included: -1 is
        // 4294967295 and gives entry 15.
        case 'K': text.Put(MissionTavernNames[u % 20]); break;
        case 'M': text.Put(kMonthNames[u % 12]); break;
        case 'N':
        case 'P': text.Put(g_NameGenerator.GetFamilyName(static_cast<uint8_t>(u))); break;
        case 'Q': text.Put(g_NameGenerator.GetShipName(static_cast<uint16_t>(u))); break;
        // The title follows the sex of the letter's recipient, while the address codes 0 to 7
        // follow that of the trader in the register.
        case 'R': text.Put(CTrader::GetSocialRankTitle(static_cast<uint8_t>(u & 7), recipientMale)); break;
        case 'S': text.Put(kShipClasses[u & 3]); break;
        case 'V': text.Put(g_NameGenerator.GetFirstName(static_cast<uint8_t>(u))); break;
        case 'W': text.Put(g_GoodNames[u % kGoodsCount]); break;
        case 'k':
            // Writes a tally: 13 gives two of the first mark and three of the second. The length
            // test ends the loop early for huge values, and zero or negative values write nothing.
            for (int32_t i = 0; i < v / 5 && text.Length() < kLetterTextSize; ++i)
                text.Put("\\t20014_");
            for (int32_t i = 0; i < v % 5; ++i)
                text.Put("\\t20015_");
            break;
        case 's':
            if (u < g_Fleet.GetShipCapacity())
                text.Put(g_Fleet.m_ships[u].m_name);
            else
                text.Put(g_NameGenerator.GetShipName(0));
            break;
        case 't': text.Put(GetTownName(static_cast<int>(u % 20))); break;
        case 'w':
            // Unlike "W", which wraps the index, this code treats a good out of range as a script
            // error.
            if (u >= static_cast<uint32_t>(kGoodsCount)) {
                Fail("a good outside the goods");
                return;
            }
            text.Put(g_GoodIsBarrel[u] ? "\\B " : "\\L ");
            text.Put(g_GoodNames[u]);
            break;
        default:
            // The digit selects the row and the trader's sex the column. An index outside the
            // traders writes nothing.
            if (code >= '0' && code <= '7' && u < g_World.GetTraderCount())
                text.Put(kAddress[code - '0'][g_World.GetTrader(static_cast<uint16_t>(u))->m_male ? 1 : 0]);
            break;
        }
    }
    text.Terminate();
    std::vector<uint32_t> answerAt;
    for (uint32_t i = 0; i < answers; ++i) {
        // Offsets are recorded before each copy. Once the buffer is full, further answers share
        // its last byte and become empty captions.
        answerAt.push_back(std::min(text.Length(), kLetterTextSize - 1));
        source.CopyString(text);
    }
    const uint32_t length = text.Length();
    // Filled in last because the length, terminators included, is known only now.
    PutU32(&detail[0], length);

    CMessage* letter = nullptr;
    const uint16_t index = g_Letters.AddLetter(recipient, kind, letter);
    // The list's "no letter" index 0xFFFF is turned into -1 for the script.
    R(6) = index == 0xFFFF ? -1 : index;
    if (!letter)
        return;
    letter->m_subKind = static_cast<uint8_t>(town);
    letter->SetBlocks(detail, text.At(0), length);

    if (recipient != 255) {
        g_Letters.AnnounceLetter(recipient, *g_Letters.GetLetter(index));
    } else {
        // One stored letter serves the whole town: it is announced to each trader from index 20 on
        // who has an office there.
        for (uint16_t t = 20; t < g_World.GetTraderCount(); ++t)
            if (FindKontorOf(t, town))
                g_Letters.AnnounceLetter(t, *g_Letters.GetLetter(index));
    }
    if (!urgent)
        return;
    // The unread flag shares m_month with the month, so only that bit is cleared.
    g_Letters.GetLetter(index)->m_month &= static_cast<uint8_t>(~kLetterUnread);
    SessionEvents().InterruptForEvent(static_cast<uint32_t>(recipient), static_cast<uint32_t>(recipient), 0,
                                      0, static_cast<uint32_t>(town), 18);
    if (static_cast<uint32_t>(recipient) == CurrentSession().m_currentPlayer) {
        Views().parchment->CloseTop();
        std::vector<const char*> captions;
        // The captions point into text's buffer, so text must stay alive and unchanged while they
        // are in use.
        for (uint32_t at : answerAt)
            captions.push_back(text.At(at));
        ParchmentRequest request;
        request.text = text.At(bodyAt);
        request.buttonCount = static_cast<uint16_t>(captions.size());
        // Without answers there is no caption array, and the parchment gets the smaller aspect
        // value.
        request.captions = captions.empty() ? nullptr : captions.data();
        request.aspect = captions.empty() ? 0.5f : 1.375f;
        Views().parchment->Show(request);
    }
}
