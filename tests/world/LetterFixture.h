/*
 * Redirects what the letter store sends out, such as commands, notices, sounds and messages, into
 * members a test can inspect. SetUp builds the world first, adds the traders in a fixed order,
 * empties the store and then hooks up the recorders; TearDown undoes the receiver and the session
 * link before the world is torn down. Tests add letters with Post or through the store itself and
 * read a trader's chain back with ListOf.
 */
#pragma once
// A world with town merchants and a few players, a session record and event sink of the test's
// own, views that record what the letter store shows, and the message sink read back.
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "common/GameCommand.h"
#include "common/MessageSink.h"
#include "common/SessionLink.h"
#include "common/Views.h"
#include "session/GameSession.h"
#include "world/MessageList.h"

class LetterTest : public WorldTest {
protected:
    struct TownView : ILightningView {
        bool Exists() const override { return true; }
    };
    struct GameScreen : IGameScreenView {
        std::vector<std::string> lines;
        int animations = 0;
        void AddLetterNotice(const char* text) override { lines.push_back(text); }
        void StartNewsAnimation() override { ++animations; }
    };
    struct Sounds : ISoundManagerView {
        std::vector<int> played;
        void PlaySample(int sound, int, int, int, int, int, int) override { played.push_back(sound); }
    };
    struct Events : ISessionEvents {
        bool stepping = false;
        std::vector<GameCommand> posted;
        // The command is recorded, not carried out, so its effects do not show in the world.
        void PostFromSimulation(const GameCommand& cmd) override { posted.push_back(cmd); }
        bool SteppingWorld() const override { return stepping; }
    };

    // Traders 20 (human), 21 (computer), 22 (human); the local player is 20.
    static constexpr int kPlayer = 20;
    static constexpr int kComputer = 21;
    static constexpr int kOther = 22;

    void SetUp() override {
        WorldTest::SetUp();
        // With no players asked for here, the next free index is 20. The three calls below
        // therefore yield kPlayer, kComputer and kOther, and their order matters.
        AddTraders(0);
        g_World.AddTrader(0, 0, 0, 0);
        g_World.AddTrader(1, 1, 0, 0);
        g_World.AddTrader(2, 0, 0, 0);
        g_Letters.Clear();
        m_session.m_currentPlayer = kPlayer;
        LinkSession(&m_session, &m_events);
        Views().townView = &m_townView;
        Views().gameScreen = &m_screen;
        Views().soundManager = &m_sounds;
        m_oldReceiver = SetMessageReceiver([this](const std::string& m) { m_messages.push_back(m); });
    }
    // The receiver captures this and the session link points at members, so both must be replaced
    // before the fixture is destroyed.
    void TearDown() override {
        SetMessageReceiver(m_oldReceiver);
        LinkSession(&g_GameSession, &g_GameSession);
        WorldTest::TearDown();
    }

    // The letter indexes of a trader's list (the chronicle below 0), newest first.
    static std::vector<uint16_t> ListOf(int trader) {
        uint16_t index = trader < 0 ? g_Letters.m_chronicleHead : g_World.GetTrader(trader)->m_firstLetter;
        std::vector<uint16_t> list;
        // A chain ends at an index outside the store. The size test stops a chain that loops: with
        // 3 records the walk gives up after 4 entries, so a loop shows as a list longer than the
        // store.
        while (index < g_Letters.GetCount() && list.size() <= g_Letters.GetCount()) {
            list.push_back(index);
            index = g_Letters.m_records[index].m_next;
        }
        return list;
    }
    static void Post(int receiver, uint8_t kind, uint8_t subKind = 0) {
        CMessage letter;
        letter.m_kind = kind;
        letter.m_subKind = subKind;
        g_Letters.Post(receiver, letter);
    }

    SessionState m_session;
    Events m_events;
    TownView m_townView;
    GameScreen m_screen;
    Sounds m_sounds;
    std::vector<std::string> m_messages;
    MessageReceiver m_oldReceiver;
};
