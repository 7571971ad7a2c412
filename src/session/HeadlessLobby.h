#pragma once
// A network set-up screen without pictures: the eight player slots, the lobby chat and the
// local player's choices, kept exactly as the lobby and player commands change them. The
// driver and the tests install it in the view seam; the real screen builds on the same table.
#include <cstdint>
#include <deque>
#include <string>

#include "common/Views.h"

struct LobbyChatLine {
    uint32_t slot = 0;
    std::string text;
};

class CHeadlessLobby : public INetworkSetupView {
public:
    bool Exists() const override { return true; }
    void EnterGameScreen() override { ++m_enteredGame; }
    void MarkStateArrived() override { m_stateArrived = true; }

    uint32_t ConnectedSlotMask() const override;
    uint8_t OwnOptions() const override;
    uint8_t OwnFlags() const override { return m_ownMale ? 1 : 0; }
    std::string PlayerName() const override { return m_displayName; }
    uint32_t ChosenTrader() const override { return m_chosenTrader; }

    LobbySlot* Slot(uint32_t slot) override { return slot < kLobbySlotCount ? &m_slots[slot] : nullptr; }
    uint8_t OwnHomeTown() const override { return m_ownHomeTown; }
    bool OwnMale() const override { return m_ownMale; }
    std::string OwnFirstName() const override { return m_ownFirstName; }
    std::string OwnFamilyName() const override { return m_ownFamilyName; }

    void EnableReady() override { m_readyEnabled = true; }
    void SetRowOccupied(uint32_t, bool) override {}
    void UpdateStartButton() override;
    void RedrawAll() override {}
    void RedrawPlayerRow(uint32_t) override {}
    void AddChatLine(uint32_t slot) override;
    void LeaveLobby() override;
    bool IsTraderUnassigned(uint32_t trader) const override;
    void AssignTraderToSlot(uint32_t slot, uint32_t trader) override;
    void SelectOwnTrader(uint32_t trader) override { m_chosenTrader = trader; }
    void RefreshTraderSelection() override {}
    void RedrawNameFields() override {}

    // The local slot (the session's role) and its choices.
    uint32_t m_ownSlot = 0;
    uint8_t m_ownHomeTown = 0;
    bool m_ownMale = true;
    bool m_ownReady = false;
    std::string m_ownFirstName;
    std::string m_ownFamilyName;
    std::string m_displayName;
    uint32_t m_chosenTrader = 0xFFFF;

    LobbySlot m_slots[kLobbySlotCount];
    std::deque<LobbyChatLine> m_chat;  // at most kLobbyChatLines, oldest first
    // What the screen was told, for the driver's report and the tests.
    bool m_startEnabled = false;
    bool m_readyEnabled = false;
    bool m_stateArrived = false;
    uint32_t m_leftLobby = 0;
    uint32_t m_enteredGame = 0;
};
