#pragma once
// Tile files of the animated public buildings and the houses, loaded through the real factory
// into a view that is the shown town view: one 8-bit picture holds the tile picture (colour A),
// a construction site (colour B) and eight small frames of their own colours, so a pixel tells
// which frame a tile drew there.
#include <cstdint>
#include <string>
#include <vector>

#include "LightningViewFixture.h"
#include "common/FrameClock.h"
#include "textures/ImageFixtures.h"
#include "townview/LetWriter.h"
#include "townview/LightningView.h"
#include "townview/ViewSounds.h"

namespace animtest {

constexpr uint32_t kColourA = 0x2060A0;
constexpr uint32_t kColourB = 0xC04020;
constexpr uint32_t kBackground = 0x000000;
constexpr int kFrameColours = 8;
constexpr LetRect kPicture{0, 0, 34, 40};
constexpr LetRect kSiteFrame{34, 0, 34, 40};
// Building sounds: list = base + category x per building.
constexpr uint32_t kSoundListBase = 1000;
constexpr uint32_t kSoundsPerBuilding = 10;

inline uint32_t FrameColour(int k) {
    return uint32_t(0x30 + 0x18 * k) << 16 | 0x00C000u | uint32_t(0x10 * k);
}
// Frame k's rectangle in the picture.
inline LetRect Frame(int k) { return {uint32_t(68 + 8 * k), 0, 8, 8}; }
// A set of frames first..first + count - 1 placed at (x, y) of the tile picture.
inline LetFrameSet Frames(int first, int count, std::vector<uint32_t> params, int32_t x, int32_t y) {
    LetFrameSet set;
    set.params = std::move(params);
    set.x = x;
    set.y = y;
    for (int k = first; k < first + count; ++k)
        set.frames.push_back(Frame(k));
    return set;
}

// Records which building sound lists were asked for.
class SoundRequests : public IViewSoundOutput {
public:
    bool SamplesOn() const override { return true; }
    uint32_t GetSoundListSize(uint32_t list) const override {
        asked.push_back((list - kSoundListBase) / kSoundsPerBuilding);
        return 0;
    }
    kvplat::SndSample* PlaySample(uint32_t, bool, bool, int32_t, int32_t) override { return nullptr; }
    void SetSamplePan(kvplat::SndSample*, int32_t) override {}
    void SetSampleVolume(kvplat::SndSample*, int32_t) override {}
    void ReleaseSample(kvplat::SndSample*) override {}
    uint32_t SampleLengthMs(kvplat::SndSample*) override { return 0; }
    bool SampleFinished(kvplat::SndSample*) override { return true; }
    void EndSample(kvplat::SndSample*) override {}

    // The categories whose sound was requested.
    mutable std::vector<uint32_t> asked;
};

class AnimatedTileTest : public lvtest::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        SetIsoAnimMaker(nullptr);
        fixtures::Paletted picture{
            136, 40, {}, {0xFF000000u, 0xFF000000u | kColourA, 0xFF000000u | kColourB}};
        for (int k = 0; k < kFrameColours; ++k)
            picture.palette.push_back(0xFF000000u | FrameColour(k));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 136; ++x)
                picture.indices.push_back(x < 34 ? 1 : x < 68 ? 2 : y < 8 ? uint8_t(3 + (x - 68) / 8) : 0);
        WriteFile("tiles/pics.bmp", fixtures::MakeBmpPaletted(picture, 8));
        fixtures::Paletted mask{136, 40, std::vector<uint8_t>(136 * 40, 255), {}};
        for (uint32_t i = 0; i < 256; ++i)
            mask.palette.push_back(0xFF000000u | i * 0x010101u);
        WriteFile("tiles/fogmaps/pics.bmp", fixtures::MakeBmpPaletted(mask, 8));
        m_oldTownView = g_TownView;
        SetViewSoundOutput(&m_sounds);
        FrameClock::Set(10000);
    }
    void TearDown() override {
        SetViewSoundOutput(nullptr);
        g_TownView = m_oldTownView;
        if (m_target)
            dod_FreeMemoryTexture(m_target);
        ViewTest::TearDown();
    }

    // A 1 x 1 tile file of the category over the picture, with its parameters and records.
    void Tile(uint16_t id, uint32_t category, std::vector<uint32_t> params,
              std::vector<LetRecord> records = {}, LetRect picture = kPicture) {
        LetFile file;
        file.id = id;
        file.category = category;
        file.picture = picture;
        file.params = std::move(params);
        file.strips = LetStripRects(file.picture, 1, 1);
        file.texture = "tiles/pics.bmp";
        file.records = std::move(records);
        const std::string name = std::to_string(id) + ".let";
        WriteFile("tiles/" + name, WriteLetFile(file));
        m_list += name + '\0';
    }
    static LetRecord Record(uint32_t type, LetFrameSet set) { return {type, std::move(set)}; }
    static LetRecord Site() { return {kLetRecordSite, LetFrameSet{{}, 0, 0, {kSiteFrame}, "", 0}}; }

    // The view loaded with the files written so far, shown as the town view.
    CLightningView& Load() {
        WriteFile("tiles/files.lst", std::vector<uint8_t>(m_list.begin(), m_list.end()));
        std::vector<std::string> ini = lvtest::IsoIniLines();
        ini.push_back("GebaeudeSoundListBase=" + std::to_string(kSoundListBase));
        ini.push_back("SoundsProGebaeude=" + std::to_string(kSoundsPerBuilding));
        WriteIni(ini);
        CLightningView& view = View();
        view.SetPosition(0, 0, 0);
        view.SetSize(340, 231, 0);
        view.LoadData();
        g_TownView = &view;
        return view;
    }

    // The colour a draw leaves at (x, y) of a fresh black 80 x 80 target; a tile's cell at
    // (10, 50) puts its picture at (10, 10)..(44, 50).
    template <class F> uint32_t DrawnAt(int32_t x, int32_t y, F&& draw) {
        if (m_target)
            dod_FreeMemoryTexture(m_target);
        m_target = dod_CreateMemoryTexture(80, 80, 0);
        const intptr_t target = reinterpret_cast<intptr_t>(m_target);
        const intptr_t oldDest = dod_SetRenderDest(target);
        uint32_t oldColour = dod_SetConstantColor(0xFF000000u);
        dod_FillSolidRect(0, 0, 80, 80);
        dod_SetConstantColor(0xFFFFFFFFu);
        draw();
        dod_SetConstantColor(oldColour);
        dod_SetRenderDest(oldDest);
        TextureLockRecord record{};
        EXPECT_TRUE(dod_LockTexture(target, &record, 3));
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(record.pixels) +
                                                                 y * record.pitch)[x];
        dod_UnlockTexture(target);
        return Nearest(pixel & 0xFFFFFFu);
    }
    // -1 for the tile picture, the frame's number for a frame, -2 for anything else.
    template <class F> int FrameAt(int32_t x, int32_t y, F&& draw) {
        const uint32_t colour = DrawnAt(x, y, draw);
        if (colour == kColourA)
            return -1;
        for (int k = 0; k < kFrameColours; ++k)
            if (colour == FrameColour(k))
                return k;
        return -2;
    }
    static uint32_t Nearest(uint32_t pixel) {
        std::vector<uint32_t> known{kColourA, kColourB, kBackground};
        for (int k = 0; k < kFrameColours; ++k)
            known.push_back(FrameColour(k));
        for (uint32_t colour : known) {
            bool near = true;
            for (int shift = 0; shift < 24; shift += 8) {
                const int a = int((pixel >> shift) & 0xFF), b = int((colour >> shift) & 0xFF);
                near = near && a - b <= 4 && b - a <= 4;
            }
            if (near)
                return colour;
        }
        return pixel;
    }
    // The game clock moved on by frames of 20 ms (the last one shorter), the tile ticked at its
    // cell in each; 0 ticks once at the same time.
    void TickAfter(CIsoAnim& tile, uint32_t ms) {
        do {
            const uint32_t step = ms < 20 ? ms : 20;
            FrameClock::Set(FrameClock::Now() + step);
            ms -= step;
            tile.Tick(10, 50, 0);
        } while (ms > 0);
    }

    std::string m_list;
    SoundRequests m_sounds;
    CMemoryTexture* m_target = nullptr;
    CLightningView* m_oldTownView = nullptr;
};

}  // namespace animtest
