#pragma once
// Letters and the chronicle: 16-byte letter records that posters build and hand to the one
// letter store, g_Letters.
#include <cstdint>
#include <cstring>

// The kinds of letter the world posts; the letters side menu words each kind.
enum LetterKind : uint8_t {
    kLetterBuildingReady = 3,    // a town building is finished
    kLetterPromotion = 6,        // a rise in social rank (chronicle)
    kLetterGuildEntry = 12,      // admitted to a town's guild
    kLetterOpening = 13,         // a trading office opens (chronicle)
    kLetterMove = 14,            // a trader settles in a town (chronicle)
    kLetterWages = 15,           // the week's ship and office wages
    kLetterRents = 16,           // the week's rent income and warehouse rent
    kLetterTaxBill = 17,         // the week's office and house tax
    kLetterDistraint = 19,       // goods or money seized for an overdue loan
    kLetterFamine = 53,          // famine in a town (chronicle)
    kLetterGuardPay = 73,        // the mayor paid the town guard
    kLetterExpeditionFeat = 86,  // the expedition feat (chronicle)
    kLetterReputation = 94,      // rank hint: more reputation wanted
    kLetterRankMark = 95,        // rank hint: the level it was sent for
    kLetterOfficeReady = 96,     // a new office is built
    kLetterExtensionReady = 97,  // an office extension is built
};

class CMessage {
public:
    // An empty record; posters set kind, sub-kind and payload.
    CMessage() = default;

    void SetPayloadU16(int offset, uint16_t value) {
        m_payload[offset] = static_cast<uint8_t>(value);
        m_payload[offset + 1] = static_cast<uint8_t>(value >> 8);
    }
    uint16_t GetPayloadU16(int offset) const {
        return static_cast<uint16_t>(m_payload[offset] | (m_payload[offset + 1] << 8));
    }

    uint8_t m_day = 0;
    uint8_t m_month = 0x80;  // bits 0..5 month, 0x40 pending, 0x80 unread
    uint16_t m_year = 0xFFFF;
    uint8_t m_kind = 255;
    uint8_t m_subKind = 255;
    uint16_t m_next = 0xFFFF;
    uint8_t m_payload[8] = {};
};

class CMessageList {
public:
    static constexpr int kToEveryPlayer = -1;
    static constexpr int kToChronicle = -2;

    // Posts a letter to one trader (>= 0), every player (-1) or the chronicle (below -1).
    void Post(int receiver, CMessage& letter);
    // Consistency check of the lists with repair; after every world tick.
    void Validate();
    // Whether the chain from that letter holds a kind 95 letter whose u16 at +10 equals the value.
    bool HasRankLetter(uint16_t firstLetter, uint16_t value) const;
};

extern CMessageList g_Letters;
