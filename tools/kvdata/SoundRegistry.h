#pragma once
// The sound registry, data/audio/lists.txt: every sound list and every sample of the game once,
// the town view's sound settings, and the stream tables of "scripts/sound.ini".
//
//   name KEY VALUE                 a sound setting others write (GebaeudeSoundListBase, ...)
//   list ID seq|set                a sound list; "seq": its samples are ID, ID + 1, ... (the
//                                  lists that play list id + a random index below their size)
//   sample ID RECIPE [LOUDNESS]    a sample of the list above, made by data/audio/RECIPE.txt
//   fixed RECIPE                   a file the game opens by its own name (the interface sounds)
//   ini SECTION KEY VALUE          a key of sound.ini as written; "@RECIPE" stands for the
//                                  recipe's file
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SourceError.h"

struct SoundSample {
    int32_t id = 0;
    std::string recipe;
    int32_t loudness = 100;
    int line = 0;
};

struct SoundList {
    int32_t id = 0;
    bool consecutive = false;
    std::vector<SoundSample> samples;
    int line = 0;
};

struct SoundIniKey {
    std::string section;
    std::string key;
    std::string value;
    int line = 0;
};

struct SoundRegistry {
    std::map<std::string, int32_t> names;
    std::vector<SoundList> lists;  // in the order written
    std::vector<SoundIniKey> keys;
    std::vector<std::string> fixed;  // recipes
};

// The building lists the town view loads: GebaeudeSoundListBase + c x SoundsProGebaeude.
constexpr int32_t kBuildingCategories = 104;

// Reads and checks a registry: ids given once, "seq" lists consecutive from their own id, the
// building lists on their grid and no longer than its step, the named lists present, the
// region title groups adding up to the title count. False with the line at fault.
bool ParseSoundRegistry(const std::string& source, const std::string& text, SoundRegistry& out,
                        SourceError& error);
