#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

#include "DataFixture.h"

namespace fs = std::filesystem;

namespace {
// Manifest lines by name ("sha size", a sound's length after a tab included).
std::map<std::string, std::string> ManifestEntries(const std::string& manifest) {
    std::map<std::string, std::string> out;
    std::istringstream in(manifest);
    std::string sha, size, name, length;
    while (in >> sha >> size >> name) {
        std::getline(in, length);
        out[name] = sha + " " + size + length;
    }
    return out;
}
}  // namespace

using DataBuildTest = DataFixture;

TEST_F(DataBuildTest, TwoBuildsGiveTheSameBytesAndBothLayoutsTheSameFiles) {
    ASSERT_EQ(Build(KV_DATA_DIR, m_dir / "a"), "");
    ASSERT_EQ(Build(KV_DATA_DIR, m_dir / "b"), "");
    ASSERT_EQ(Build(KV_DATA_DIR, m_dir / "loose", DataLayout::Loose), "");
    EXPECT_EQ(Snapshot(m_dir / "a"), Snapshot(m_dir / "b"));

    const auto packed = ManifestEntries(ReadText(m_dir / "a" / kManifestName));
    const auto loose = ManifestEntries(ReadText(m_dir / "loose" / kManifestName));
    ASSERT_TRUE(packed.count(kArchiveGraphics));
    EXPECT_FALSE(fs::exists(m_dir / "loose" / kArchiveGraphics));
    // Every loose file is in the packed build, plain or as an archive entry, with the same bytes.
    size_t archived = 0;
    for (const auto& [name, entry] : loose) {
        const auto plain = packed.find(name);
        auto inArchive = packed.find(std::string(kArchiveGraphics) + ":" + name);
        archived += inArchive != packed.end();
        if (inArchive == packed.end())
            inArchive = packed.find(std::string(kArchiveAudio) + ":" + name);
        ASSERT_TRUE(plain != packed.end() || inArchive != packed.end()) << name;
        EXPECT_EQ((plain != packed.end() ? plain : inArchive)->second, entry) << name;
    }
    // The kit's pictures, the 2D layer's defaults, the six font strips, the four navigation files,
    // the four name files, the front end's 43 pictures of the registry and the main menu's 5,
    // the 20 town maps, the sea chart's background and 14 sprite pictures, the game screen's
    // 71 pictures of the registry and its 52 collection frames (money 8, date 12, side-menu row
    // 6, initials 26), the town view's files: grid, spawn, node and shader files of the 20
    // towns and grid, node and shader files of their 20 attack maps (t8p), the sea battles' shader, the mouse
    // map and the sample tile, the ship side menu's 44 pictures of the registry and its deck sheet, the info
    // side menu's 7 pictures, the build side menu's 6, the ship list's 5, the building windows' pictures, the
    // 20 faces, the trading window's 6, the chart's weather and ambient sheets, the overview picture and the
    // fast-forward map's 6 pictures; the tile kit's files, atlases, fog masks, shadows and fire;
    // animation.ini's pictures; the townsfolk's figure files with their list and textures; the
    // missions' pictures, files and start states; the setup tool's picture and font. Each data
    // change moves this count by the files it adds.
    // 988, + 60 attack-map files (grid, node, shader of 20 towns), + the soldiers' 9 sets and
    // the 13 siege figure rows (a file and a texture each) and 3 more sea-battle shaders; + the
    // road's two ground tiles.
    EXPECT_EQ(archived, 988u + 60u + 44u + 3u + 2u);
    EXPECT_EQ(packed.size(), loose.size() + 2);  // and the two archives themselves
    // The layout INIs, settings and the two shipped saves stay plain files in the packed layout.
    for (const char* plain :
         {"scripts/tex_gen.ini", "scripts/kit.ini", "gl.cfg", "autosave.ini", "save/Ein/DEMO.kvg",
          "save/Ein/DEMO.kvh", "save/Ein/SIEGE.kvg", "save/Ein/SIEGE.kvh"})
        EXPECT_TRUE(fs::is_regular_file(m_dir / "a" / plain)) << plain;
}

TEST_F(DataBuildTest, RebuildKeepsUnchangedFilesThePlayersFilesAndDropsWhatIsNoLongerMade) {
    const fs::path out = m_dir / "game";
    ASSERT_EQ(Build(KV_DATA_DIR, out), "");
    // Unchanged outputs are not rewritten: their times stay.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(out / "gl.cfg", old);
    fs::last_write_time(out / kArchiveGraphics, old);
    // The demo save is the build's: an unchanged file keeps its time, a changed one is made again.
    const std::string demo = ReadText(out / "save/Ein/DEMO.kvg");
    ASSERT_FALSE(demo.empty());
    fs::last_write_time(out / "save/Ein/DEMO.kvh", old);
    // The player's files: settings, saves (the automatic one and the one after a failed sync
    // check among them), a screenshot, and a file the data also ships.
    ASSERT_TRUE(WriteTextFiles(out, {{"KV.CFG", "player"},
                                     {"save/Ein/AUTO.kvg", "game"},
                                     {"save/Ein/AUTO.kvh", "history"},
                                     {"save/Mehr/NETWORK.kvg", "lost sync"},
                                     {"save/Ein/DEMO.kvg", "an older demo"},
                                     {"grabs/shot1.bmp", "x"},
                                     {"save/.keep", "the player's now"}}));
    const fs::path data = CopyOfData(KV_DATA_DIR);
    ASSERT_TRUE(WriteTextFiles(data / "game", {{"KV.CFG", "shipped default"}}));
    ASSERT_EQ(Build(data, out, DataLayout::Loose), "");

    EXPECT_EQ(fs::last_write_time(out / "gl.cfg"), old);
    EXPECT_EQ(ReadText(out / "KV.CFG"), "player");
    EXPECT_EQ(ReadText(out / "save/Ein/AUTO.kvg"), "game");
    EXPECT_EQ(ReadText(out / "save/Ein/AUTO.kvh"), "history");
    EXPECT_EQ(ReadText(out / "save/Mehr/NETWORK.kvg"), "lost sync");
    EXPECT_EQ(ReadText(out / "save/Ein/DEMO.kvg"), demo);
    EXPECT_EQ(fs::last_write_time(out / "save/Ein/DEMO.kvh"), old);
    EXPECT_EQ(ReadText(out / "save/.keep"), "the player's now");
    EXPECT_TRUE(fs::exists(out / "grabs/shot1.bmp"));
    // The loose build has no archive: the packed build's one is gone, its files are plain.
    EXPECT_FALSE(fs::exists(out / kArchiveGraphics));
    EXPECT_TRUE(fs::exists(out / "art/kit/contact.tga"));
    EXPECT_FALSE(fs::exists(m_dir / ".game.staging"));
    // Named with a trailing separator, the folder is the same and nothing is left inside it.
    const auto loose = Snapshot(out);
    ASSERT_EQ(Build(data, out.string() + "/", DataLayout::Loose), "");
    EXPECT_EQ(Snapshot(out), loose);
}

TEST_F(DataBuildTest, BadSourcesStopTheBuildWithFileLineAndReasonAndLeaveTheFolderAsItWas) {
    struct Case {
        const char* file;  // below data/
        std::string text;
        const char* message;
    };
    const std::string table = "# id name file recipe size frames\n9000 kit/a art/a.tga kit-button 8x8 1\n";
    const Case cases[] = {
        {"art/textures.txt", "9000 kit/a art/a.tga kit-button 8x8\n", "textures.txt:1: malformed line"},
        {"art/textures.txt", "9000 kit/a art/a.tga kit-button 8x8 1 shiny\n",
         "textures.txt:1: unknown mark 'shiny'"},
        {"art/textures.txt", "9x00 kit/a art/a.tga kit-button 8x8 1\n", "textures.txt:1: texture id '9x00'"},
        {"art/textures.txt", "9000 kit/a art/a.tga kit-button 8by8 1\n", "textures.txt:1: size '8by8'"},
        {"art/textures.txt", "9000 kit/a art/a.tga no-such 8x8 1\n", "textures.txt:1: unknown recipe"},
        {"art/textures.txt", "9000 kit/a art/a.tga kit-button 8x8 1\n9000 kit/b art/b.tga kit-button 8x8 1\n",
         "textures.txt:2: texture id 9000 given twice (first at line 1)"},
        {"art/textures.txt",
         "9000 kit/a art/a.tga kit-button 8x8 1\n9001 kit/b ART\\A.tga kit-button 8x8 1\n",
         "differ only in letter case or separator"},
        {"art/textures.txt", "9000 kit/a ../a.tga kit-button 8x8 1\n",
         "textures.txt:1: entry name with '..'"},
        {"art/textures.txt", "9000 kit/a /tmp/a.tga kit-button 8x8 1\n",
         "textures.txt:1: absolute entry name"},
        {"art/textures.txt", "9000 kit/a art/a.png kit-button 8x8 1\n", "neither .tga nor .bmp"},
        {"scripts/kit.ini.in", "[A]\nX = ${tex:kit/missing}\n",
         "kit.ini.in:2: placeholder '${tex:kit/missing}'"},
        {"scripts/kit.ini.in", "[A]\nX = ${colour:kit/a}\n",
         "kit.ini.in:2: placeholder '${colour:kit/a}': unknown"},
        {"scripts/kit.ini.in", "[A]\nX = ${tex:kit/a\n", "kit.ini.in:2: placeholder without '}'"},
        {"scripts/kit.ini.in", "[A]\nX = 1\nx = 2\n", "kit.ini.in:3: key 'x' given twice"},
        {"scripts/kit.ini.in", "[A]\njust words\n", "kit.ini.in:2: malformed line"},
        {"scripts/kit.ini.in", "X = 1\n", "kit.ini.in:1: key outside a section"},
        {"scripts/kit.ini.in", "[A]\nX = ${rect:kit/a/1}\n", "has no frame 1"},
        {"scripts/kit.ini.in", "[ANIM3]\nCount = 1\nTimerIDs = 0\n[B]\n",
         "kit.ini.in:1: [anim3] must name its timer"},
        {"scripts/kit.ini.in", "[TEXCOL1]\nCount = 2\nFileMask0 = ./art/a*.tga\n",
         "kit.ini.in:1: [texcol1] FileMask1 must name image files"},
        {"scripts/kit.ini.in", "[TEXCOL1]\nCount = 1\nFileMask0 = ./scripts/default.ini\n",
         "FileMask0 must name"},
        {"scripts/kit.ini.in", "[TEXLIST2]\nCount = 1\nFiles = ./scripts/other.ini\nIDs = 1\n",
         "[texlist2] Files must be ./scripts/tex_gen.ini"},
        {"scripts/kit.ini.in", "[A]\nX = " + std::string(1100, 'v') + "\n", "longer than 1023"},
        {"towns/towns.txt", "town 0 N 0 0 1 9\n", "towns.txt:1: a town is: town INDEX"},
        {"towns/towns.txt", "town 0 X 0 0 1 2\n", "towns.txt:1: water edges are"},
        {"towns/towns.txt", "town 0 N 0 0 1 2\ntown 0 S 0 0 1 2\n", "towns.txt:2: town 0 is given twice"},
        {"towns/towns.txt", "town 0 - 0 0 1 2\n", "towns.txt:1: town 0 has neither a coast nor a river"},
        {"towns/towns.txt", "town 0 N 0 0 1 2\n", "towns.txt: town 1 is missing"},
        {"art/tiles.txt", "1 40 0 1 1 21 a\n1 40 0 1 1 21 b\n", "tiles.txt:2: tile id 1 is given twice"},
        {"art/tiles.txt", "1 40 0 1 1 21 ground\n", "town 0: the tile catalogue has no market-stalls"},
        {"missions/bad.kvs", "mission 9 s\nregisters a\nset a 1\nwait a nowhere\nend\n",
         "bad.kvs:4: jump to a missing label 'nowhere'"},
        {"missions/starts.txt", "TUT1 1300 1 0 1 000009_t\n",
         "starts.txt:1: no mission missions/000009_t.kvm"},
    };
    const fs::path out = m_dir / "game";
    ASSERT_EQ(Build(KV_DATA_DIR, out), "");
    const auto before = Snapshot(out);
    for (const Case& c : cases) {
        const fs::path data = m_dir / "bad";
        fs::remove_all(data);
        fs::copy(KV_DATA_DIR, data, fs::copy_options::recursive);
        // The small table holds only the kit's textures: the layouts naming others go.
        for (const char* other :
             {"scripts/options.ini.in", "scripts/credits_eng.ini.in", "scripts/missions_eng.ini.in"})
            fs::remove(data / other);
        ASSERT_TRUE(WriteTextFiles(data, {{"art/textures.txt", table}, {"scripts/kit.ini.in", "[A]\n"}}));
        ASSERT_TRUE(WriteTextFiles(data, {{c.file, c.text}}));
        const std::string error = Build(data, out);
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
        EXPECT_EQ(Snapshot(out), before) << c.message;
    }
}

TEST_F(DataBuildTest, ToolExitsNonZeroOnABadSource) {
    const fs::path data = CopyOfData(KV_DATA_DIR);
    ASSERT_TRUE(WriteTextFiles(data, {{"scripts/kit.ini.in", "[A]\nX = ${tex:nothing}\n"}}));
    const std::string cmd = std::string(KV_KVDATA) + " check --data " + data.string() + " 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_EQ(std::system((std::string(KV_KVDATA) + " check --data " + KV_DATA_DIR + " >/dev/null").c_str()),
              0);
}
