#pragma once
// A small world for the mission tests: the 20 towns' traders and one human player (trader 20)
// at a fixed tick, a session of our own that keeps the commands and notices the missions send,
// and a scratch game folder the writer puts mission files into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MissionFileWriter.h"
#include "ScratchGameFolder.h"
#include "common/GameCommand.h"
#include "common/GameSettings.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "fleet/EventQueue.h"
#include "fleet/Fleet.h"
#include "fleet/MissionList.h"
#include "fleet/MissionScript.h"
#include "session/GameSession.h"
#include "session/SimulationState.h"
#include "world/MessageList.h"
#include "world/Town.h"
#include "world/World.h"

constexpr uint32_t kMissionNow = 0x00100000;
constexpr uint16_t kPlayer = 20;

struct MissionSession : ISessionEvents {
    SessionState state;
    std::vector<GameCommand> posted;
    std::vector<std::vector<uint32_t>> interrupts;
    void PostFromSimulation(const GameCommand& cmd) override { posted.push_back(cmd); }
    void InterruptForEvent(uint32_t trader, uint32_t mode, uint32_t x, uint32_t y, uint32_t kind,
                           uint32_t row) override {
        interrupts.push_back({trader, mode, x, y, kind, row});
    }
};

// What the parchments were asked to show.
struct ParchmentLog : IParchmentView {
    int closed = 0;
    std::vector<std::string> texts;
    std::vector<std::vector<std::string>> captions;
    bool CloseTop() override {
        ++closed;
        return true;
    }
    void Show(const ParchmentRequest& r) override {
        texts.emplace_back(r.text ? r.text : "");
        std::vector<std::string> c;
        for (uint16_t i = 0; i < r.buttonCount; ++i)
            c.emplace_back(r.captions[i]);
        captions.push_back(c);
    }
};

class MissionTest : public ScratchGameFolderTest {
protected:
    void SetUp() override {
        EnterScratchFolder("missions");
        ResetSimulation();
        g_World.m_tick = kMissionNow;
        for (uint8_t t = 0; t < 20; ++t)
            ASSERT_NE(g_World.AddTrader(t, 3, 0, 0), kNone16);
        ASSERT_EQ(g_World.AddTrader(4, 0, 0, 0), kPlayer);
        m_session.state.m_role = 0;
        m_session.state.m_currentPlayer = kPlayer;
        LinkSession(&m_session.state, &m_session);
        Views().parchment = &m_parchment;
        g_GameSettings.m_gameType = GameSettings::kSinglePlayer;
    }
    void TearDown() override {
        ResetViews();
        LinkSession(&g_GameSession, &g_GameSession);
        SetMissionTrace({});
        g_missionStatementLimit = kMissionStatementLimit;
        CMissionList::SetSourceFolder({});
        ResetSimulation();
        g_GameSettings = GameSettings();
        LeaveScratchFolder();
    }

    void Write(const MissionProgram& p, uint16_t number = 7, char letter = 's') {
        std::string error;
        ASSERT_TRUE(WriteMissionFile(p, ".", number, letter, &error)) << error;
    }
    void WriteImage(const std::vector<uint8_t>& image, uint16_t number = 7, char letter = 's') {
        std::string error;
        ASSERT_TRUE(WriteMissionImage(image, ".", number, letter, &error)) << error;
    }
    static std::vector<uint8_t> Encode(const MissionProgram& p) {
        std::vector<uint8_t> image;
        std::string error;
        EXPECT_TRUE(p.Encode(image, &error)) << error;
        return image;
    }

    // A mission record for the loaded mission, due now at the position with the registers.
    uint16_t Install(uint32_t id, const std::vector<int32_t>& registers, uint16_t position = 0) {
        const LoadedMission* m = g_MissionList.GetMission(id);
        EXPECT_NE(m, nullptr);
        EventRecord* r = g_EventQueue.Schedule(kMissionNow);
        r->m_type = EREIGNIS_MISSION;
        r->SetU32(kMissionIdAt, id);
        r->SetU16(kMissionNumberAt, m ? m->number : 0);
        r->SetU16(kMissionPositionAt, position);
        r->SetU8(kMissionLetterAt, m ? m->letter : 0);
        const uint16_t index = g_EventQueue.IndexOf(r);
        g_EventQueue.AllocateRegisters(index, m ? m->registers : 0);
        for (size_t k = 0; k < registers.size(); ++k)
            if (int32_t* reg = MissionRegister(g_EventQueue, index, static_cast<uint32_t>(k)))
                *reg = registers[k];
        return index;
    }
    // Writes, loads and installs the program; the record's index.
    uint16_t Start(const MissionProgram& p, const std::vector<int32_t>& registers = {}, uint16_t number = 7) {
        Write(p, number);
        const uint32_t id = g_MissionList.LoadMission(number, 's');
        EXPECT_NE(id, 0u);
        return Install(id, registers);
    }
    int32_t RegisterOf(uint16_t index, uint32_t r) {
        const int32_t* v = MissionRegister(g_EventQueue, index, r);
        return v ? *v : INT32_MIN + 1;
    }
    // Whether a message names the text.
    bool Reported(const std::string& part) const {
        for (const std::string& m : m_messages)
            if (m.find(part) != std::string::npos)
                return true;
        return false;
    }

    MissionSession m_session;
    ParchmentLog m_parchment;
};
