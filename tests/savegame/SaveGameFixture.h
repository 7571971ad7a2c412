/*
 * Prepares the shared globals for tests that save and load whole games, and cleans them up
 * afterwards. SetUp writes the fixture files before loading what reads them, then points the
 * screen view at a recorder and resets the simulation. Tests next build a world, save it through a
 * command as a player would, and compare files, unpacked images or state hashes. TearDown undoes
 * the global hooks, because the simulation, views, file writer and archive container outlive a
 * single test.
 */
#pragma once
// A game folder of its own for each save test (the router tests' folder), with the chart and
// name fixtures and the sea router loaded from it; the game screen's messages recorded too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NavDataWriter.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameSettings.h"
#include "common/LzPacker.h"
#include "common/MessageSink.h"
#include "common/Views.h"
#include "files/ArchiveFile.h"
#include "files/IniCache.h"
#include "fleet/NavFixture.h"
#include "fleet/SeaRouter.h"
#include "kvdriver/DemoRun.h"
#include "kvdriver/DemoWorld.h"
#include "kvdriver/NameFixture.h"
#include "platform/Archive.h"
#include "session/GameSession.h"
#include "session/SaveFiles.h"
#include "session/SimulationState.h"
#include "world/NameGenerator.h"

// Each text is copied into a string, so tests can compare the list with m_messages after the call
// that showed it.
struct RecordedScreen : IGameScreenView {
    std::vector<std::string> shown;
    void ShowMessage(const char* text) override { shown.push_back(text); }
};

class SaveGameTest : public NavFolder {
protected:
    void SetUp() override {
        NavFolder::SetUp();
        std::string error;
        ASSERT_TRUE(WriteChartFixture(m_folder.string(), &error)) << error;
        ASSERT_TRUE(WriteNameFixture(m_folder.string(), &error)) << error;
        const RouterLoadResult router = g_SeaRouter.Load();
        ASSERT_TRUE(router.ok) << router.reason;
        ResetViews();
        Views().gameScreen = &m_screen;
        ResetSimulation();
        g_NameGenerator.LoadFromIni();
    }
    void TearDown() override {
        // A test may install a writer that lives on its own stack, so the global pointer must not
        // outlast the test.
        SetSaveFileWriter(nullptr);
        if (g_GameArchiveContainer) {
            kvplat::ArcReleaseContainer(g_GameArchiveContainer);
            g_GameArchiveContainer = nullptr;
        }
        // The screen view points into this fixture object, which is destroyed after TearDown.
        ResetViews();
        ResetSimulation();
        NavFolder::TearDown();
    }

    // The driver's world after a month, with a fast tick length the loader keeps.
    static void DemoMonth() {
        SetUpDemoWorld(0, 1300);
        ASSERT_TRUE(RunDemoDays(30));
        g_GameSession.m_msPerTickFast = 4;
        // Single-player saves land in Save/Ein; a test for another kind of game sets its type
        // after this call.
        g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
    }

    // The top bit of the first parameter marks an automatic save. The name is limited to 12
    // characters: "FifteenLetters!" is saved as "FifteenLette".
    static GameCommand SaveCommand(const char* name, bool automatic = false) {
        GameCommand cmd(CMD_SAVE_GAME, automatic ? 0x80000000u : 0u);
        PackCommandText(cmd, 2, name, 12);
        return cmd;
    }
    static SaveResult Save(const char* name) { return g_GameSession.SaveGame(SaveCommand(name)); }

    // Takes the buffer size from the file's own header. The checks are EXPECT because gtest's
    // ASSERT needs a function returning void.
    static std::vector<uint8_t> Unpacked(const std::vector<uint8_t>& file) {
        uint32_t size = 0;
        EXPECT_EQ(LzUnpackedSize(file.data(), file.size(), &size), LzStatus::Ok);
        std::vector<uint8_t> image(size);
        uint32_t produced = 0;
        EXPECT_EQ(CLzPacker().Unpack(file.data(), file.size(), image.data(), image.size(), &produced),
                  LzStatus::Ok);
        return image;
    }
    // Lets a test damage the image itself and still hand the loader a validly packed file.
    static std::vector<uint8_t> Packed(const std::vector<uint8_t>& image) {
        std::vector<uint8_t> file(LzPackCapacity(static_cast<uint32_t>(image.size())));
        uint32_t size = 0;
        EXPECT_EQ(CLzPacker().Pack(image.data(), file.data(), static_cast<uint32_t>(image.size()),
                                   file.size(), &size),
                  LzStatus::Ok);
        // The buffer was sized for the packer's capacity bound; only the bytes produced belong in
        // the file.
        file.resize(size);
        return file;
    }
    // Each registered object's hash, to name the ones a step changed.
    static std::vector<uint64_t> ObjectHashes() {
        std::vector<uint64_t> out;
        for (const SimulationObject& object : SimulationObjects())
            out.push_back(HashSimulationObject(object));
        return out;
    }
    // Entries are matched by position, so the earlier list must come from ObjectHashes; the result
    // is empty when nothing changed.
    static std::string Changed(const std::vector<uint64_t>& before) {
        std::string names;
        const std::vector<uint64_t> now = ObjectHashes();
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != before[i])
                names += std::string(SimulationObjects()[i].name) + " ";
        return names;
    }
    // Matches part of a message; an empty part matches as soon as one message exists.
    bool Reported(const std::string& part) const {
        for (const std::string& m : m_messages)
            if (m.find(part) != std::string::npos)
                return true;
        return false;
    }

    RecordedScreen m_screen;
};
