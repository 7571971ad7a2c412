/*
 * Moves short texts in and out of a command's parameter words, treating the 20-byte record as
 * plain bytes.
 */
#include "common/GameCommand.h"

namespace {
uint8_t* ParamBytes(GameCommand& cmd, int firstParam) {
    return reinterpret_cast<uint8_t*>(&cmd) + 4 * firstParam;
}
}  // namespace

void PackCommandText(GameCommand& cmd, int firstParam, const char* text, int len) {
    if (firstParam < 1 || firstParam > 4)
        return;
    // Word 0 is the type, so a text from parameter 3 has 4 * (5 - 3) = 8 bytes, ending with p4.
    int room = 4 * (5 - firstParam);
    if (len > room)
        len = room;
    uint8_t* dst = ParamBytes(cmd, firstParam);
    int i = 0;
    for (; text && i < len && text[i]; ++i)
        dst[i] = static_cast<uint8_t>(text[i]);
    for (; i < len; ++i)
        dst[i] = 0;
}

int UnpackCommandText(const GameCommand& cmd, int firstParam, char* out, int len) {
    if (firstParam < 1 || firstParam > 4 || len <= 0) {
        if (out && len > 0)
            out[0] = 0;
        return 0;
    }
    int room = 4 * (5 - firstParam);
    // One byte of out stays free for the terminator: len 8 gives at most 7 characters.
    if (len - 1 < room)
        room = len - 1;
    const uint8_t* src = reinterpret_cast<const uint8_t*>(&cmd) + 4 * firstParam;
    int i = 0;
    for (; i < room && src[i]; ++i)
        out[i] = static_cast<char>(src[i]);
    out[i] = 0;
    return i;
}
