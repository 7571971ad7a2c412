// The lobby commands (127..130): the network set-up screen's slots, names and chat, kept
// alike on every machine. Each does nothing while this machine has no set-up screen.
#include <algorithm>

#include "common/Views.h"
#include "session/GameSession.h"
#include "session/PlayerCommands.h"

namespace {
uint8_t Byte(uint32_t v, int i) { return static_cast<uint8_t>(v >> (8 * i)); }

bool IsLocalSlot(uint32_t slot) {
    return g_GameSession.m_role >= 0 && slot == static_cast<uint32_t>(g_GameSession.m_role);
}

// The screen's row of the slot, or null without a screen or for a slot beyond the eight.
LobbySlot* ScreenSlot(INetworkSetupView& setup, uint32_t slot) {
    return setup.Exists() && slot < kLobbySlotCount ? setup.Slot(slot) : nullptr;
}

// Reads up to `room` characters from the command's bytes from `firstByte` on, ending at a zero.
std::string PieceText(const GameCommand& cmd, int firstByte, size_t room) {
    const uint32_t words[4] = {cmd.p1, cmd.p2, cmd.p3, cmd.p4};
    std::string text;
    for (size_t i = 0; i < room && firstByte + i < 16; ++i) {
        const size_t at = firstByte + i;
        const char c = static_cast<char>(Byte(words[at / 4], static_cast<int>(at % 4)));
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}
}  // namespace

CommandResult CmdLobbyPlayer(GameCommand& cmd) {
    INetworkSetupView& setup = *Views().networkSetup;
    const uint32_t slot = Byte(cmd.p1, 0);
    const uint8_t options = Byte(cmd.p1, 1);
    const uint32_t offset = Byte(cmd.p1, 3);
    LobbySlot* row = ScreenSlot(setup, slot);
    if (!row)
        return Refuse(CommandRefusal::BadParameter);
    // No screen shows a longer name: a piece that starts beyond it changes nothing.
    if (offset >= kLobbyNameMax)
        return Refuse(CommandRefusal::BadParameter);
    const bool wasReady = row->ready != 0;
    row->options = options & 0x7F;
    row->ready = (options & 0x80) ? 1 : 0;
    row->male = Byte(cmd.p1, 2) != 0 ? 1 : 0;
    if (IsLocalSlot(slot) && row->accepted && !wasReady)
        setup.EnableReady();
    row->accepted = 1;
    if (row->state == 0)
        row->state = 1;
    if (row->name.size() > offset)
        row->name.resize(offset);
    row->name += PieceText(cmd, 4, kLobbyNamePiece);
    if (row->name.size() > kLobbyNameMax)
        row->name.resize(kLobbyNameMax);
    setup.UpdateStartButton();
    setup.RedrawAll();
    return kDone;
}

CommandResult CmdLobbyChat(GameCommand& cmd) {
    INetworkSetupView& setup = *Views().networkSetup;
    const uint32_t slot = Byte(cmd.p1, 0);
    const uint32_t piece = Byte(cmd.p1, 1);
    LobbySlot* row = ScreenSlot(setup, slot);
    if (!row)
        return Refuse(CommandRefusal::BadParameter);
    // A line is at most kLobbyChatMax characters: a piece beyond changes nothing.
    const size_t keep = static_cast<size_t>(piece) * kLobbyChatPiece;
    if (keep >= kLobbyChatMax)
        return Refuse(CommandRefusal::BadParameter);
    if (row->chat.size() > keep)
        row->chat.resize(keep);
    const std::string text = PieceText(cmd, 2, kLobbyChatPiece);
    row->chat += text;
    if (row->chat.size() > kLobbyChatMax)
        row->chat.resize(kLobbyChatMax);
    // A piece of fewer than 14 characters ends the line.
    if (text.size() < kLobbyChatPiece)
        setup.AddChatLine(slot);
    return kDone;
}

CommandResult CmdLobbySlots(GameCommand& cmd) {
    INetworkSetupView& setup = *Views().networkSetup;
    if (!setup.Exists())
        return Refuse(CommandRefusal::NotAllowed);
    for (uint32_t slot = 0; slot < kLobbySlotCount; ++slot) {
        LobbySlot* row = setup.Slot(slot);
        if (!row)
            continue;
        const bool inMask = (cmd.p1 >> slot) & 1;
        if (inMask && row->state == 0) {
            row->state = 1;
            row->ready = 0;
            row->accepted = 0;
            setup.SetRowOccupied(slot, true);
            setup.RedrawPlayerRow(slot);
            setup.UpdateStartButton();
        } else if (!inMask && IsLocalSlot(slot)) {
            // This machine was dropped: it leaves, and the rest of the mask does not matter.
            setup.DropFromLobby();
            return kDone;
        } else if (!inMask && (row->state == 1 || row->state == 2)) {
            row->state = 0;
            row->ready = 0;
            row->accepted = 0;
            setup.SetRowOccupied(slot, false);
            setup.RedrawPlayerRow(slot);
            setup.UpdateStartButton();
        }
    }
    if (cmd.p2 == 1 && g_GameSession.m_role == 0) {
        for (uint32_t slot = 1; slot < kLobbySlotCount; ++slot)
            g_GameSession.ClosePlayerSlot(slot);
        g_GameSession.m_flags = 0;
    }
    return kDone;
}

CommandResult CmdLobbyResetSlot(GameCommand& cmd) {
    INetworkSetupView& setup = *Views().networkSetup;
    LobbySlot* row = ScreenSlot(setup, cmd.p1);
    if (!row)
        return Refuse(CommandRefusal::BadParameter);
    if (IsLocalSlot(cmd.p1)) {
        setup.LeaveLobby();
        return kDone;
    }
    row->state = 1;
    row->ready = 0;
    row->accepted = 0;
    row->options = kTownCount;  // no home town chosen yet
    setup.RedrawPlayerRow(cmd.p1);
    setup.UpdateStartButton();
    return kDone;
}
