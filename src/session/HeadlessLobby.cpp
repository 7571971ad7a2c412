/*
 * Answers the lobby's questions from a slot table in memory, which callers fill through Slot and
 * AssignTraderToSlot; nothing is drawn.
 */
#include "session/HeadlessLobby.h"

uint32_t CHeadlessLobby::ConnectedSlotMask() const {
    uint32_t mask = 0;
    for (uint32_t slot = 0; slot < kLobbySlotCount; ++slot)
        if (m_slots[slot].state != 0)
            mask |= 1u << slot;
    return mask;
}

uint8_t CHeadlessLobby::OwnOptions() const {
    // Bit 7 is the ready flag and the low seven bits the town: town 5 and ready give 0x85.
    return static_cast<uint8_t>((m_ownHomeTown & 0x7F) | (m_ownReady ? 0x80 : 0));
}

void CHeadlessLobby::UpdateStartButton() {
    // The host may start once every occupied slot is ready.
    bool allReady = true;
    for (const LobbySlot& slot : m_slots)
        if (slot.state != 0 && !slot.ready)
            allReady = false;
    m_startEnabled = m_ownSlot == 0 && allReady;
}

void CHeadlessLobby::AddChatLine(uint32_t slot) {
    if (slot >= kLobbySlotCount)
        return;
    if (m_chat.size() >= kLobbyChatLines)
        m_chat.pop_front();
    // The line keeps its own copy of the text, so the slot's next chat does not change it.
    m_chat.push_back({slot, m_slots[slot].chat});
}

void CHeadlessLobby::LeaveLobby() {
    ++m_leftLobby;
    m_chat.clear();
}

bool CHeadlessLobby::IsTraderUnassigned(uint32_t trader) const {
    // Slots of state 0 count too, so a trader still entered in one is not free.
    for (const LobbySlot& slot : m_slots)
        if (slot.trader == trader)
            return false;
    return true;
}

void CHeadlessLobby::AssignTraderToSlot(uint32_t slot, uint32_t trader) {
    if (slot < kLobbySlotCount)
        m_slots[slot].trader = static_cast<uint16_t>(trader);
}
