#pragma once
// Names of the command types the session posts or handles itself.
#include <cstdint>

enum CommandType : uint32_t {
    CMD_STEP_SEA_BATTLES = 117,
    CMD_SHOW_SYNC_FAILURE = 147,

    // Session commands, run by CGameSession itself.
    CMD_NEW_WORLD = 149,
    CMD_CREATE_TOWN_TRADERS = 150,
    CMD_CREATE_COMPETITORS = 151,
    CMD_START_HOT_SEAT = 152,
    CMD_SAVE_GAME = 153,
    CMD_RESERVED_154 = 154,
    CMD_BROADCAST_LOBBY = 155,
    CMD_ADVANCE_TIME = 156,
    CMD_STATE_CHUNK_ACK = 157,
    CMD_START_NETWORK_GAME = 158,
    CMD_PLAYER_LEFT = 159,
    CMD_SET_SPEED = 160,
    CMD_STOP_TIME = 161,
    CMD_CHAT_TEXT = 162,
    CMD_SYNC_TOTALS = 163,
    CMD_SYNC_CHECK = 164,
};

// The last world command; 149..164 belong to the session.
constexpr uint32_t kLastWorldCommand = 148;
