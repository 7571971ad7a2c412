#pragma once
// The widgets' fixture with what the parchments need: a tile texture of 39 pieces, a wax
// texture, a test view standing for the town view, font 1 and the six template buttons. The
// parchment lives on the fixture's screen, which stands for the game screen.
#include "2DLib/DialogParchment.h"
#include "2DLib/FilledRect.h"
#include "widgets/WidgetFixture.h"

#include <string>
#include <vector>

class ParchmentTest : public WidgetTest {
protected:
    static constexpr int32_t kTile = 32;
    static constexpr int32_t kCorner = 8;
    static constexpr uint32_t kParchmentColour = 0xFFFFFFFFu;
    static constexpr uint32_t kWaxColour = 0xFFCC0000u;

    void SetUp() override;
    void TearDown() override;

    // Registers texture 900 (the tiles: pieces 0..3 kCorner square, the others kTile square,
    // all of one colour) with the given number of pieces, and loads the class-wide settings
    // with TileSize kTile.
    void LoadTiles(int32_t pieces, int32_t tileSize = kTile);
    // Registers texture 901, the wax: width x height of kWaxColour.
    CPackedTexture* LoadWax(int32_t width, int32_t height);
    // The test view in place of the town view.
    void PlaceView(int32_t x, int32_t y, int32_t width, int32_t height);

    CFilledRect m_view;
};

// A parchment that records the order of its clip cuts and may refuse the generic close.
class CTestParchment : public CParchmentBase {
public:
    CTestParchment(int32_t id, std::vector<int32_t>* cuts) : m_id(id), m_cuts(cuts) {}
    bool LoadFromIni(const char*, int32_t) override { return true; }
    bool SaveToIni(const char*, int32_t) override { return false; }
    void ExcludeFromClip() override { m_cuts->push_back(m_id); }
    bool CanClose() override { return m_closable; }
    bool m_closable = true;

private:
    int32_t m_id;
    std::vector<int32_t>* m_cuts;
};
