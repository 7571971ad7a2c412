/*
 * Describes how the game settings are laid out in a save and holds the global settings record. The
 * table's order is the byte order of the stream, and the engine in common/FieldLayout.h walks it
 * to write, read and size the record. By version the record is either reserved bytes that reading
 * skips, or real members: 28 bytes from the kSaveVersionSettings entries, 32 with the save moment
 * and 40 with the full set. No entry carries a default, so a member absent from a version keeps
 * what the record held before the read.
 */
#include "common/GameSettings.h"

#include "common/SaveVersions.h"

GameSettings g_GameSettings;

namespace {
using fields::Member;
using fields::Wire;
using S = GameSettings;

// Runs while reading, after the day and month bytes have been taken from the stream, and
// overwrites both. Its entry must stay behind those two members, or the stored bytes would replace
// the values set here. Year and home town have no bytes in these versions, so nothing read later
// changes them.
void FirstDayOfOldSave(S& s, uint32_t) {
    s.m_saveDay = 1;
    s.m_saveMonth = 1;
    s.m_saveYear = 1300;
    s.m_saveHomeTown = 0;
}

// Older images hold a shorter record (or 40 bytes not read); the rest keeps the value of the
// fresh record it is read into.
constexpr fields::Field<GameSettings> kLayout[] = {
    fields::Pad<S>(GameSettings::kSaveSize).Since(kSaveVersionSettingsSpace).Until(kSaveVersionSettings),
    Member<&S::m_startYear>(Wire::I32).Since(kSaveVersionSettings),
    Member<&S::m_speedOption>(Wire::I32).Since(kSaveVersionSettings),
    Member<&S::m_objectiveParam>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_startingCapital>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_shipsPerTrader>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_competitorParam>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_reserved12>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_gameType>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_difficulty>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_objective>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_tradeDifficulty>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_recognitionDifficulty>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_seaBattleDifficulty>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_pirateActivity>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_campaignPosition>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_reserved21>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_lordsActivity>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_citizenNeeds>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_reserved24>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_townProduction>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_saveDay>(Wire::U8).Since(kSaveVersionSettings),
    Member<&S::m_saveMonth>(Wire::U8).Since(kSaveVersionSettings),
    // Before the year of saving was kept, the moment reads as the first of January 1300.
    fields::Fixup<S>(&FirstDayOfOldSave).Since(kSaveVersionSettings).Until(kSaveVersionSettingsSaveMoment),
    Member<&S::m_saveYear>(Wire::U16).Since(kSaveVersionSettingsSaveMoment),
    Member<&S::m_saveHomeTown>(Wire::U8).Since(kSaveVersionSettingsSaveMoment),
    Member<&S::m_resolutionOption>(Wire::U8).Since(kSaveVersionSettingsSaveMoment),
    Member<&S::m_colourDepthOption>(Wire::U8).Since(kSaveVersionSettingsFull),
    Member<&S::m_musicVolume>(Wire::U8).Since(kSaveVersionSettingsFull),
    Member<&S::m_filmVolume>(Wire::U8).Since(kSaveVersionSettingsFull),
    Member<&S::m_soundVolume>(Wire::U8).Since(kSaveVersionSettingsFull),
    Member<&S::m_detailLevel>(Wire::U8).Since(kSaveVersionSettingsFull),
    Member<&S::m_tooltipsOn>(Wire::U8).Since(kSaveVersionSettingsFull),
    Member<&S::m_filmsOn>(Wire::U8).Since(kSaveVersionSettingsFull),
    Member<&S::m_reserved39>(Wire::U8).Since(kSaveVersionSettingsFull),
};
}  // namespace

// Returns a view of the constant table, not a copy; the table has static storage, so the view
// stays valid for the whole run.
fields::Layout<GameSettings> GameSettings::SaveLayout() { return kLayout; }
