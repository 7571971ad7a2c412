/*
 * Writes a small set of names as text files, together with an ini file that gives the size of each
 * group. WriteNameFixture makes the scripts folder, builds each text from the arrays and hands it
 * to WriteText, stopping at the first one that fails. Counts and lists come from the same arrays,
 * so a name added to an array shows up in both.
 */
#include "NameFixture.h"

#include <filesystem>
#include <fstream>

namespace {

const char* const kMale[] = {"Arvo",  "Bennet", "Corin", "Dalle", "Edo",    "Falko",  "Gerrit", "Hanno",
                             "Ivo",   "Jorin",  "Kasse", "Lenno", "Marten", "Nelle",  "Otte",   "Piet",
                             "Roder", "Sten",   "Tamme", "Ulbo",  "Veit",   "Wendel", "Ysse",   "Zander"};
const char* const kFemale[] = {"Alke", "Berte", "Cilla", "Dorle", "Edda",  "Frauke", "Gesa", "Hille",
                               "Imke", "Jelle", "Kaja",  "Lene",  "Mette", "Nele",   "Okka", "Petra",
                               "Rike", "Silke", "Tale",  "Uta",   "Vela",  "Wiebke", "Ymke", "Zilla"};
const char* const kFamily[] = {"Ambach",   "Brinkmann", "Dornhof",   "Eschweg",  "Fennrath", "Grauhals",
                               "Heidkamp", "Ilmtal",    "Kornhaus",  "Lindvoss", "Moorlak",  "Nesselt",
                               "Ostwald",  "Pferdmann", "Quellmoor", "Rohrbeck", "Salzner",  "Teerhof",
                               "Uferbach", "Vossmoor",  "Wachsmut",  "Zederholt"};
// These have a count of their own in the ini but no file: they follow the family names in
// NamenFamilien.txt.
const char* const kPirates[] = {"Blackfin", "Grimsel", "Rotbart", "Sturmauge", "Wolfzahn", "Nebelhand"};
const char* const kShips[] = {"Grey Gull",    "Swift Tern",   "Salt Rose",   "North Star",   "Good Hope",
                              "Amber Wind",   "Silver Eel",   "Iron Anchor", "Red Heron",    "Whale Song",
                              "Morning Tide", "Harbour Bell", "Sea Lark",    "Blue Otter",   "Green Wave",
                              "Old Oak",      "Faithful",     "Fair Maid",   "Storm Petrel", "Herring King",
                              "Linden",       "Merry Cog",    "Pike",        "Swan",         "Kestrel",
                              "Seal",         "Wild Goose",   "Ember",       "Lantern",      "Marigold"};

// The array length is deduced from the argument, and every name ends with CR LF, the last one
// included.
template <size_t N> std::string Lines(const char* const (&names)[N]) {
    std::string text;
    for (const char* name : names)
        text += std::string(name) + "\r\n";
    return text;
}

bool WriteText(const std::filesystem::path& path, const std::string& text, std::string* error) {
    // Binary mode keeps the CR LF pairs as they are; in text mode Windows would expand each LF
    // once more. An existing file is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // A failed open also leaves the stream in a failed state and makes the insertion do nothing,
    // so this test covers it too.
    if (out)
        return true;
    if (error)
        *error = "cannot write " + path.string();
    return false;
}

}  // namespace

bool WriteNameFixture(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path scripts = fs::path(folder) / "scripts";
    std::error_code ec;
    // The overload with an error code does not throw for a folder it cannot make. ec is not read:
    // without the folder the first WriteText fails and gives the reason.
    fs::create_directories(scripts, ec);
    // With the arrays as they stand the counts are 24, 24, 22, 6 and 30.
    const std::string ini = "[PERSONENNAMEN]\r\nMaennernamen=" + std::to_string(std::size(kMale)) +
                            "\r\nFrauennamen=" + std::to_string(std::size(kFemale)) +
                            "\r\nFamiliennamen=" + std::to_string(std::size(kFamily)) +
                            "\r\nPiratennamen=" + std::to_string(std::size(kPirates)) +
                            "\r\nSchiffsnamen=" + std::to_string(std::size(kShips)) + "\r\n";
    return WriteText(scripts / "Namen.ini", ini, error) &&
           WriteText(scripts / "NamenMaenner.txt", Lines(kMale), error) &&
           WriteText(scripts / "NamenFrauen.txt", Lines(kFemale), error) &&
           WriteText(scripts / "NamenFamilien.txt", Lines(kFamily) + Lines(kPirates), error) &&
           WriteText(scripts / "NamenSchiffe_eng.txt", Lines(kShips), error);
}
