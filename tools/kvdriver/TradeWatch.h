#pragma once
// The driver's trade lines (--trade) and the end of the game by its objective.
//   "pepper day D  town T  spices S  next due N": a pepper ship reached the town today.
//   "delivery offers day D  entries N  [town/good/loads/reward/deadline]...": the towns' offers
//   were renewed today.
//   "player offers day D  open N  [id seller>buyer kind object price]...": the offers between
//   players changed today.
//   "player offer day D  type T  seller S money M stock U  buyer B money M stock U  open N": an
//   offer between players was made (83) or answered (99); stock is what each party's office in
//   the offer's town holds of an offered good (-1 without an office, 0 for other offers).
//   "game end day D  tick T  winner W FIRST FAMILY  objective O" (or "no winner"): the objective
//   ended the game; the run stops there.
#include <cstdint>
#include <map>
#include <utility>

#include "common/GameCommand.h"

#include "common/Views.h"

// Stands in for the event-film parchment and notes the end film.
class GameEndRecorder : public IVideoParchmentView {
public:
    void Announce(int kind, uint16_t id1, uint16_t id2, const char* title, const char* text) override;
    bool ended = false;
    uint32_t winner = 0;
};

class TradeWatch {
public:
    TradeWatch();
    void Day(uint32_t day);
    void AfterCommand(uint32_t day, const GameCommand& cmd);
    // The game-end line.
    static void PrintEnd(uint32_t day, const GameEndRecorder& end);

private:
    struct Pepper {
        bool found = false;
        uint32_t due = 0;
        uint32_t amount = 0;
        uint8_t town = 0;
    };
    static Pepper FindPepper();
    static uint32_t OffersDue();
    static uint64_t OfferChainHash();
    // The town and good of the offers made in the run, by number.
    std::map<uint32_t, std::pair<uint8_t, int>> m_made;
    Pepper m_pepper;
    uint32_t m_offersDue = 0;
    uint64_t m_offerChain = 0;
};
