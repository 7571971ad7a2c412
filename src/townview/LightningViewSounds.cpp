// The town view's sounds: the ambience of the buildings on screen on four channels, one-shot
// sounds at map points, the harbour's ships and the special sounds, each panned and made
// quieter by its distance to the middle of the view and re-panned as the view scrolls.
#include <algorithm>

#include "2DLib/ParchmentBase.h"
#include "2DLib/ScreenList.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "townview/LightningView.h"
#include "townview/ViewSounds.h"
#include "world/Town.h"

namespace {

constexpr int32_t kCentrePan = 64;
constexpr int32_t kFullVolume = 127;
constexpr int kOneShotEnd = CLightningView::kFirstHarbourSlot;
constexpr uint32_t kFireCategory = 0;

uint32_t UiRandom() { return static_cast<uint32_t>(g_UiRandom.Next()); }

// r mod n plus half of n; nothing for a lock time of 0.
uint32_t LockSpread(uint32_t r, int32_t lockTime) {
    // For a lock time of 1000 and r = 2750 this gives 750 + 500 = 1250, so results run from n/2 up
    // to just under n + n/2.
    return lockTime > 0 ? r % uint32_t(lockTime) + uint32_t(lockTime) / 2 : 0;
}

}  // namespace

// x and y are map pixels, measured against the middle of the view. Pan moves linearly with the
// horizontal offset: with m_panDist 800, a point 400 to the right gives 400 * 64 / 800 + 64 = 96.
// Volume falls with the square of the distance: with m_volDist 1000, a point 500 away gives 127 -
// 31 = 96.
void CLightningView::GetPanVolume(int32_t x, int32_t y, uint8_t* pan, uint8_t* volume) const {
    const int64_t dx = int64_t(x) - (int64_t(ViewOriginX()) + GetWidth() / 2);
    const int64_t dy = int64_t(y) - (int64_t(ViewOriginY()) + GetHeight() / 2);
    // Distances below one pixel play nothing.
    if (m_panDist < 1 || m_volDist < 1) {
        *pan = uint8_t(kCentrePan);
        *volume = 0;
        return;
    }
    *pan = uint8_t(std::clamp<int64_t>(dx * 64 / m_panDist + 64, 0, 127));
    // Squares in 64 bits: each side below VolDist, else the point is out of hearing anyway.
    const int64_t v = m_volDist;
    // This box test also bounds the squares below, so their sum fits in 64 bits. Corners of the
    // box that lie outside the circle pass it and get volume 0 through q = 127.
    if (dx <= -v || dx >= v || dy <= -v || dy >= v) {
        *volume = 0;
        return;
    }
    const uint64_t d2 = uint64_t(dx * dx) + uint64_t(dy * dy);
    const uint64_t v2 = uint64_t(v * v);
    // The product with 127 can pass 64 bits for a large m_volDist, hence the 128-bit step before
    // the division.
    const uint64_t q = d2 >= v2 ? 127 : uint64_t((static_cast<unsigned __int128>(d2) * 127) / v2);
    *volume = q < 127 ? uint8_t(127 - q) : 0;
}

void CLightningView::RecomputeBuildingSoundChannels() {
    // A fire in the shown town keeps one ambience channel for itself.
    m_reducedSoundChannels = false;
    // The town index sits in the low seven bits of the map id, so 0x85 means town 5. A negative id
    // means no town, and then no channel is held back.
    const int town = m_mapId >= 0 ? (m_mapId & 0x7F) : -1;
    if (town >= 0 && town < kTownCount)
        m_reducedSoundChannels = g_Towns[town].m_fireList < g_Towns[town].GetLotCapacity();
    // The slots of the last frames, before this frame's tiles ask again.
    UpdateViewSounds();
}

// A slot has three states: free (neither active nor sample), requested (active without a sample)
// and playing (with a sample). The distance is squared, like SoundSlot::nearest. Playing slots are
// never given away; -1 tells the caller to drop the request.
int CLightningView::ChooseAmbienceChannel(uint64_t distance, uint32_t category) const {
    // With a fire in town, the other categories may use channels 0 to 2 only, which leaves the
    // last one to the fire.
    const int usable = m_reducedSoundChannels && category != kFireCategory ? 3 : kAmbienceChannels;
    if (category != kFireCategory) {
        // One pending request of the other categories: the nearest of the frame.
        for (int k = 0; k < usable; ++k) {
            const SoundSlot& slot = m_soundSlots[size_t(k)];
            // The first waiting request settles the matter at once: a nearer newcomer takes its
            // slot over, one as far or farther is refused. Without this, one frame could fill
            // several channels with ordinary ambience.
            if (slot.active && !slot.sample)
                return distance < slot.nearest ? k : -1;
        }
    }
    for (int k = 0; k < usable; ++k) {
        const SoundSlot& slot = m_soundSlots[size_t(k)];
        if (!slot.active && !slot.sample)
            return k;
    }
    // Only a fire can still find a waiting request here, since the other categories have already
    // returned above in that case. It takes the first one that is farther away than itself, not
    // the farthest.
    for (int k = 0; k < usable; ++k) {
        const SoundSlot& slot = m_soundSlots[size_t(k)];
        if (!slot.sample && slot.active && slot.nearest > distance)
            return k;
    }
    return -1;
}

// Takes a screen point and only books a slot; StartBuildingSounds later plays what is still
// booked. Calls for several tiles therefore compete by distance before a sample is started.
void CLightningView::RequestBuildingSound(int32_t x, int32_t y, uint32_t category) {
    IViewSoundOutput& out = ViewSoundOutput();
    // 1.
    if (category >= kTileCategoryCount || !out.SamplesOn())
        return;
    // Each category owns m_soundsProGebaeude consecutive ids: with base 100 and 5 per category,
    // category 3 starts at 115. The sum is kept in 64 bits so that a negative or too large result
    // is rejected instead of wrapping.
    const int64_t list = int64_t(m_gebaeudeSoundListBase) + int64_t(category) * m_soundsProGebaeude;
    if (list < 0 || list > int64_t(UINT32_MAX) || out.GetSoundListSize(uint32_t(list)) == 0)
        return;
    // StartBuildingSounds sets this lock when a sample of the category starts. Fire is never
    // locked there.
    if (FrameClock::Now() < m_soundLocks[category])
        return;
    // 2.
    const bool reduced = m_reducedSoundChannels && category != kFireCategory;
    // Booked slots count as active too, so a nearer tile can displace a request here only while
    // some channel is still free. In the reduced case ChooseAmbienceChannel applies the smaller
    // limit itself.
    if (!reduced) {
        bool allActive = true;
        for (int k = 0; k < kAmbienceChannels; ++k)
            allActive = allActive && m_soundSlots[size_t(k)].active;
        if (allActive)
            return;
    }
    // 3. The screen point on the map, no farther from the middle than GebaeudeMinDist.
    if (m_gebaeudeMinDist < 1)
        return;
    // From screen to map: with the view at x = 100 and its origin at 2000, screen x 500 becomes
    // 2400. Map points stay valid when the view scrolls, which re-panning relies on.
    const int32_t mx = int32_t(int64_t(x) - GetX() + ViewOriginX());
    const int32_t my = int32_t(int64_t(y) - GetY() + ViewOriginY());
    const int64_t dx = int64_t(mx) - (int64_t(ViewOriginX()) + GetWidth() / 2);
    const int64_t dy = int64_t(my) - (int64_t(ViewOriginY()) + GetHeight() / 2);
    const int64_t reach = m_gebaeudeMinDist;
    if (dx < -reach || dx > reach || dy < -reach || dy > reach)
        return;
    const uint64_t distance = uint64_t(dx * dx) + uint64_t(dy * dy);
    if (distance > uint64_t(reach * reach))
        return;
    // 4. and 5.
    const int k = ChooseAmbienceChannel(distance, category);
    if (k < 0)
        return;
    // The chosen slot has no sample, so overwriting it loses no playing sound. Setting it active
    // without a sample is what marks it as waiting.
    SoundSlot& slot = m_soundSlots[size_t(k)];
    slot.x = mx;
    slot.y = my;
    slot.nearest = distance;
    slot.sound = uint16_t(category);
    slot.active = 1;
}

// Belongs after the frame's requests: once a slot has its sample, a nearer tile can no longer take
// it over.
void CLightningView::StartBuildingSounds() {
    IViewSoundOutput& out = ViewSoundOutput();
    for (int k = 0; k < kAmbienceChannels; ++k) {
        SoundSlot& slot = m_soundSlots[size_t(k)];
        if (!slot.active || slot.sample)
            continue;
        const uint32_t category = slot.sound;
        // 1.
        const uint32_t list = uint32_t(m_gebaeudeSoundListBase + int32_t(category) * m_soundsProGebaeude);
        const uint32_t n = out.GetSoundListSize(list);
        // An empty or single-entry list uses its first id and spends no random number.
        const uint32_t member = n >= 2 ? UiRandom() % n : 0;
        // 2.
        uint8_t pan = 0, volume = 0;
        GetPanVolume(slot.x, slot.y, &pan, &volume);
        slot.sample = out.PlaySample(list + member, true, true, volume, pan);
        // 3.
        if (!slot.sample) {
            // A failed start frees the channel and sets no lock, so the category can ask again.
            slot = SoundSlot{};
            continue;
        }
        const uint32_t now = FrameClock::Now();
        const uint32_t length = out.SampleLengthMs(slot.sample);
        slot.endTime = now + length;
        // One random number serves both pauses. With length 4000, channel time 2000, type time
        // 10000 and r = 2500, the slot is held until now + 5500 and the category locked until now
        // + 11500. A fire gets neither pause and can be booked again as soon as its slot is free.
        if (category != kFireCategory) {
            const uint32_t r = UiRandom();
            slot.endTime += LockSpread(r, m_gebaeudeKanalLockTime);
            m_soundLocks[category] = now + length + LockSpread(r, m_gebaeudeTypLockTime);
        }
    }
}

void CLightningView::FreeFinishedSlot(SoundSlot& slot, uint32_t now) {
    // Both the end time and the output's own report must agree before the slot is freed. The end
    // time may lie beyond the sample's length, which keeps an ambience channel quiet for a while.
    if (!slot.active || !slot.sample || now <= slot.endTime)
        return;
    IViewSoundOutput& out = ViewSoundOutput();
    if (!out.SampleFinished(slot.sample))
        return;
    out.ReleaseSample(slot.sample);
    slot = SoundSlot{};
}

void CLightningView::UpdateViewSounds() {
    const uint32_t now = FrameClock::Now();
    // 1. and 3.
    for (SoundSlot& slot : m_soundSlots)
        FreeFinishedSlot(slot, now);
    for (SoundSlot& slot : m_specialSlots)
        FreeFinishedSlot(slot, now);
    // 2. After a scroll every playing slot is panned from its place again.
    if (ViewOriginX() == m_soundOriginX && ViewOriginY() == m_soundOriginY)
        return;
    m_soundOriginX = ViewOriginX();
    m_soundOriginY = ViewOriginY();
    IViewSoundOutput& out = ViewSoundOutput();
    // The special slots are left out, because their sounds play centred at full volume wherever
    // the view is.
    for (SoundSlot& slot : m_soundSlots) {
        if (!slot.sample)
            continue;
        uint8_t pan = 0, volume = 0;
        GetPanVolume(slot.x, slot.y, &pan, &volume);
        out.SetSamplePan(slot.sample, pan);
        out.SetSampleVolume(slot.sample, volume);
    }
}

// False means that no slot was free or that the special sound is already playing; the caller
// cannot tell silence from a real start by the result.
bool CLightningView::PlaySoundAt(int32_t x, int32_t y, uint16_t id) {
    // 1.
    if (id >= kFirstSpecialSound && id <= kLastSpecialSound)
        return PlaySpecialSound(id);
    // 2. Out of hearing counts as played.
    uint8_t pan = 0, volume = 0;
    GetPanVolume(x, y, &pan, &volume);
    if (volume == 0)
        return true;
    // 3.
    SoundSlot* slot = nullptr;
    for (int k = kFirstOneShotSlot; k < kOneShotEnd && !slot; ++k)
        if (!m_soundSlots[size_t(k)].active)
            slot = &m_soundSlots[size_t(k)];
    if (!slot)
        return false;
    // 4. Without a sample it counts as played too.
    IViewSoundOutput& out = ViewSoundOutput();
    kvplat::SndSample* sample = out.PlaySample(id, false, true, volume, pan);
    if (!sample)
        return true;
    *slot = SoundSlot{};
    slot->x = x;
    slot->y = y;
    slot->sample = sample;
    slot->sound = id;
    slot->endTime = FrameClock::Now() + out.SampleLengthMs(sample);
    slot->active = 1;
    return true;
}

uint32_t CLightningView::PlaySoundAt(uint32_t sound, int32_t x, int32_t y) {
    return PlaySoundAt(x, y, uint16_t(sound)) ? 1u : 0u;
}

bool CLightningView::PlaySpecialSound(uint16_t id) {
    SoundSlot* free = nullptr;
    // The whole array is searched for the same id before a free slot is used, since the duplicate
    // may stand behind the first gap.
    for (SoundSlot& slot : m_specialSlots) {
        if (slot.active && slot.sound == id)
            return false;
        if (!slot.active && !free)
            free = &slot;
    }
    if (!free)
        return false;
    IViewSoundOutput& out = ViewSoundOutput();
    if (kvplat::SndSample* sample = out.PlaySample(id, false, true, kFullVolume, kCentrePan)) {
        *free = SoundSlot{};
        free->sample = sample;
        free->sound = id;
        free->endTime = FrameClock::Now() + out.SampleLengthMs(sample);
        free->active = 1;
    }
    return true;
}

void CLightningView::StopSpecialSound(uint16_t id) {
    IViewSoundOutput& out = ViewSoundOutput();
    // PlaySpecialSound allows one slot per id, so the first match is the only one.
    for (SoundSlot& slot : m_specialSlots) {
        if (!slot.active || slot.sound != id)
            continue;
        if (slot.sample) {
            out.EndSample(slot.sample);
            out.ReleaseSample(slot.sample);
        }
        slot = SoundSlot{};
        return;
    }
}

void CLightningView::PlayHarbourSound(int32_t x, int32_t y, int index) {
    // 1.
    if (!IsVisible() || index < 0)
        return;
    uint8_t pan = 0, volume = 0;
    GetPanVolume(x, y, &pan, &volume);
    if (volume == 0)
        return;
    // 2. One copy of an index per frame; the last free slot.
    IViewSoundOutput& out = ViewSoundOutput();
    const uint32_t now = FrameClock::Now();
    SoundSlot* free = nullptr;
    for (int k = kFirstHarbourSlot; k < kSoundSlotCount; ++k) {
        SoundSlot& slot = m_soundSlots[size_t(k)];
        // A copy started at clock 10000 with length 1500 ends at 11500. A second call at the same
        // clock value computes 11500 as well and is dropped; at 10016 it would get 11516 and be
        // allowed.
        if (slot.active && slot.sound == index && slot.sample &&
            slot.endTime == now + out.SampleLengthMs(slot.sample))
            return;
        if (!slot.active)
            free = &slot;
    }
    if (!free)
        return;
    // 3.
    kvplat::SndSample* sample =
        out.PlaySample(uint32_t(m_shipInOutSoundList) + uint32_t(index), true, true, volume, pan);
    if (!sample)
        return;
    *free = SoundSlot{};
    free->x = x;
    free->y = y;
    free->sample = sample;
    free->sound = uint16_t(index);
    free->endTime = now + out.SampleLengthMs(sample);
    free->active = 1;
}

// The crash itself takes no slot, so it is not re-panned on scrolling. The fire below is ended
// even when the view is hidden and no crash is heard.
void CLightningView::PlayCollapseSound(int32_t x, int32_t y) {
    IViewSoundOutput& out = ViewSoundOutput();
    if (IsVisible() && g_GameScreen && g_ScreenList.GetTopScreen() == g_GameScreen) {
        const uint32_t list = uint32_t(m_buildingCollapseList);
        if (const uint32_t n = out.GetSoundListSize(list)) {
            uint8_t pan = 0, volume = 0;
            GetPanVolume(x, y, &pan, &volume);
            static_cast<void>(out.PlaySample(list + UiRandom() % n, false, false, volume, pan));
        }
    }
    // The burning building's fire ends with it.
    for (int k = 0; k < kAmbienceChannels; ++k) {
        // The fire is found by exact equality with the map point that RequestBuildingSound stored,
        // so x and y must be that same point. A booked fire without a sample is cleared as well.
        SoundSlot& slot = m_soundSlots[size_t(k)];
        if (!slot.active || slot.sound != kFireCategory || slot.x != x || slot.y != y)
            continue;
        if (slot.sample) {
            out.EndSample(slot.sample);
            out.ReleaseSample(slot.sample);
        }
        slot = SoundSlot{};
    }
}

void CLightningView::ResetSoundState() {
    // A lock of 0 lets each category ask again at once.
    m_soundLocks.fill(0);
    m_soundSlots.fill(SoundSlot{});
    m_specialSlots.fill(SoundSlot{});
}

void CLightningView::ResetBuildingSounds() { ResetSoundState(); }
