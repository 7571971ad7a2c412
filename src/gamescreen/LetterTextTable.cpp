/*
 * Resolves a table index by range: class names and body pieces come from constant arrays here,
 * while the titles between them are fetched from the letter store through LetterTitle on each
 * call.
 */
#include "gamescreen/LetterTextTable.h"

#include "world/MessageList.h"

namespace {

const char* const kClassNames[kLetterClassNameCount] = {"Public news", "Official letters", "Personal letters",
                                                        "Trade information"};

const char* const kPieces[] = {
#define KV_LETTER_PIECE_TEXT(name, text) text,
    KV_LETTER_PIECES(KV_LETTER_PIECE_TEXT)
#undef KV_LETTER_PIECE_TEXT
};
// Breaks the build when the first piece is no longer numbered 104, since each piece lookup would
// then be shifted.
static_assert(sizeof kPieces / sizeof kPieces[0] == LP_END - kLetterPieceBase);

}  // namespace

const char* LetterText(int index) {
    if (index >= 0 && index < kLetterClassNameCount)
        return kClassNames[index];
    // The titles are the letter store's own, which its ticker lines show.
    if (index >= kLetterTitleBase && index < kLetterPieceBase) {
        const char* title = LetterTitle(static_cast<uint8_t>(index - kLetterTitleBase));
        // A kind for which the store has no title yields "", not null.
        return title ? title : "";
    }
    if (index >= kLetterPieceBase && index < kLetterTextCount)
        return kPieces[index - kLetterPieceBase];
    return "";
}
