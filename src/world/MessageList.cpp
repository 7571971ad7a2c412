#include "world/MessageList.h"

CMessageList g_Letters;

// The letter store proper follows with its lists; until then posts go nowhere.
void CMessageList::Post(int /*receiver*/, CMessage& /*letter*/) {}
void CMessageList::Validate() {}
bool CMessageList::HasRankLetter(uint16_t /*firstLetter*/, uint16_t /*value*/) const { return false; }
