#pragma once
// Writes the letter store as a letter section of an older version (1 to 5), field by field
// from the record layouts, for load tests; apart from the game's own writer. Version 1 has no
// reserved word in its header; up to version 4 the block letters keep only the first 8 bytes
// of their detail block.
#include <cstdint>

class ByteWriter;
class CMessageList;

namespace old_letters {

void WriteLetters(const CMessageList& letters, uint32_t version, ByteWriter& out);

}  // namespace old_letters
