// The townsfolk's figure files as the town view loads them from the game folder: after
// LoadData each of the types 0..7 has a prototype and its sets, every set has its textures,
// eight directions and frames, and every action the kind plays finds its phase.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "../HeadlessGraphics.h"
#include "2DLib/GraphicsArchives.h"
#include "common/MessageSink.h"
#include "townview/LightningView.h"
#include "townview/creatures/CreatureAnimator.h"
#include "townview/creatures/Townsfolk.h"

namespace {

class FigureKitLoad : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldReceiver = SetMessageReceiver([this](const std::string& m) { m_messages.push_back(m); });
        ASSERT_TRUE(m_graphics.Start("./libpixmoor.so", "figure kit test"));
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

    HeadlessGraphics m_graphics;
    std::unique_ptr<CLightningView> m_view;
    MessageReceiver m_oldReceiver;
    std::vector<std::string> m_messages;
};

// The actions each kind's figures play: the citizens' shared chooser (walk, wait, look around,
// stand) and the kinds' own.
struct KindActions {
    uint32_t type;
    const CreatureKindTable& table;
    std::vector<uint8_t> actions;
};

TEST_F(FigureKitLoad, EveryTownsfolkTypeHasAPrototypeAndEveryActionItPlaysFindsItsPhase) {
    std::set<uint32_t> prototypes;
    for (size_t i = 0; i < m_view->GetCreatures().GetPrototypeCount(); ++i)
        prototypes.insert(m_view->GetCreatures().GetPrototype(i)->GetTypeId());
    for (uint32_t type = 0; type <= 7; ++type)
        EXPECT_TRUE(prototypes.count(type)) << "no prototype of type " << type;

    const KindActions kinds[] = {
        {0, CBuergerArm::KindTable(), {2, 5, 131, 132}},
        {1, CBuergerWohlhabend::KindTable(), {2, 5, 131, 132}},
        {2, CBuergerReich::KindTable(), {2, 5, 131, 132}},
        {3, CKind::KindTable(), {2, 5, 6, 131, 132}},
        {4, CBettler::KindTable(), {2, 7, 131, 136, 142, 238}},
        {5, CMarktschreier::KindTable(), {5, 131, 132, 142, 238}},
        {6, CJongleur::KindTable(), {5}},
        {7, CBeamter::KindTable(), {2, 4, 131, 227}},
    };
    for (const KindActions& kind : kinds) {
        ASSERT_GT(kind.table.Count(), 0u) << "type " << kind.type;
        for (uint32_t s = 0; s < kind.table.Count(); ++s) {
            const CreatureAnimSet& set = *kind.table.Get(s);
            SCOPED_TRACE("type " + std::to_string(kind.type) + " set " + std::to_string(s));
            EXPECT_EQ(set.typeId, kind.type);
            EXPECT_EQ(set.setIndex, s) << "sets load in their index order";
            EXPECT_NE(set.texture, nullptr);
            EXPECT_NE(set.shadowTexture, nullptr);
            ASSERT_EQ(set.directionCount, 8u);
            for (uint8_t action : kind.actions) {
                const uint8_t phase = CCreatureAnimator::FindPhase(set, action);
                ASSERT_NE(phase, kNoPhase) << "action " << int(action);
                // The phase's frames exist in every direction.
                for (uint32_t d = 0; d < 8; ++d)
                    EXPECT_LE(set.phases[phase].last + 1, set.FrameCount(uint8_t(d * 0x20)))
                        << "action " << int(action) << " direction " << d;
            }
            // Walkers walk, the standing kinds stand.
            if (kind.type == 5 || kind.type == 6)
                EXPECT_EQ(set.speed, 0u);
            else
                EXPECT_GT(set.speed, 0u);
        }
    }
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
}

}  // namespace
