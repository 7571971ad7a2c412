#pragma once
// The record that describes the running game: how it was set up (start year, difficulties,
// objective, kind of game) and, in a saved game, the date and home town at the moment of
// saving; the player's display and sound options share it. One record for the whole
// program, created with the defaults below; the front-end screens fill it, every save and
// the LAN game description carry its 40 bytes.
#include <cstdint>

#include "common/FieldLayout.h"

struct GameSettings {
    static constexpr uint32_t kSaveSize = 40;

    // Kinds of game (m_gameType).
    static constexpr uint8_t kHotSeat = 0;
    static constexpr uint8_t kLanHost = 1;
    static constexpr uint8_t kLanClient = 2;
    static constexpr uint8_t kSinglePlayer = 3;
    static constexpr uint8_t kMission = 4;
    static constexpr uint8_t kCampaign = 5;

    int32_t m_startYear = 1345;      // 1300..1400 in steps of 5
    int32_t m_speedOption = 0;       // 0..5, the options screen's choice
    uint8_t m_objectiveParam = 0;    // duration or target of the objective
    uint8_t m_startingCapital = 0;   // 0..2
    uint8_t m_shipsPerTrader = 1;    // 1 or 2
    uint8_t m_competitorParam = 12;  // handed to the command that creates the competitors
    uint8_t m_reserved12 = 1;
    uint8_t m_gameType = kHotSeat;
    uint8_t m_difficulty = 0;             // 0..4
    uint8_t m_objective = 0;              // 0..7
    uint8_t m_tradeDifficulty = 0;        // 0..2; sets the price table's sale factor
    uint8_t m_recognitionDifficulty = 0;  // 0..2
    uint8_t m_seaBattleDifficulty = 0;    // 0..2
    uint8_t m_pirateActivity = 0;         // 0..2
    uint8_t m_campaignPosition = 0;       // two nibbles, set when a campaign game is loaded
    uint8_t m_reserved21 = 0;
    uint8_t m_lordsActivity = 0;  // 0..2
    uint8_t m_citizenNeeds = 1;   // 0..2
    uint8_t m_reserved24 = 0;
    uint8_t m_townProduction = 0;  // 0 fixed town set-up, 1 towns set up from a seed
    // The moment of saving (1-based day and month) and the local player's home town then
    // (0 in a network game).
    uint8_t m_saveDay = 0;
    uint8_t m_saveMonth = 0;
    uint16_t m_saveYear = 0;
    uint8_t m_saveHomeTown = 0;
    // The player's own options, kept with the rest.
    uint8_t m_resolutionOption = 0;
    uint8_t m_colourDepthOption = 0;
    uint8_t m_musicVolume = 0;
    uint8_t m_filmVolume = 0;
    uint8_t m_soundVolume = 0;
    uint8_t m_detailLevel = 0;  // 0..2
    uint8_t m_tooltipsOn = 0;
    uint8_t m_filmsOn = 0;
    uint8_t m_reserved39 = 0;

    // The 40 bytes, field by field, in their order on the wire.
    static fields::Layout<GameSettings> SaveLayout();
    // Bytes of the record from the start that the game itself decides (not the player's
    // display and sound options, offsets 31..38).
    static constexpr uint32_t kGameBytes = 31;
};

extern GameSettings g_GameSettings;
