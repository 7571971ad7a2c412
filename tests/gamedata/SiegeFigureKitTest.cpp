// The siege's and the sea battle's figure files as the town view loads them from the game
// folder: after LoadData every soldier kind, the shot, the splinter, the cannon ball and the gate
// have their prototype and sets, every action each kind plays finds its phase on every set and
// side, and the parameter blocks point at frames the phases hold; the machines' files carry the
// phases and frames their kinds play; every sea-battle shader picture loads.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "../HeadlessGraphics.h"
#include "2DLib/GraphicsArchives.h"
#include "common/MessageSink.h"
#include "files/ArchiveFileImage.h"
#include "townview/LightningView.h"
#include "townview/creatures/CreatureAnimator.h"
#include "townview/creatures/CreatureFactory.h"
#include "townview/creatures/LcrWriter.h"
#include "townview/creatures/Projectiles.h"
#include "townview/creatures/Soldiers.h"
#include "townview/creatures/StadttorCr.h"

namespace {

class SiegeFigureKit : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldReceiver = SetMessageReceiver([this](const std::string& m) { m_messages.push_back(m); });
        ASSERT_TRUE(m_graphics.Start("./libpixmoor.so", "siege figure kit test"));
        MountArchives("kvarch%d_eng_demo.cpr");
        ASSERT_NE(GetArchiveContainer(), nullptr);
        m_view = std::make_unique<CLightningView>();
        m_view->SetPosition(0, 40, 0);
        m_view->SetSize(800, 520, 0);
        ASSERT_TRUE(m_view->LoadData());
    }
    void TearDown() override {
        m_view.reset();
        UnmountArchives();
        SetMessageReceiver(m_oldReceiver);
    }

    // The phase index of an action on a set, checked to hold its frames in every direction.
    static uint8_t Phase(const CreatureAnimSet& set, uint8_t action) {
        const uint8_t phase = CCreatureAnimator::FindPhase(set, action);
        if (phase == kNoPhase)
            return phase;
        for (uint32_t d = 0; d < set.directionCount; ++d) {
            EXPECT_LE(set.phases[phase].last + 1, set.FrameCount(uint8_t(d * 256 / set.directionCount)))
                << "action " << int(action) << " direction " << d;
        }
        return phase;
    }

    static bool InPhase(const CreatureAnimSet& set, uint8_t action, uint32_t frame) {
        const uint8_t phase = CCreatureAnimator::FindPhase(set, action);
        return phase != kNoPhase && set.phases[phase].first <= frame && frame <= set.phases[phase].last;
    }

    HeadlessGraphics m_graphics;
    std::unique_ptr<CLightningView> m_view;
    MessageReceiver m_oldReceiver;
    std::vector<std::string> m_messages;
};

struct SoldierKind {
    uint32_t type;
    const CreatureKindTable& table;
    std::vector<SoldierSetParams> (*params)();
    std::set<uint8_t> sides;
};

template <class Kind> std::vector<SoldierSetParams> ParamsOf() { return Kind::ParamTable(); }

TEST_F(SiegeFigureKit, EverySoldierSetOfBothSidesPlaysEveryActionAndShootsFromItsOwnFrames) {
    std::set<uint32_t> prototypes;
    for (size_t i = 0; i < m_view->GetCreatures().GetPrototypeCount(); ++i)
        prototypes.insert(m_view->GetCreatures().GetPrototype(i)->GetTypeId());
    for (uint32_t type : {8u, 9u, 10u, 11u, 14u, 19u, 21u, 22u, 23u, 25u})
        if (IsCreatureTypeBuilt(type)) {
            EXPECT_TRUE(prototypes.count(type)) << "no prototype of type " << type;
        }

    // The base's actions (walk, run, march, stand, the fights, dying, the held poses) on every
    // set: ours carry phases 4 and 19 too.
    const std::vector<uint8_t> actions = {2,   5,   11,  13,  15,  16,  19,  140, 142, 145,
                                          146, 164, 172, 174, 177, 178, 204, 206, 236, 238};
    const SoldierKind kinds[] = {
        {8, CSchwertkaempfer::KindTable(), ParamsOf<CSchwertkaempfer>, {0, 1, 2}},
        {9, CBogenschuetze::KindTable(), ParamsOf<CBogenschuetze>, {0, 1}},
        {10, CArmbrustschuetze::KindTable(), ParamsOf<CArmbrustschuetze>, {0, 1}},
        {11, CMusketier::KindTable(), ParamsOf<CMusketier>, {0, 1}},
    };
    for (const SoldierKind& kind : kinds) {
        ASSERT_GT(kind.table.Count(), 0u) << "type " << kind.type;
        const std::vector<SoldierSetParams> params = kind.params();
        ASSERT_EQ(params.size(), kind.table.Count());
        std::set<uint8_t> sides;
        for (uint32_t s = 0; s < kind.table.Count(); ++s) {
            const CreatureAnimSet& set = *kind.table.Get(s);
            SCOPED_TRACE("type " + std::to_string(kind.type) + " set " + std::to_string(s));
            EXPECT_EQ(set.typeId, kind.type);
            EXPECT_NE(set.texture, nullptr);
            EXPECT_NE(set.shadowTexture, nullptr);
            EXPECT_EQ(set.directionCount, 8u);
            EXPECT_GT(set.speed, 0u);
            for (uint8_t action : actions)
                EXPECT_NE(Phase(set, action), kNoPhase) << "action " << int(action);
            sides.insert(params[s].sideCode);
            if (kind.type == 8) {
                // The swordsman alternates two strikes.
                EXPECT_NE(Phase(set, 20), kNoPhase);
            } else {
                // The far shot leaves in phase 15, the near one in 16, each after its aim.
                EXPECT_TRUE(InPhase(set, 15, params[s].fireFrameA)) << int(params[s].fireFrameA);
                EXPECT_TRUE(InPhase(set, 15, params[s].fireFrameA + 1u)) << int(params[s].fireFrameA);
                EXPECT_TRUE(InPhase(set, 16, params[s].fireFrameB)) << int(params[s].fireFrameB);
                EXPECT_TRUE(InPhase(set, 16, params[s].fireFrameB + 1u)) << int(params[s].fireFrameB);
                EXPECT_GE(params[s].aimSteps, 1u);
                // Without a phase 20 every volley comes from 15 or 16.
                EXPECT_EQ(CCreatureAnimator::FindPhase(set, 20), kNoPhase);
            }
        }
        EXPECT_EQ(sides, kind.sides) << "type " << kind.type;
    }
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

TEST_F(SiegeFigureKit, ShotsSplintersTheBallAndTheGateHaveTheirSetsAndPhases) {
    // One shot set per kind (arrow, bolt, musket ball, stone), rising, level and falling frames.
    const CreatureKindTable& shots = CSchuss::KindTable();
    ASSERT_EQ(shots.Count(), CSchuss::ParamTable().size());
    std::set<uint32_t> kinds;
    for (uint32_t s = 0; s < shots.Count(); ++s) {
        const CreatureAnimSet& set = *shots.Get(s);
        const std::array<uint32_t, 3>& p = CSchuss::ParamTable()[s];
        kinds.insert(p[0]);
        EXPECT_GT(p[2], 0u) << "arc range of set " << s;
        EXPECT_GT(set.speed, 0u);
        EXPECT_EQ(set.directionCount, 8u);
        const uint8_t phase = Phase(set, 0);
        ASSERT_NE(phase, kNoPhase);
        EXPECT_EQ(set.phases[phase].last - set.phases[phase].first, 2u) << "three flight frames";
        EXPECT_NE(set.shadowTexture, nullptr);
    }
    EXPECT_EQ(kinds, (std::set<uint32_t>{0, 1, 2, 3}));

    const CreatureKindTable& splinters = CSplinter::KindTable();
    ASSERT_GE(splinters.Count(), 4u);
    ASSERT_EQ(splinters.Count(), CSplinter::ParamTable().size());
    for (uint32_t s = 0; s < splinters.Count(); ++s) {
        const std::array<uint32_t, 4>& p = CSplinter::ParamTable()[s];
        EXPECT_GT(p[1], 0u) << "arc range of set " << s;
        EXPECT_GT(p[3], 0u) << "length range of set " << s;
        EXPECT_GT(splinters.Get(s)->speed, 0u);
        EXPECT_NE(Phase(*splinters.Get(s), 0), kNoPhase);
    }

    ASSERT_EQ(CCannonBall::KindTable().Count(), 1u);
    EXPECT_GE(CCannonBall::KindTable().Get(0)->FrameCount(0), 1u);

    // The gate: shut, opening, held open; whole, broken (the frame after), falling.
    const CreatureKindTable& gates = CStadttorCr::KindTable();
    ASSERT_GE(gates.Count(), 1u);
    const CreatureAnimSet& gate = *gates.Get(0);
    for (uint8_t action : {206, 238, 142, 174, 145, 177})
        EXPECT_NE(Phase(gate, action), kNoPhase) << int(action);
    const uint8_t breaking = CCreatureAnimator::FindPhase(gate, 145);
    ASSERT_NE(breaking, kNoPhase);
    EXPECT_GE(gate.phases[breaking].last, gate.phases[breaking].first + 2) << "whole, broken, then falling";
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

// The trebuchet and the ram as their files give them: the phases their kinds play and the
// frames their rules name (the trebuchet's stone at frame 11 and its aim, the ram's blow at 6).
TEST_F(SiegeFigureKit, TheMachinesFilesCarryTheirPhasesAndTheFramesTheirRulesName) {
    const auto read = [](const char* name, LcrFile& file) {
        CArchiveFileImage image;
        if (!image.Create(GetArchiveContainer(), name))
            return false;
        return ParseLcrFile(image.Data(), image.Size(), file);
    };
    const auto phase = [](const LcrFile& f, uint32_t code) -> const LcrPhase* {
        for (const LcrPhase& p : f.phases)
            if (p.code == code)
                return &p;
        return nullptr;
    };
    for (const char* name : {"iso/figures/trebuchet.lcr", "iso/figures/trebuchet-dark.lcr"}) {
        SCOPED_TRACE(name);
        LcrFile f;
        ASSERT_TRUE(read(name, f));
        EXPECT_EQ(f.typeId, 21u);
        EXPECT_EQ(f.directions.size(), 8u);
        EXPECT_GT(f.speed, 0u);
        ASSERT_EQ(f.params.size(), 2u) << "fireFrame and aimSteps";
        const LcrPhase* walk = phase(f, 2);
        const LcrPhase* shoot = phase(f, 15);
        ASSERT_TRUE(walk && shoot);
        EXPECT_TRUE(shoot->first <= 11 && 11 <= shoot->last) << "the stone leaves at frame 11";
        EXPECT_TRUE(shoot->first <= f.params[0] && f.params[0] + 1 <= shoot->last) << "the aim's frames";
        EXPECT_LT(f.params[0] + 1, 11u) << "the aim comes before the stone";
        EXPECT_GE(f.params[1], 1u);
    }
    LcrFile ram;
    ASSERT_TRUE(read("iso/figures/ram.lcr", ram));
    EXPECT_EQ(ram.typeId, 22u);
    EXPECT_EQ(ram.directions.size(), 8u);
    EXPECT_GT(ram.speed, 0u);
    const LcrPhase* batter = phase(ram, 15);
    ASSERT_TRUE(phase(ram, 2) && batter);
    EXPECT_TRUE(batter->first < 6 && 6 <= batter->last) << "the blow lands on frame 6";
}

TEST_F(SiegeFigureKit, EverySeaBattleShaderLoads) {
    ASSERT_GE(m_view->GetSeaBattleShaderCnt(), 4);
    for (int32_t k = 0; k < m_view->GetSeaBattleShaderCnt(); ++k) {
        const std::string name = "iso/maps\\" + std::to_string(255 - k) + ".tga";
        CMemoryTexture* texture = LoadMemoryTextureFromArchive(name.c_str(), 0x5000010);
        EXPECT_NE(texture, nullptr) << name;
        if (texture)
            dod_FreeMemoryTexture(texture);
    }
}

}  // namespace
