/*
 * Builds a byte image of the running world in the layout of a chosen version, reading the game's
 * global objects. Data goes out strictly in sequence: head, settings, tick speeds, towns, goods en
 * route, world, fleet, letters, events, battles, names and sieges, with separators between many of
 * them. Parts that a version lacks are left out or filled with fixed bytes, so order and version
 * limits together define the format. The file routine packs such an image to disk, while the
 * current image comes straight from the session's own save.
 */
#include "OldImageWriter.h"

#include <algorithm>
#include <fstream>

#include "../OldFleetWriter.h"
#include "OldLetterWriter.h"
#include "OldWorldWriter.h"
#include "common/ByteIO.h"
#include "common/GameSettings.h"
#include "common/LzPacker.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "session/GameSession.h"
#include "world/MessageList.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/World.h"

namespace {

constexpr uint32_t kSeparator = 0x0000AFFE;
// Some word that older images keep where separators later stood; never tested.
constexpr uint32_t kOldWord = 0x12345678;

// The settings record, the part of it an image of the version holds.
void WriteSettings(ByteWriter& out, const GameSettings& s, uint32_t version) {
    // Below version 4 there is no settings record at all, not even filler.
    if (version < 4)
        return;
    if (version == 4) {
        // The filler is 40 bytes, as long as the full record from version 16 on.
        for (int i = 0; i < 40; ++i)
            out.U8(0xEE);  // not read
        return;
    }
    // Sizes add up by version: 4 + 4 + 20 = 28 bytes from version 5, 32 from 14 and 40 from 16.
    out.I32(s.m_startYear);
    out.I32(s.m_speedOption);
    for (uint8_t b : {s.m_objectiveParam,
                      s.m_startingCapital,
                      s.m_shipsPerTrader,
                      s.m_competitorParam,
                      s.m_reserved12,
                      s.m_gameType,
                      s.m_difficulty,
                      s.m_objective,
                      s.m_tradeDifficulty,
                      s.m_recognitionDifficulty,
                      s.m_seaBattleDifficulty,
                      s.m_pirateActivity,
                      s.m_campaignPosition,
                      s.m_reserved21,
                      s.m_lordsActivity,
                      s.m_citizenNeeds,
                      s.m_reserved24,
                      s.m_townProduction,
                      s.m_saveDay,
                      s.m_saveMonth})
        out.U8(b);
    if (version < 14)
        return;
    out.U16(s.m_saveYear);
    out.U8(s.m_saveHomeTown);
    out.U8(s.m_resolutionOption);
    if (version < 16)
        return;
    for (uint8_t b : {s.m_colourDepthOption, s.m_musicVolume, s.m_filmVolume, s.m_soundVolume,
                      s.m_detailLevel, s.m_tooltipsOn, s.m_filmsOn, s.m_reserved39})
        out.U8(b);
}

// The name section at the version: the game's section as it saves it now is taken apart here
// (three lists of slot names, each ending in "#", then the player-given ship names) and
// written again; before version 49 without the player-given ship names.
void WriteOldNames(uint32_t version, ByteWriter& out) {
    std::vector<uint8_t> names;
    ByteWriter namesOut(names);
    g_NameGenerator.Save(namesOut);
    size_t at = 0;
    for (int list = 0; list < 3; ++list) {
        while (at < names.size() && names[at] != '#') {
            // A name ends in a zero byte, which is copied with it. For "Ann" at 0, end is 3, four
            // bytes go out and at becomes 4. If no zero follows, end is the section's size and the
            // min stops the copy there.
            const size_t end =
                std::find(names.begin() + static_cast<std::ptrdiff_t>(at), names.end(), 0) - names.begin();
            out.Bytes(names.data() + at, std::min(end + 1, names.size()) - at);
            at = end + 1;
        }
        out.U8('#');
        ++at;
    }
    // A missing "#" can leave at beyond the end, where the subtraction would wrap around.
    if (version >= 49 && at <= names.size())
        out.Bytes(names.data() + at, names.size() - at);
}

// An idle siege controller: all zero but the first used entry, 255; without the gate choice
// byte before version 75.
void WriteIdleSiege(ByteWriter& out, uint32_t version) {
    const int size = version >= 75 ? 83 : 82;
    for (int i = 0; i < size - 1; ++i)
        out.U8(0);
    // The 255 is the last byte: 82 zeros come before it from version 75, 81 in older versions.
    out.U8(255);
}

}  // namespace

// Version steers neither the fleet nor the letters, so the caller has to pick a fleetFormat and
// letterVersion that belong with it.
std::vector<uint8_t> WriteOldImage(uint32_t version, uint32_t fleetFormat, size_t* fleetAt,
                                   uint32_t letterVersion) {
    std::vector<uint8_t> image;
    ByteWriter out(image);
    // The version sits in the upper half: 50 (0x32) gives 0x0032AFFE. The letter section's head
    // has the halves the other way round.
    out.U32(0xAFFEu | version << 16);
    WriteSettings(out, g_GameSettings, version);
    if (version >= 15) {
        out.U32(g_GameSession.m_msPerTickNormal);
        out.U32(g_GameSession.m_msPerTickFast);
    }
    for (const CTown& town : g_Towns)
        old_world::WriteTown(town, version, out);
    out.U32(kSeparator);
    if (version < 5)
        out.U32(kOldWord);
    out.U32(kSeparator);
    for (const auto& town : g_GoodsEnRoute)
        for (int32_t amount : town)
            out.I32(amount);
    old_world::WriteWorld(g_World, version, out);
    out.U32(kSeparator);
    // Taken before the insert, so it is the offset of the fleet's first byte.
    if (fleetAt)
        *fleetAt = image.size();
    const std::vector<uint8_t> fleet = old_fleet::WriteFleet(g_Fleet, fleetFormat);
    image.insert(image.end(), fleet.begin(), fleet.end());
    old_letters::WriteLetters(g_Letters, letterVersion, out);
    out.U32(kSeparator);
    out.U16(0);  // no trade-route stops
    out.U16(0);
    out.U32(kSeparator);
    g_EventQueue.Save(out);
    out.U32(kSeparator);
    // Version 40 goes on with old word, battle byte, names; version 50 with battle byte,
    // separator, names, separator.
    if (version < 50)
        out.U32(kOldWord);
    if (version >= 31) {
        out.U8(0);  // no battles
        if (version >= 51)
            out.U32(0);  // no ships with encounters
    }
    if (version >= 50)
        out.U32(kSeparator);
    if (version >= 37)
        WriteOldNames(version, out);
    if (version >= 50)
        out.U32(kSeparator);
    if (version >= 68)
        for (int t = 0; t < kTownCount; ++t)
            WriteIdleSiege(out, version);
    return image;
}

std::vector<uint8_t> SaveCurrentImage() {
    std::vector<uint8_t> image;
    ByteWriter out(image);
    g_GameSession.SaveState(out);
    return image;
}

void WriteOldSaveFile(const std::filesystem::path& path, uint32_t version, uint32_t fleetFormat) {
    const std::vector<uint8_t> image = WriteOldImage(version, fleetFormat);
    std::vector<uint8_t> packed(LzPackCapacity(static_cast<uint32_t>(image.size())));
    uint32_t size = 0;
    CLzPacker packer;
    // A failed pack sets the size to 0, and the file is then written empty.
    if (packer.Pack(image.data(), packed.data(), static_cast<uint32_t>(image.size()), packed.size(), &size) !=
        LzStatus::Ok)
        size = 0;
    packed.resize(size);
    // An output stream doesn't create missing folders, so they must exist before it opens.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
}
