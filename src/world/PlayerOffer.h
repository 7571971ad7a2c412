#pragma once
// An offer between two players: goods, a ship or money for a price, in a town. The world
// keeps the open offers as a chain, newest first: a vector whose element 0 is the head and
// whose order is the chain's order, so a node's "next" is the element after it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/FieldLayout.h"

class ByteReader;
class ByteWriter;
class CMessage;

struct CPlayerOffer {
    static constexpr uint32_t kSaveSize = 19;
    enum Kind : uint8_t { KIND_GOODS = 0, KIND_SHIP = 1, KIND_MONEY = 2 };
    // The ship of a ship offer that could not be reserved.
    static constexpr uint16_t kNoShip = 0xFFFF;
    // The ship state of a ship held for an offer: in no fleet list.
    static constexpr uint16_t kOfferedShipState = 11;
    using Chain = std::vector<CPlayerOffer>;

    // Writes the node; hasNext tells whether another node follows on file.
    void Save(ByteWriter& out, bool hasNext) const;
    // Reads one node (skipping its extra data); returns whether another node follows.
    [[nodiscard]] bool Load(ByteReader& in);
    // The node's fields up to the link byte.
    static fields::Layout<CPlayerOffer> SaveLayout();

    // --- the object ---
    uint16_t Good() const { return ObjectU16(0); }
    uint16_t Amount() const { return ObjectU16(2); }
    uint16_t Ship() const { return ObjectU16(0); }
    int32_t Money() const { return static_cast<int32_t>(ObjectU16(0) | (uint32_t{ObjectU16(2)} << 16)); }
    void SetGoods(uint16_t good, uint16_t amount) {
        SetObjectU16(0, good);
        SetObjectU16(2, amount);
    }
    void SetShip(uint16_t ship) { SetObjectU16(0, ship); }
    void SetMoney(int32_t amount) {
        SetObjectU16(0, static_cast<uint16_t>(static_cast<uint32_t>(amount)));
        SetObjectU16(2, static_cast<uint16_t>(static_cast<uint32_t>(amount) >> 16));
    }
    bool Names(uint32_t id, uint8_t seller, uint8_t buyer) const {
        return m_id == id && m_seller == seller && m_buyer == buyer;
    }

    // The buyer takes the offer: the price moves from buyer to seller and what is offered to
    // the buyer; the node is then spent (money kind, nothing held). False, with nothing
    // changed, when a party is no trader, the buyer lacks the price, or nothing could be
    // delivered (a ship no longer held for the offer, goods for a buyer without an office in
    // the town): the offer stays open.
    bool Execute();
    // The offer's text for a letter: what is offered, then the price, a line each. Returns
    // the length.
    size_t Describe(std::string& out) const;

    // --- the chain ---
    static bool Exists(const Chain& chain, uint32_t id, uint8_t seller, uint8_t buyer);
    // Whether no node of the chain matches.
    static bool IsNotListed(const Chain& chain, uint32_t id, uint8_t seller, uint8_t buyer) {
        return !Exists(chain, id, seller, buyer);
    }
    // Frees the node at the position and every node behind it.
    static void FreeChain(Chain& chain, size_t at);
    // The node at the position becomes the end of the chain; the nodes that followed it are
    // handed to the caller.
    static Chain Clear(Chain& chain, size_t at);
    // The description of the offer that an offer letter (seller's or buyer's copy) names;
    // 0 and an empty text when the chain holds no such offer.
    static size_t DescribeForLetter(const Chain& chain, const CMessage& letter, std::string& out);
    // The trader's letter of the kind (30 the seller's copy, 31 the buyer's) that carries the
    // offer; 0xFFFF when the trader has none.
    static uint16_t FindLetter(uint8_t trader, uint8_t kind, uint32_t id, uint8_t seller, uint8_t buyer);

    uint32_t m_id = 0;
    int32_t m_price = 0;
    uint8_t m_seller = 0;
    uint8_t m_buyer = 0;
    uint8_t m_town = 0;
    uint8_t m_kind = KIND_GOODS;
    // goods: u16 good, u16 amount in loads or barrels; ship: u16 ship; money: i32 amount.
    uint8_t m_object[4] = {};

private:
    uint16_t ObjectU16(int at) const { return static_cast<uint16_t>(m_object[at] | (m_object[at + 1] << 8)); }
    void SetObjectU16(int at, uint16_t v) {
        m_object[at] = static_cast<uint8_t>(v);
        m_object[at + 1] = static_cast<uint8_t>(v >> 8);
    }
};
