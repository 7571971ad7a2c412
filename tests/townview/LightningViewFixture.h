#pragma once
// The town view on the real graphics library started headless, in a scratch game folder of the
// test's own, with a small tile kind standing in for the tile kinds and the test's own session.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../HeadlessGraphics.h"
#include "2DLib/GameWindow.h"
#include "2DLib/Graphics.h"
#include "2DLib/GraphicsBinding.h"
#include "2DLib/ScreenList.h"
#include "ScratchGameFolder.h"
#include "common/SessionLink.h"
#include "townview/IsoAnim.h"
#include "townview/LightningView.h"

namespace lvtest {

// A tile that only answers its file's facts; category 99 refuses to load.
class TestTile : public CIsoAnim {
public:
    explicit TestTile(uint32_t category) : m_category(category) { ++s_alive; }
    ~TestTile() override { --s_alive; }
    void ReleaseGraphics() override { ++s_released; }
    void Draw(int32_t, int32_t, uint32_t) override {}
    void DrawWhole(int32_t, int32_t, uint32_t) override {}
    void InvalidateWhole(int32_t, int32_t) override {}
    void DrawShadow(int32_t, int32_t, uint32_t) override {}
    void InvalidateShadow(int32_t, int32_t, uint32_t) override {}
    void InvalidateStrip(uint32_t, int32_t, int32_t) override {}
    bool LoadFile(const char* name) override {
        m_file = name;
        return m_category != 99;
    }
    uint32_t GetFootprintWidth() const override { return 1; }
    uint32_t GetFootprintHeight() const override { return 1; }
    uint32_t GetCategory() const override { return m_category; }
    const TileRect* GetStripRects() const override { return &m_strip; }
    uint16_t GetTileId() const override { return m_id; }
    CMemoryTexture* GetTexture() const override { return nullptr; }
    CMemoryTexture* GetSecondSprite(TileRect*) const override { return nullptr; }
    int32_t GetOverlayState() const override { return m_overlayState; }
    void Tick(int32_t, int32_t, uint32_t) override {}
    uint32_t GetPictureWidth() const override { return 34; }
    uint32_t GetPictureHeight() const override { return 21; }
    void SetOverlay(uint16_t done, uint16_t total, int32_t x, int32_t y, bool burning) override {
        m_overlay = {done, total, x, y, burning ? 1 : 0};
    }
    uint32_t GetBuiltHeight() const override { return 0; }

    static std::unique_ptr<CIsoAnim> Make(uint32_t category, uint32_t, bool atLoading) {
        return atLoading ? std::make_unique<TestTile>(category) : nullptr;
    }

    uint32_t m_category;
    uint16_t m_id = 0;
    TileRect m_strip{0, 0, 34, 21};
    std::string m_file;
    std::vector<int32_t> m_overlay;
    int32_t m_overlayState = 0;
    static inline int s_alive = 0;
    static inline int s_released = 0;
};

// The graphics library started headless as the game starts it.
// The graphics library of the game folder.
extern const char* const kGraphicsLibrary;

// The settings the tests start from; a test drops or changes lines before writing them.
inline std::vector<std::string> IsoIniLines() {
    return {"[LIGHTNINGVIEW0]",         "TilePath=tiles/",       "TileFormat=let",
            "ShaderFormat=tga",         "CreaturePath=figures/", "CreatureFormat=lcr",
            "SpawnFormat=spw",          "NodesFormat=nod",       "TownFormat=grd",
            "TownPath=towns",           "SampleTile=sample.bmp", "SeaBattleShaderCnt=3",
            "TileSize=34 21 0",         "DownVector=17 11 0",    "ScrollDelay=40",
            "MaxCreatureStripHeight=6", "SiteColor=0x8000FF00"};
}

class ViewTest : public ScratchGameFolderTest {
protected:
    void SetUp() override {
        EnterScratchFolder("lightningview");
        ASSERT_TRUE(m_graphics->Start(kGraphicsLibrary, "town view test"));
        m_oldSession = &CurrentSession();
        m_session.m_currentPlayer = 0;
        LinkSession(&m_session, &SessionEvents());
        m_oldMaker = SetIsoAnimMaker(&TestTile::Make);
    }
    void TearDown() override {
        m_view.reset();
        SetIsoAnimMaker(m_oldMaker);
        LinkSession(m_oldSession, &SessionEvents());
        m_graphics.reset();
        LeaveScratchFolder();
    }

    void WriteIni(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        WriteFile("scripts/iso.ini", std::vector<uint8_t>(text.begin(), text.end()));
        g_IniCache.Clear();
    }
    CLightningView& View() {
        if (!m_view)
            m_view = std::make_unique<CLightningView>();
        return *m_view;
    }
    // The view with the usual settings loaded, sized 340 x 231 at (0, 40).
    CLightningView& LoadedView() {
        WriteIni(IsoIniLines());
        CLightningView& view = View();
        view.SetPosition(0, 40, 0);
        view.SetSize(340, 231, 0);
        view.LoadData();
        return view;
    }

    std::unique_ptr<HeadlessGraphics> m_graphics = std::make_unique<HeadlessGraphics>();
    std::unique_ptr<CLightningView> m_view;
    SessionState m_session;
    const SessionState* m_oldSession = nullptr;
    IsoAnimMaker m_oldMaker = nullptr;
};

// A tile file's header: byte 0, 'R', the tile id and the category.
inline std::vector<uint8_t> TileHeader(uint16_t id, uint32_t category) {
    return {0,
            'R',
            uint8_t(id),
            uint8_t(id >> 8),
            uint8_t(category),
            uint8_t(category >> 8),
            uint8_t(category >> 16),
            uint8_t(category >> 24)};
}

inline void PutU32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace lvtest
