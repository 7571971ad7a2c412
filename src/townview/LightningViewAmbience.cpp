// The town view's ambience: the fog weather and its clouds, the church bells after the
// computer's clock, the birds, town and forest animals, the glitter and the fish on the water.
#include <algorithm>

#include "2DLib/PackedTexture.h"
#include "2DLib/TextureRegistry.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/Time.h"
#include "townview/LightningView.h"
#include "townview/ViewSounds.h"
#include "townview/creatures/Creature.h"
#include "townview/creatures/SingleAnim.h"
#include "world/Town.h"

namespace {

constexpr uint32_t kTypeBird = 15;
constexpr uint32_t kTypeForestAnimal = 16;
constexpr uint32_t kTypeTownAnimal = 17;
constexpr uint32_t kTypeEffect = 18;
constexpr uint32_t kTypeFish = 27;
constexpr uint32_t kTypeFogCloud = 28;
constexpr uint32_t kCategoryWaterGround = 14;
// A bit mask for m_stateFlags, not a town number or an index.
constexpr uint32_t kTownPlague = 0x8;
// A fog whose tint's blue is at most this is the plague's dark fog.
constexpr uint32_t kDarkFogBlue = 70;
constexpr uint32_t kGlitterMs = 50;
// The index of the entry in a town's m_businesses whose workers set the fish limit.
constexpr uint32_t kFishingWorkforce = 4;

intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }
// Whole pixels to 16.16 fixed point, so 3 becomes 0x30000. The shift runs on the unsigned value
// because shifting a negative int left isn't well defined in older C++.
int32_t Fixed(int32_t pixels) { return int32_t(uint32_t(pixels) << 16); }

}  // namespace

// ---- fog ----

CPackedTexture* CLightningView::ViewTexture(int32_t id) {
    // Ids of zero or less mean no texture. Otherwise the registry is asked first, and only a miss
    // loads the entry from the ini file and looks it up again. Callers must expect null.
    if (id <= 0)
        return nullptr;
    if (CPackedTexture* found = g_TextureRegistry.Find(id))
        return found;
    return g_TextureRegistry.AddTexture("./scripts/tex_gen.ini", id) ? g_TextureRegistry.Find(id) : nullptr;
}

// Starting over a running fog is allowed, since the old clouds and texture are let go first. The
// tint and m_fogRunning are set even when no texture could be had, and the clouds come last
// because they depend on the display option.
void CLightningView::StartFog() {
    RemoveFogClouds();
    DropFogTexture();
    // 1. A fog texture, its palette rewritten to one light colour whose alpha is the picture's
    // red channel. The picture's own palette is kept the first time, so a second fog over the
    // same texture reads the picture again and not the fog made of it.
    const int32_t pick = m_fogTexCnt > 0 ? m_fogTexBase + g_UiRandom.Next() % m_fogTexCnt : 0;
    const CPackedTexture* entry = m_fogTexCnt > 0 ? ViewTexture(pick) : nullptr;
    CMemoryTexture* texture = entry ? entry->GetImage() : nullptr;
    if (texture) {
        // Saved palettes are keyed by the texture's address. A texture already in the list isn't
        // locked again, because its current palette may be the fog palette written below.
        auto kept = std::find_if(m_fogPalettes.begin(), m_fogPalettes.end(),
                                 [&](const FogPalette& p) { return p.texture == texture; });
        TextureLockRecord lock{};
        if (kept == m_fogPalettes.end() && dod_LockTexture(Handle(texture), &lock, 1)) {
            if (lock.palette) {
                FogPalette original;
                original.texture = texture;
                std::copy(lock.palette, lock.palette + 256, original.entries.begin());
                m_fogPalettes.push_back(original);
                // The search ended at end(), so the iterator is moved to the new entry. That makes
                // the test below succeed on the first use as well.
                kept = m_fogPalettes.end() - 1;
            }
            dod_UnlockTexture(Handle(texture));
        }
        if (kept != m_fogPalettes.end()) {
            std::array<uint32_t, 256> fog{};
            // For example, the entry 0x00804020 has red 0x80 and becomes 0x80EBE1D7: alpha 0x80
            // over the fixed colour 235, 225, 215.
            for (size_t i = 0; i < fog.size(); ++i)
                fog[i] = (kept->entries[i] & 0x00FF0000u) << 8 | 235u << 16 | 225u << 8 | 215u;
            dod_ChangePalette(texture, fog.data());
            m_fogTexture = texture;
        }
    }
    // 2. The tint: dark in a town with the plague, light otherwise.
    const int town = m_mapId >= 0 && m_mapId < kFirstNonTownMap ? (m_mapId & 0x7F) : -1;
    const bool plague = town >= 0 && town < kTownCount && (g_Towns[town].m_stateFlags & kTownPlague);
    uint32_t base = 0, alpha = 0;
    if (plague) {
        // At most 9 is taken off below, so blue ends at 61 to 70 here and at 227 to 255 for the
        // light fog. UpdateFog tells the two apart by blue alone, so a change to these ranges must
        // keep kDarkFogBlue between them.
        base = 70;
        alpha = 255 - uint32_t(g_UiRandom.Next() % 80);
    } else {
        alpha = 255 - uint32_t(g_UiRandom.Next() % 100);
        base = 255 - uint32_t(g_UiRandom.Next() % 20);
    }
    const uint32_t red = base - uint32_t(g_UiRandom.Next() % 10);
    const uint32_t green = base - uint32_t(g_UiRandom.Next() % 10);
    const uint32_t blue = base - uint32_t(g_UiRandom.Next() % 10);
    m_fogTint = alpha << 24 | red << 16 | green << 8 | blue;
    m_fogRunning = true;
    // 3. The fog clouds, five to a band, while the ripples are on.
    if (!m_displayOptions[kOptionRipples])
        return;
    const int32_t band = m_pixelHeight / kFogBands, column = m_pixelWidth / kFogCloudsPerBand;
    // A view narrower than one cloud per column would make the modulo below divide by zero.
    if (band <= 0 || column <= 0)
        return;
    for (int i = 0; i < kFogBands; ++i)
        for (int k = 0; k < kFogCloudsPerBand; ++k) {
            // Each cloud is scattered around its column's left edge. With a column of 200 the
            // first one lands between -100 and 99, so it may begin left of the view.
            const int32_t x = k * column + g_UiRandom.Next() % column - column / 2;
            CCreature* cloud = AddCreature(x, i * band, kTypeFogCloud, 0, 0x20, 0, nullptr);
            m_fogClouds[size_t(i * kFogCloudsPerBand + k)] = cloud ? cloud->m_id : 0;
        }
    m_fogCloudsOn = true;
}

void CLightningView::StopFog() {
    RemoveFogClouds();
    DropFogTexture();
    m_fogRunning = false;
}

void CLightningView::DropFogTexture() { m_fogTexture = nullptr; }

// Only forgets the ids; the creatures themselves aren't touched here.
void CLightningView::ClearFogClouds() { m_fogClouds.fill(0); }

// Brings the fog into line with the town's plague state while the view is open. A light fog in a
// healthy town is left alone; only a dark one is ended when the plague is over.
void CLightningView::UpdateFog() {
    if (!m_weather || m_mapId < 0 || m_mapId >= kTownCount)
        return;
    const bool plague = (g_Towns[m_mapId].m_stateFlags & kTownPlague) != 0;
    const bool darkFog = (m_fogTint & 0xFF) <= kDarkFogBlue;
    bool changed = false;
    if (plague && (!m_fogTexture || !darkFog)) {
        StartFog();
        changed = true;
    } else if (!plague && m_fogTexture && darkFog) {
        RemoveFogClouds();
        DropFogTexture();
        m_fogRunning = false;
        changed = true;
    }
    if (changed) {
        // The fog lies over the whole picture, so nothing of the last frame can be reused.
        // Scrolling by copying is switched off, the previous origin is set to the current one, and
        // everything is drawn anew.
        m_scrollBlit = false;
        m_prevOriginColumn = m_originColumn;
        m_prevOriginRow = m_originRow;
        InvalidateWholeView();
        InvalidateDrawTarget();
    }
}

// ---- church bells ----

void CLightningView::UpdateChurchBells() {
    const kvplat::LocalTimeOfDay now = kvplat::GetLocalTime();
    const bool townMap = m_mapId >= 0 && m_mapId < kFirstNonTownMap;
    IViewSoundOutput& out = ViewSoundOutput();
    const uint32_t list = uint32_t(m_churchSoundList);
    // 1. The half hour rings once.
    if (now.minute == 30 && now.hour != m_lastHalfHourRung) {
        if (townMap && list != 0)
            static_cast<void>(out.PlaySample(list + 1, false, false, -1, 64));
        m_lastHalfHourRung = now.hour;
    }
    // 2. The full hour: its strokes on a 12-hour dial, on a town map.
    if (now.minute == 0 && now.hour != m_lastHourStruck) {
        // Recorded on other maps too, so switching to a town within the same minute doesn't strike
        // the hour late. At 15:00 the count becomes 3, at 12:00 it stays 12.
        m_lastHourStruck = now.hour;
        if (townMap)
            m_bellStrokes = int8_t(now.hour > 12 ? now.hour - 12 : now.hour);
    }
    // 3. One stroke after the other.
    if (m_bellStrokes > 0) {
        // The next stroke waits until the previous sample has finished, and that sample is
        // released before its handle is overwritten. The count falls even without a sound list, so
        // the strokes run out silently.
        if (!m_bellSample || out.SampleFinished(m_bellSample)) {
            if (m_bellSample)
                out.ReleaseSample(m_bellSample);
            m_bellSample = list != 0 ? out.PlaySample(list, false, true, -1, 64) : nullptr;
            --m_bellStrokes;
        }
    } else if (m_bellSample) {
        out.ReleaseSample(m_bellSample);
        m_bellSample = nullptr;
    }
}

// Also drops the strokes still due, or the next UpdateChurchBells would go on ringing. The hour
// stays marked as struck, so it isn't started again.
void CLightningView::ReleaseChurchBell() {
    if (m_bellSample)
        ViewSoundOutput().ReleaseSample(m_bellSample);
    m_bellSample = nullptr;
    m_bellStrokes = 0;
}

// ---- birds and animals ----

void CLightningView::SpawnBirds() {
    // With its slot already zero, a bird's id is no longer found by ForgetAmbientFigure, which
    // then returns before placing a new bird.
    for (uint16_t& id : m_birds) {
        const uint16_t old = id;
        id = 0;
        if (CCreature* figure = old ? GetCreature(old) : nullptr)
            OnCreatureRemoved(figure);
    }
    if (m_pixelWidth <= 0 || m_pixelHeight <= 0)
        return;
    for (uint16_t& id : m_birds) {
        // One of eight headings in steps of 32, where 256 would be a full turn: 5 gives 160, and
        // the largest, 224, still fits the byte.
        const uint8_t direction = uint8_t((g_UiRandom.Next() % 8) * 32);
        const int32_t y = g_UiRandom.Next() % m_pixelHeight;
        const int32_t x = g_UiRandom.Next() % m_pixelWidth;
        CCreature* bird = AddCreature(Fixed(x), Fixed(y), kTypeBird, 0, direction, 0, nullptr);
        id = bird ? bird->m_id : 0;
    }
    // Lowest first, so that higher birds draw over lower ones.
    auto height = [&](uint16_t id) {
        const auto* bird = dynamic_cast<const IFlyingFigure*>(GetCreature(id));
        return bird ? bird->GetFlightHeight() : 0;
    };
    for (size_t i = 0; i < m_birds.size(); ++i)
        for (size_t j = i + 1; j < m_birds.size(); ++j)
            if (height(m_birds[j]) < height(m_birds[i]))
                std::swap(m_birds[i], m_birds[j]);
}

// Overwrites the slots without removing what they hold, so old animals must be gone beforehand, as
// after RemoveAmbientFigures. A slot for which no cell is found keeps its value.
void CLightningView::SpawnAnimals() {
    if (m_spawnCells[0].empty() || m_spawnCells[1].empty() || m_spawnCells[2].empty())
        return;
    auto spawn = [&](uint16_t& slot, bool onLots, uint32_t type) {
        uint32_t column = 0, row = 0;
        if (!PickSpawnCell(&column, &row, onLots, false))
            return;
        int32_t x = 0, y = 0;
        CellToMap(column, row, &x, &y);
        const uint8_t direction = uint8_t((g_UiRandom.Next() % 8) * 32);
        CCreature* animal = AddCreature(Fixed(x), Fixed(y), type, 0, direction, 0, nullptr);
        slot = animal ? animal->m_id : 0;
    };
    for (uint16_t& slot : m_townAnimals)
        spawn(slot, true, kTypeTownAnimal);
    for (uint16_t& slot : m_forestAnimals)
        spawn(slot, false, kTypeForestAnimal);
}

void CLightningView::RemoveAmbientFigures() {
    // The slots are cleared first, so that the removal replaces none of them.
    auto removeAll = [&](auto& slots) {
        for (uint16_t& id : slots) {
            const uint16_t old = id;
            id = 0;
            if (CCreature* figure = old ? GetCreature(old) : nullptr)
                OnCreatureRemoved(figure);
        }
    };
    removeAll(m_birds);
    removeAll(m_forestAnimals);
    removeAll(m_townAnimals);
}

// Fish are merely counted, and SpawnFish makes up for lost ones later. Birds and animals have
// fixed slots, so a lost one is replaced here at once if the option is on; an id found in no slot
// is ignored.
void CLightningView::ForgetAmbientFigure(uint16_t id, uint32_t type) {
    if (type == kTypeFish) {
        if (m_fishCount > 0)
            --m_fishCount;
        return;
    }
    const bool replace = m_displayOptions[kOptionAmbientFigures] != 0;
    if (type == kTypeBird) {
        const auto slot = std::find(m_birds.begin(), m_birds.end(), id);
        if (slot == m_birds.end())
            return;
        *slot = 0;
        int32_t x = 0, y = 0;
        if (!replace || !RandomPointAwayFromView(50, 50, &x, &y))
            return;
        const uint8_t direction = uint8_t((g_UiRandom.Next() % 8) * 32);
        // The old id is passed along to AddCreature, but the slot takes whatever id the new bird
        // really has. If none is made, the slot stays 0.
        if (CCreature* bird = AddCreature(Fixed(x), Fixed(y), kTypeBird, 0, direction, id, nullptr))
            *slot = bird->m_id;
        return;
    }
    const bool forest = type == kTypeForestAnimal;
    if (!forest && type != kTypeTownAnimal)
        return;
    uint16_t* slots = forest ? m_forestAnimals.data() : m_townAnimals.data();
    const size_t count = forest ? m_forestAnimals.size() : m_townAnimals.size();
    uint16_t* slot = std::find(slots, slots + count, id);
    if (slot == slots + count)
        return;
    *slot = 0;
    if (!replace || m_mapId < 0 || m_mapId >= kFirstNonTownMap)
        return;
    uint32_t column = 0, row = 0;
    // The flag is first tried as true, then as false, the setting SpawnAnimals uses. If both fail,
    // the slot stays empty.
    if (!PickSpawnCell(&column, &row, !forest, true) && !PickSpawnCell(&column, &row, !forest, false))
        return;
    int32_t x = 0, y = 0;
    CellToMap(column, row, &x, &y);
    const uint8_t direction = uint8_t((g_UiRandom.Next() % 8) * 32);
    if (CCreature* animal = AddCreature(Fixed(x), Fixed(y), type, 0, direction, forest ? id : 0, nullptr))
        *slot = animal->m_id;
}

// ---- glitter and fish ----

void CLightningView::UpdateGlitterAndFish() {
    if (!m_displayOptions[kOptionAmbientFigures])
        return;
    SpawnGlitter();
    SpawnFish();
}

void CLightningView::SpawnGlitter() {
    const uint32_t now = FrameClock::Now();
    // The signed difference keeps the comparison right when the 32-bit clock wraps. A due time too
    // far ahead is pulled in: at 1000, a due time of 1030 is waited for, but 5000 becomes 1050.
    if (int32_t(now - m_nextGlitter) < 0) {
        if (m_nextGlitter - now > kGlitterMs)
            m_nextGlitter = now + kGlitterMs;
        return;
    }
    m_nextGlitter = now + kGlitterMs;
    // 1. A and B sweep the map in a scattered order of 13 x 13 blocks.
    m_glitterA = uint8_t(m_glitterA + 5);
    if (m_glitterA >= 13) {
        m_glitterA = uint8_t(m_glitterA - 13);
        m_glitterB = uint8_t((m_glitterB + 3) % 13);
    }
    // 2.
    const uint8_t column = uint8_t(m_glitterA * 9 + g_UiRandom.Next() % 9 + 4);
    const uint8_t row = uint8_t(g_UiRandom.Next() % 16 + m_glitterB * 16 + 6);
    // The size, 1 to 3, reaches g columns and 2 * g rows each way: 3 by 5 cells for 1, 7 by 13 for
    // 3. It is also passed to AddCreature above the low byte, so 2 gives 0x250.
    const int32_t g = g_UiRandom.Next() % 3 + 1;
    // 3. Only in open water: its whole rectangle inside the grid and water.
    for (int32_t r = row - 2 * g; r <= row + 2 * g; ++r)
        for (int32_t c = column - g; c <= column + g; ++c) {
            if (c < 0 || r < 0 || !m_grid.Contains(uint32_t(c), uint32_t(r)))
                return;
            if (GroundCategory(uint32_t(r) * m_grid.columns + uint32_t(c)) != kCategoryWaterGround)
                return;
        }
    // 4.
    int32_t x = 0, y = 0;
    CellToMap(column, row, &x, &y);
    CCreature* glitter =
        AddCreature(Fixed(x), Fixed(y), kTypeEffect, uint32_t(g << 8) + 0x50, 0x20, 0, nullptr);
    // The cast gives null for a failed creation too, so no separate check is needed. Alpha lies
    // between 64 and 127.
    if (auto* effect = dynamic_cast<IEffectFigure*>(glitter))
        effect->SetAlpha(uint8_t(64 + g_UiRandom.Next() % 64));
}

uint32_t CLightningView::FishLimit() const {
    if (m_mapId < 0 || m_mapId >= kTownCount)
        return 40;
    // The bounds belong to the lower step: 500 workers allow 5 fish, 501 allow 10 and 1001 allow
    // 15.
    const uint32_t trade = g_Towns[m_mapId].m_businesses[kFishingWorkforce].m_workers;
    return trade <= 500 ? 5 : trade <= 1000 ? 10 : 15;
}

// Makes one attempt per call and gives up if the cell isn't water, so the stock fills gradually. A
// falling limit removes no fish; it only stops new ones.
void CLightningView::SpawnFish() {
    if (m_fishCount >= FishLimit())
        return;
    // The candidate ranges are fixed; every candidate is checked against the grid.
    const uint32_t column = uint32_t(g_UiRandom.Next() % 117 + 4);
    const uint32_t row = uint32_t(g_UiRandom.Next() % 208 + 6);
    if (!m_grid.Contains(column, row) ||
        GroundCategory(row * m_grid.columns + column) != kCategoryWaterGround)
        return;
    int32_t x = 0, y = 0;
    CellToMap(column, row, &x, &y);
    // The mask leaves 0, 64, 128 or 192, and the offset turns these into the four diagonals 32,
    // 96, 160 and 224.
    const uint8_t direction = uint8_t((g_UiRandom.Next() & 0xC0) + 0x20);
    // Only a fish really created is counted, to match the decrement in ForgetAmbientFigure.
    if (AddCreature(Fixed(x), Fixed(y), kTypeFish, 0, direction, 0, nullptr))
        ++m_fishCount;
}

// ---- drawing and prefetching the effects ----

void CLightningView::DrawFogCloud(int32_t band, int32_t cloud) {
    if (band < 0 || band >= kFogBands || cloud < 0 || cloud >= kFogCloudsPerBand)
        return;
    // Uses the same band-by-band index as StartFog. A cloud that no longer exists is skipped.
    if (CCreature* figure = GetCreature(m_fogClouds[size_t(band * kFogCloudsPerBand + cloud)]))
        figure->DrawSlice(0);
}

void CLightningView::PrefetchEffectTextures() { CSingleAnim::PrefetchTextures(); }
