// The living surface of the sea chart: the fleet's storms, calms and icebergs animated, the
// ambient animations at random places of their areas, and chart sounds panned and attenuated
// by their distance from the centre of the view.
#include <algorithm>
#include <cmath>

#include "2DLib/PackedTexture.h"
#include "2DLib/TextureRegistry.h"
#include "common/FrameClock.h"
#include "common/GameSettings.h"
#include "common/Random.h"
#include "fleet/Fleet.h"
#include "fleet/SeaRouter.h"
#include "gamescreen/NavMap.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "platform/Sound.h"
#include "shell/SoundManager.h"

// Animates the sea chart and gives it sound: weather slots copied from the fleet, ambient figures
// started at random places, and samples that pan and fade with distance from the view's centre. A
// tick refreshes the slots, then the ambient figures, and invalidates the rectangles they cover;
// the weather's frame numbers advance in the two draw passes. Sounds start in PlaySoundEvent,
// which keeps all but kind 1 in per-kind lists. UpdateSoundPanning has to run regularly, because
// it notices that a kind 2 sound has finished and lets other sounds start again.
extern CSoundManager* g_SoundManager;

namespace {

// These values are compared with the fleet's m_kind and also passed on as the extra of sound kind
// 3, so they select the sound lists 3000, 3100 and 3200.
constexpr int kWeatherStorm = 0;
constexpr int kWeatherCalm = 1;
constexpr int kWeatherIceberg = 2;
constexpr int32_t kStormLift = 30;
// Counts list entries, not audible samples: an entry stays for some seconds after its sample has
// ended.
constexpr int32_t kMaxSoundsPerKind = 4;
constexpr int32_t kMaxPendingSightings = 4;
constexpr uint32_t kStormShadowColour = 0x78ffffff;

// rand / 32768, the form of every draw here but the weather's direction.
double Unit() { return g_UiRandom.Next() / 32768.0; }

// The drifting figure's step per heading: north-east first, clockwise.
constexpr float kDriftX[8] = {0.2f, 0.2f, 0.2f, 0.0f, -0.2f, -0.2f, -0.2f, 0.0f};
// Negative y is up the chart, so heading 0 is (0.2, -0.2) and heading 2 is (0.2, 0.2), south-east.
// Neighbouring indices are 45 degrees apart, which the turn by one step relies on.
constexpr float kDriftY[8] = {-0.2f, 0.0f, 0.2f, 0.2f, 0.2f, 0.0f, -0.2f, -0.2f};

bool SamplePlaying(kvplat::SndSample* sample) {
    return sample != nullptr && kvplat::SndSampleStatus(sample) == kvplat::kSmpPlaying;
}

int32_t EffectsVolume() { return g_GameSettings.m_soundVolume; }

}  // namespace

// ---- weather ----

void CNavMap::SyncWeatherSlots() {
    // Only the kind is reset. Frame, direction and timers survive, so a slot refilled below goes
    // on from where its animation stood, and a slot left at 255 is passed over by both draw
    // passes.
    for (ChartWeatherSlot& slot : m_weatherSlots)
        slot.kind = 255;
    const uint32_t now = FrameClock::Now();
    for (int i = 0; i < CFleet::kWeatherSlotCount; ++i) {
        if (!g_Fleet.IsWeatherSlotInUse(i))
            continue;
        const WeatherSlot& source = g_Fleet.m_weather[i];
        const int kind = source.m_kind;
        if (kind != kWeatherStorm && kind != kWeatherCalm && kind != kWeatherIceberg)
            continue;
        ChartWeatherSlot& slot = m_weatherSlots[i];
        const int32_t sx = MapToScreenX(source.m_x);
        const int32_t sy = MapToScreenY(source.m_y);
        DodRect box{sx - 32, sy - 32, sx + 32, sy + 32};
        // A storm's box grows from 64 by 64 to 64 by 124 pixels, to take in both the raised
        // picture and the shadow that stays at the true position.
        if (kind == kWeatherStorm) {
            box.top -= kStormLift;
            box.bottom += kStormLift;
        }
        slot.kind = static_cast<uint8_t>(kind);
        slot.frameCount = kind == kWeatherStorm ? 48 : kind == kWeatherCalm ? 30 : 15;
        slot.frameTime = 100;
        slot.x = source.m_x;
        // The stored y is already raised for a storm; DrawWeatherSlot adds the lift back to place
        // the shadow.
        slot.y = static_cast<int16_t>(kind == kWeatherStorm ? source.m_y - kStormLift : source.m_y);
        // The signed difference stays right when the 32-bit clock wraps: now 5 against a due time
        // of 0xfffffffb gives 10, so the frame is due. The due time is only read here and moved on
        // in StepWeatherSlot, so this must run before the draw pass to see it expire.
        if (IsOnChart(box) && static_cast<int32_t>(now - slot.nextFrameTime) >= 0) {
            InvalidateKept(box);
            // Requested again at every due frame; the per-kind limit in PlaySoundEvent is what
            // keeps the storm from piling up samples.
            PlaySoundEvent(3, static_cast<uint16_t>(i), source.m_x - 32, source.m_y - 32, kind);
        }
    }
    // The slots are drawn from the packed frame lists instead, so these three animations are held
    // stopped.
    for (int i = 0; i < 3; ++i)
        m_weatherAnims[i].SetRunning(false, false);
}

void CNavMap::StepWeatherSlot(ChartWeatherSlot& slot, uint32_t now) {
    // One draw sets both the direction and the time to the next draw. For a storm of 48 frames at
    // 100 ms, r = 0.25 gives forward for 300 ms and r = 0.75 gives backward for 900 ms.
    if (static_cast<int32_t>(now - slot.nextTurnTime) >= 0) {
        const double r = g_UiRandom.Next() / 32767.0;
        slot.nextTurnTime = now + static_cast<uint32_t>(slot.frameTime * slot.frameCount * r / 4);
        slot.forward = r <= 0.5 ? 1 : 0;
    }
    // The ends override the random direction, so the animation swings back instead of standing
    // still at the first frame.
    if (slot.frame == 0)
        slot.forward = 1;
    // Also covers a slot whose kind has changed: frame 40 of a storm becomes frame 14 when the
    // slot now holds an iceberg with 15 frames.
    if (slot.frameCount > 0 && slot.frame >= slot.frameCount - 1) {
        slot.forward = 0;
        slot.frame = static_cast<uint8_t>(slot.frameCount - 1);
    }
    // At most one frame per call, and the next due time counts from now, so a long pause is not
    // caught up.
    if (static_cast<int32_t>(now - slot.nextFrameTime) >= 0) {
        if (slot.forward && slot.frame + 1 < slot.frameCount)
            ++slot.frame;
        else if (!slot.forward && slot.frame > 0)
            --slot.frame;
        slot.nextFrameTime = now + slot.frameTime;
    }
}

void CNavMap::DrawWeatherSlot(const ChartWeatherSlot& slot) {
    const int32_t listId = slot.kind == kWeatherStorm  ? m_stormListId
                           : slot.kind == kWeatherCalm ? m_calmListId
                                                       : m_icebergListId;
    // A missing list or frame means nothing is drawn, not even the shadow.
    CPackedTexture* frames = g_TextureRegistry.Find(listId);
    TexRect rect{};
    if (!frames || !frames->GetRect(slot.frame, &rect))
        return;
    const int32_t left = MapToScreenX(slot.x) - rect.width / 2;
    const int32_t top = MapToScreenY(slot.y) - rect.height / 2;
    if (left + rect.width <= 0)
        return;
    // The shadow goes first so that the storm lies over it.
    if (slot.kind == kWeatherStorm && m_stormShadow) {
        TexRect shadow{};
        if (m_stormShadow->GetRect(0, &shadow))
            DrawFrame(m_drawTarget, m_stormShadow, 0, MapToScreenX(slot.x) - shadow.width / 2,
                      MapToScreenY(slot.y) + kStormLift - shadow.height / 2, kStormShadowColour);
    }
    DrawFrame(m_drawTarget, frames, slot.frame, left, top, 0xffffffff);
}

void CNavMap::DrawIcebergs() {
    const uint32_t now = FrameClock::Now();
    for (ChartWeatherSlot& slot : m_weatherSlots)
        if (slot.kind == kWeatherIceberg) {
            // Stepping here is harmless if repeated within the same tick, as the due time has then
            // already moved ahead.
            StepWeatherSlot(slot, now);
            DrawWeatherSlot(slot);
        }
}

void CNavMap::DrawStormsAndCalms() {
    const uint32_t now = FrameClock::Now();
    for (ChartWeatherSlot& slot : m_weatherSlots)
        if (slot.kind == kWeatherStorm || slot.kind == kWeatherCalm) {
            StepWeatherSlot(slot, now);
            DrawWeatherSlot(slot);
        }
}

// ---- ambient animations ----

bool CNavMap::PickAreaPoint(const WeightedChartArea* areas, int count, int32_t* x, int32_t* y) {
    // Weights act as percentages. With weights 30 and 50, a draw of 45 passes the first area and
    // lands in the second, as 80 > 45; a draw of 90 finds none.
    const double r = Unit() * 100.0;
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        sum += areas[i].weight;
        if (sum > r) {
            // Corners as min and max: one area of the tables is written right to left.
            const ChartArea& a = areas[i].area;
            const int32_t left = std::min(a.left, a.right);
            const int32_t right = std::max(a.left, a.right);
            const int32_t top = std::min(a.top, a.bottom);
            const int32_t bottom = std::max(a.top, a.bottom);
            *x = left + static_cast<int32_t>(Unit() * (right - left));
            *y = top + static_cast<int32_t>(Unit() * (bottom - top));
            return true;
        }
    }
    // x and y are untouched on a miss, so callers fill them with the old point beforehand and keep
    // it.
    return false;
}

// The animation's position is its top left corner in map pixels; its size is added in screen
// pixels without scaling.
DodRect CNavMap::AnimationRect(const C2DAnimation& anim) const {
    Point3 size{};
    anim.GetSize(&size);
    const int32_t left = MapToScreenX(anim.GetX());
    const int32_t top = MapToScreenY(anim.GetY());
    return {left, top, left + size.x, top + size.y};
}

bool CNavMap::IsOnChart(const DodRect& rect) const {
    const DodRect chart = ChartRect();
    // Strict comparisons: rectangles that merely touch the chart's edge do not count as on it.
    return rect.left < chart.right && chart.left < rect.right && rect.top < chart.bottom &&
           chart.top < rect.bottom;
}

void CNavMap::PlaceAnimation(C2DAnimation& anim, int32_t x, int32_t y) {
    // The position is set before the rectangle is taken, so the area invalidated is the one the
    // figure now covers.
    anim.SetPosition(x, y, 100);
    if (anim.IsRunning()) {
        const DodRect rect = AnimationRect(anim);
        if (IsOnChart(rect))
            InvalidateKept(rect);
    }
}

void CNavMap::PlaceWeatherAnimations() {
    // ANIM1 and its copy: in set B, away from the ships and the other ambient figures.
    for (int i = 0; i < 2; ++i) {
        C2DAnimation& anim = m_anim1[i];
        ChartPoint& at = m_anim1Pos[i];
        // While idle, the figure moves to a new random point on each call and then has about one
        // chance in a hundred to start. Once running it keeps its point until it stops.
        if (!anim.IsRunning()) {
            int32_t x = at.x;
            int32_t y = at.y;
            if (PickAreaPoint(kAnimAreasB, kAnimAreaCountB, &x, &y))
                at = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
            anim.SetPosition(at.x, at.y, 100);
            if (Unit() < 0.01) {
                const DodRect rect = AnimationRect(anim);
                bool free = IsOnChart(rect);
                for (C2DAnimation& other : m_anim3to6)
                    if (other.IsRunning()) {
                        const DodRect o = AnimationRect(other);
                        if (rect.left < o.right && o.left < rect.right && rect.top < o.bottom &&
                            o.top < rect.bottom)
                            free = false;
                    }
                for (const VisibleShip& ship : m_visibleShips) {
                    const int64_t dx = ship.x - at.x;
                    const int64_t dy = ship.y - at.y;
                    // 40000 is 200 squared, so a ship nearer than 200 map pixels prevents the
                    // start; comparing squares avoids a root.
                    if (dx * dx + dy * dy < 40000)
                        free = false;
                }
                if (free)
                    anim.SetRunning(true, false);
            }
        }
        PlaceAnimation(anim, at.x, at.y);
    }
    // Ten ANIM2 on open water inside the view.
    for (int i = 0; i < 10; ++i) {
        C2DAnimation& anim = m_anim2[i];
        ChartPoint& at = m_anim2Pos[i];
        if (!anim.IsRunning()) {
            at = {static_cast<int16_t>(m_scrollX + 68 + static_cast<int32_t>(Unit() * GetWidth())),
                  static_cast<int16_t>(m_scrollY + 68 + static_cast<int32_t>(Unit() * GetHeight()))};
            anim.SetPosition(at.x, at.y, 100);
            // The stored point lies 68 pixels right of and below the random spot in the view;
            // taking 68 off again tests that spot itself for water.
            if (g_SeaRouter.IsWater(at.x - 68, at.y - 68) && Unit() > 0.9)
                anim.SetRunning(true, false);
        }
        PlaceAnimation(anim, at.x, at.y);
    }
    // Three ANIM7 in set A, then ANIM3..6 in set C.
    const auto placeInSet = [&](C2DAnimation& anim, ChartPoint& at, const WeightedChartArea* areas, int count,
                                bool often) {
        if (!anim.IsRunning()) {
            int32_t x = at.x;
            int32_t y = at.y;
            if (PickAreaPoint(areas, count, &x, &y))
                at = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
            anim.SetPosition(at.x, at.y, 100);
            const double r = Unit();
            // Frequent figures start on about one call in ten, the others on about one in a
            // hundred, and only where they would be visible.
            if ((often ? r > 0.9 : r < 0.01) && IsOnChart(AnimationRect(anim)))
                anim.SetRunning(true, false);
        }
        PlaceAnimation(anim, at.x, at.y);
    };
    for (int i = 0; i < 3; ++i)
        placeInSet(m_anim7[i], m_anim7Pos[i], kAnimAreasA, kAnimAreaCountA, true);
    for (int i = 0; i < 4; ++i)
        placeInSet(m_anim3to6[i], m_anim3to6Pos[i], kAnimAreasC, kAnimAreaCountC, false);

    // The drifting figure: one heading of eight runs, turning now and then.
    const uint32_t now = FrameClock::Now();
    if (static_cast<int32_t>(now - m_anim8NextTurn) >= 0) {
        m_anim8NextTurn = now + static_cast<uint32_t>(Unit() * 10000);
        // The old heading must be stopped before the index changes, or two of the eight would run
        // and the position would advance twice per call.
        m_anim8to15[m_anim8Heading].SetRunning(false, false);
        // Adding 7 modulo 8 is one step back: from heading 0 the figure goes to 1 or 7.
        m_anim8Heading = (m_anim8Heading + (Unit() < 0.5 ? 1 : 7)) % 8;
        m_anim8to15[m_anim8Heading].SetRunning(true, true);
    }
    for (int h = 0; h < 8; ++h) {
        if (!m_anim8to15[h].IsRunning())
            continue;
        // The position is kept in floats because a step is a fifth of a pixel; as whole numbers it
        // would never move. The pace follows the number of calls, not the clock.
        m_anim8X += kDriftX[h];
        m_anim8Y += kDriftY[h];
        PlaceAnimation(m_anim8to15[h], static_cast<int32_t>(m_anim8X), static_cast<int32_t>(m_anim8Y));
    }
    // ANIM16 and ANIM17 loop in their places.
    for (auto [anim, x, y] : {std::tuple{&m_anim16, 1344, 1533}, std::tuple{&m_anim17, 1838, 860}}) {
        if (!anim->IsRunning())
            anim->SetRunning(true, true);
        PlaceAnimation(*anim, x, y);
    }
    // The waypoint flag stays on its waypoint.
    if (m_waypointFlag.IsRunning()) {
        DodRect rect = AnimationRect(m_waypointFlag);
        // Five extra pixels on each side are invalidated along with the flag.
        rect = {rect.left - 5, rect.top - 5, rect.right + 5, rect.bottom + 5};
        InvalidateKept(rect);
    }
}

void CNavMap::TickAmbientAndWeather() {
    SyncWeatherSlots();
    PlaceWeatherAnimations();
}

// ---- positional sounds ----

// Points are map pixels; the view's centre is its scroll plus half its size.
void CNavMap::GetSoundPanVolume(int32_t x, int32_t y, int32_t* pan, int32_t* volume) const {
    // Pan runs from 0 to 127 with 64 as the centre: with m_panDist 640, a point 320 pixels to the
    // left gives 64 - 32 = 32.
    const int64_t dx = x - (m_scrollX + GetWidth() / 2);
    const int64_t dy = y - (m_scrollY + GetHeight() / 2);
    // Without a distance the sound is not panned or not attenuated.
    *pan = m_panDist > 0 ? static_cast<int32_t>(std::clamp<int64_t>(64 + dx * 64 / m_panDist, 0, 127)) : 64;
    if (m_volDist <= 0) {
        *volume = 127;
        return;
    }
    // Loudness falls with the square of the distance. With m_volDist 1000, a point 500 away gives
    // d = 31 and volume 96; at 1000 or more it is 0.
    const uint64_t d = static_cast<uint64_t>(dx * dx + dy * dy) * 127u /
                       (static_cast<uint64_t>(m_volDist) * static_cast<uint64_t>(m_volDist));
    *volume = d < 127 ? 127 - static_cast<int32_t>(d) : 0;
}

int32_t CNavMap::CountSounds(int kind) const {
    // Kinds 2 to 5 live at index kind - 2; any other kind counts as 0. Entries past their end time
    // are included until the next PlaySoundEvent of that kind removes them.
    return kind >= 2 && kind <= 5 ? static_cast<int32_t>(m_sounds[static_cast<size_t>(kind - 2)].size()) : 0;
}

void CNavMap::ClearSoundState() {
    for (std::vector<ChartSound>& list : m_sounds) {
        // Samples are released before the list is cleared, since the list holds their handles;
        // without a sound manager the entries are simply dropped.
        if (g_SoundManager)
            for (const ChartSound& sound : list)
                g_SoundManager->ReleaseSample(sound.sample);
        list.clear();
    }
    m_pendingSightings.clear();
    m_selectSample = nullptr;
    m_soundBusy = false;
}

void CNavMap::PlaySoundEvent(int kind, uint16_t id, int32_t x, int32_t y, int32_t extra) {
    if (kind < 1 || kind > 5 || !g_SoundManager)
        return;
    // While a kind 2 sound plays, other requests are dropped, except that up to four of kind 2
    // wait for UpdateSoundPanning.
    if (m_soundBusy) {
        if (kind == 2 && static_cast<int32_t>(m_pendingSightings.size()) < kMaxPendingSightings)
            m_pendingSightings.push_back({id, x, y, extra});
        return;
    }
    const uint32_t now = FrameClock::Now();
    const uint32_t listId =
        kind == 3 ? 3000u + 100u * static_cast<uint32_t>(extra) : 1000u * static_cast<uint32_t>(kind);
    const uint32_t size = g_SoundManager->GetSoundListSize(listId);
    if (size == 0)
        return;
    const double r = Unit();
    // Sound ids follow their list id: kind 3 with extra 2, a list of 4 and r = 0.6 give 3200 + 2 =
    // 3202. The same r later varies the end time of kinds 4 and 5.
    const uint32_t soundId = listId + static_cast<uint32_t>(r * size);

    if (kind == 1) {
        g_SoundManager->StopAllSamples();
        m_selectSample = g_SoundManager->PlaySample(soundId, false, false, EffectsVolume(), 64);
        return;
    }
    std::vector<ChartSound>& list = m_sounds[static_cast<size_t>(kind - 2)];
    // Expired entries are released and removed first, so that they do not use up the limit checked
    // below.
    std::erase_if(list, [&](const ChartSound& sound) {
        if (static_cast<int32_t>(now - sound.endTime) < 0)
            return false;
        g_SoundManager->ReleaseSample(sound.sample);
        return true;
    });
    if (static_cast<int32_t>(list.size()) >= kMaxSoundsPerKind)
        return;
    int32_t pan = 64;
    int32_t volume = 127;
    if (kind == 3 || kind == 4) {
        GetSoundPanVolume(x, y, &pan, &volume);
        if (kind == 4)
            volume = volume * static_cast<int32_t>(std::lround(0.8 * EffectsVolume())) / 127;
        // A sound too far away to be heard is not started and takes no place in the list.
        if (volume == 0)
            return;
    } else if (kind == 5) {
        volume = static_cast<int32_t>(std::lround(0.8 * EffectsVolume()));
    }
    kvplat::SndSample* sample = g_SoundManager->PlaySample(soundId, false, true, volume, pan);
    if (!sample)
        return;
    const uint32_t length = kvplat::SndSampleMs(sample);
    uint32_t end = now;
    // The end time lies beyond the sample's length, which spaces out repeats. For kind 4, a length
    // of 3000 ms and r = 0.5 give 1000 + 3000 + 4000 = 8000 ms.
    switch (kind) {
    case 2: end = now + length + 10000; break;
    case 3: end = now + length + 6000; break;
    case 4: end = now + static_cast<uint32_t>(2000 * r + length + 4000); break;
    default: end = now + static_cast<uint32_t>(2000 * (r + 1) + length); break;
    }
    const int64_t dx = x - (m_scrollX + GetWidth() / 2);
    const int64_t dy = y - (m_scrollY + GetHeight() / 2);
    list.push_back(
        {sample, x, y, static_cast<uint32_t>(std::min<int64_t>(dx * dx + dy * dy, UINT32_MAX)), end});
    // Set only once a sample has really started; a failed start must not block the chart's other
    // sounds.
    if (kind == 2)
        m_soundBusy = true;
}

void CNavMap::UpdateSoundPanning() {
    if (m_soundBusy) {
        const std::vector<ChartSound>& sightings = m_sounds[0];
        const bool playing = std::any_of(sightings.begin(), sightings.end(),
                                         [](const ChartSound& s) { return SamplePlaying(s.sample); });
        if (!playing) {
            m_soundBusy = false;
            // The sightings that waited for the silence to end play now.
            std::vector<PendingSighting> pending;
            // The swap is needed because the first sighting to start sets m_soundBusy again, and
            // PlaySoundEvent then pushes the rest back into m_pendingSightings. Of three waiting,
            // one plays and two queue again in order; looping over the member itself would
            // invalidate the iterators.
            pending.swap(m_pendingSightings);
            for (const PendingSighting& p : pending)
                PlaySoundEvent(2, p.id, p.x, p.y, p.extra);
        }
    }
    // The sounds' map points are fixed, so pan and volume need recomputing only when the view has
    // scrolled.
    if (!m_scrolledThisFrame || !g_SoundManager)
        return;
    for (int kind : {3, 4}) {
        for (const ChartSound& sound : m_sounds[static_cast<size_t>(kind - 2)]) {
            int32_t pan = 64;
            int32_t volume = 127;
            GetSoundPanVolume(sound.x, sound.y, &pan, &volume);
            // Has to match the scaling in PlaySoundEvent, or the loudness would jump at the first
            // scroll. With distance volume 96 and effects volume 100 it gives 96 * 80 / 127 = 60.
            if (kind == 4)
                volume = volume * static_cast<int32_t>(std::lround(0.8 * EffectsVolume())) / 127;
            g_SoundManager->SetSamplePan(sound.sample, pan);
            g_SoundManager->SetSampleVolume(sound.sample, volume);
        }
    }
}
