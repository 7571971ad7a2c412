#include "common/GameSettings.h"

GameSettings g_GameSettings;

namespace {
using fields::Member;
using fields::Wire;
using S = GameSettings;

constexpr fields::Field<GameSettings> kLayout[] = {
    Member<&S::m_startYear>(Wire::I32),
    Member<&S::m_speedOption>(Wire::I32),
    Member<&S::m_objectiveParam>(Wire::U8),
    Member<&S::m_startingCapital>(Wire::U8),
    Member<&S::m_shipsPerTrader>(Wire::U8),
    Member<&S::m_competitorParam>(Wire::U8),
    Member<&S::m_reserved12>(Wire::U8),
    Member<&S::m_gameType>(Wire::U8),
    Member<&S::m_difficulty>(Wire::U8),
    Member<&S::m_objective>(Wire::U8),
    Member<&S::m_tradeDifficulty>(Wire::U8),
    Member<&S::m_recognitionDifficulty>(Wire::U8),
    Member<&S::m_seaBattleDifficulty>(Wire::U8),
    Member<&S::m_pirateActivity>(Wire::U8),
    Member<&S::m_campaignPosition>(Wire::U8),
    Member<&S::m_reserved21>(Wire::U8),
    Member<&S::m_lordsActivity>(Wire::U8),
    Member<&S::m_citizenNeeds>(Wire::U8),
    Member<&S::m_reserved24>(Wire::U8),
    Member<&S::m_townProduction>(Wire::U8),
    Member<&S::m_saveDay>(Wire::U8),
    Member<&S::m_saveMonth>(Wire::U8),
    Member<&S::m_saveYear>(Wire::U16),
    Member<&S::m_saveHomeTown>(Wire::U8),
    Member<&S::m_resolutionOption>(Wire::U8),
    Member<&S::m_colourDepthOption>(Wire::U8),
    Member<&S::m_musicVolume>(Wire::U8),
    Member<&S::m_filmVolume>(Wire::U8),
    Member<&S::m_soundVolume>(Wire::U8),
    Member<&S::m_detailLevel>(Wire::U8),
    Member<&S::m_tooltipsOn>(Wire::U8),
    Member<&S::m_filmsOn>(Wire::U8),
    Member<&S::m_reserved39>(Wire::U8),
};
}  // namespace

fields::Layout<GameSettings> GameSettings::SaveLayout() { return kLayout; }
