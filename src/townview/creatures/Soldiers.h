#pragma once
// The four soldier kinds of a land siege: the swordsman, the archer, the crossbowman and the
// musketeer. Each keeps one class-wide table of animation sets with a parameter block per set
// (the side code; the shooters also the two release frames and the aim), chooses its set by the
// side code it is asked for, and walks and fights on the soldier base.
#include <array>
#include <cstdint>
#include <vector>

#include "common/Random.h"
#include "townview/creatures/CreatureKind.h"
#include "townview/creatures/CreatureOps.h"
#include "townview/creatures/Soldat.h"

// The parameter block of a soldier set: side code, fireFrameA, fireFrameB, aimSteps (the low
// byte of each value; values a file does not carry are 0).
struct SoldierSetParams {
    uint8_t sideCode = 0;
    uint8_t fireFrameA = 0;
    uint8_t fireFrameB = 0;
    uint8_t aimSteps = 0;
};

template <class Kind, uint32_t TypeId, uint8_t SoldierKind>
class TSoldierKind : public TCreatureKind<Kind, TypeId>, public CSoldat {
public:
    using Base = TCreatureKind<Kind, TypeId>;
    TSoldierKind() : CSoldat(static_cast<CCreature&>(*this)) {}

    // The parameter blocks, one per set of the kind's table.
    static std::vector<SoldierSetParams>& ParamTable() {
        static std::vector<SoldierSetParams> table;
        return table;
    }
    // A set's block; zeros for a set index beyond the table.
    static SoldierSetParams Params(uint32_t set) {
        return set < ParamTable().size() ? ParamTable()[set] : SoldierSetParams{};
    }

    void UnloadKind() override {
        Base::UnloadKind();
        ParamTable().clear();
    }
    bool LoadKindFile(const char* name) override {
        const bool ok = Base::LoadKindFile(name);
        ParamTable().resize(Base::KindTable().Count());
        return ok;
    }
    bool ReadParams(LetCursor& cursor, CreatureAnimSet&) override {
        const uint32_t n = cursor.ReadU32();
        if (cursor.Failed() || !cursor.Fits(n, 4))
            return false;
        SoldierSetParams params;
        for (uint32_t k = 0; k < n; ++k) {
            const uint8_t value = static_cast<uint8_t>(cursor.ReadU32());
            if (k == 0)
                params.sideCode = value;
            else if (k == 1)
                params.fireFrameA = value;
            else if (k == 2)
                params.fireFrameB = value;
            else if (k == 3)
                params.aimSteps = value;
        }
        if (cursor.Failed())
            return false;
        // The set being loaded is the last of the kind's table.
        const uint32_t index = Base::KindTable().Count() ? Base::KindTable().Count() - 1 : 0;
        if (ParamTable().size() <= index)
            ParamTable().resize(index + 1);
        ParamTable()[index] = params;
        return true;
    }
    void DrawSlice(uint8_t slice) override {
        if (const CreatureAnimSet* set = this->GetSet())
            DrawSliceOf(slice, *set);
        else
            CreatureDrawNextSlice(*this, slice);
    }
    void DrawShadow(uint8_t slice) override {
        if (const CreatureAnimSet* set = this->GetSet())
            DrawShadowOf(slice, *set);
        else
            CreatureDrawNextShadow(*this, slice);
    }
    void OnRemove() override {
        if (const CreatureAnimSet* set = this->GetSet())
            BeginMove(*set, nullptr);
    }
    uint8_t GetSoldierKind() const override { return SoldierKind; }
    void OnActionEnd(const CreatureAnimSet& set) override { CSoldat::OnActionEnd(set); }

    // A set of the side code, chosen at random among those that have it (the k-th match
    // replaces the choice with chance 1 / k); false when none has it (set 0 then).
    static bool ChooseSet(uint32_t sideCode, uint32_t& chosen) {
        chosen = 0;
        uint32_t matches = 0;
        const uint32_t count = Base::KindTable().Count();
        for (uint32_t i = 0; i < count; ++i)
            if (Params(i).sideCode == sideCode) {
                ++matches;
                if (uint32_t(g_UiRandom.Next()) % matches == 0)
                    chosen = i;
            }
        return matches > 0;
    }

protected:
    // Places the figure on a chosen set; false (nothing placed) when the kind has no sets.
    bool PlaceOnChosen(uint32_t set, int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter,
                       uint8_t bits) {
        this->m_set = set;
        const CreatureAnimSet* s = this->GetSet();
        if (!s) {
            this->m_id = id;
            return false;
        }
        PlaceSoldier(x, y, direction, *s, id, static_cast<uint8_t>(parameter & 0x7F), bits,
                     (parameter & 0x80) != 0, Params(set).sideCode);
        return true;
    }
};

// Shot kinds of the shooters (the shot figure's direction byte).
constexpr uint8_t kShotArrow = 0;
constexpr uint8_t kShotBolt = 1;
constexpr uint8_t kShotBullet = 2;

// The three shooters: archer, crossbowman, musketeer.
template <class Kind, uint32_t TypeId, uint8_t SoldierKind, uint8_t ShotKind, uint32_t ShotSounds>
class TShooterKind : public TSoldierKind<Kind, TypeId, SoldierKind> {
public:
    using Soldier = TSoldierKind<Kind, TypeId, SoldierKind>;
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override {
        uint32_t set = 0;
        Soldier::ChooseSet(parameter >> 16, set);
        this->PlaceOnChosen(set, x, y, direction, id, parameter, 1);
    }
    bool Tick() override;
    uint8_t OnFrameChange(uint8_t frame) override;

    uint8_t m_aimCounter = 0;

protected:
    // The musketeer's muzzle smoke.
    virtual void OnShot(uint8_t /*startHeight*/) {}
    void ReleaseShot();
};

class CBogenschuetze : public TShooterKind<CBogenschuetze, 9, 1, kShotArrow, 61040> {};
class CArmbrustschuetze : public TShooterKind<CArmbrustschuetze, 10, 2, kShotBolt, 61010> {};
class CMusketier : public TShooterKind<CMusketier, 11, 3, kShotBullet, 61060> {
protected:
    void OnShot(uint8_t startHeight) override;
};

class CSchwertkaempfer : public TSoldierKind<CSchwertkaempfer, 8, 0> {
public:
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool Tick() override;
    uint8_t FindTarget(bool arrived) override;
    void OnActionEnd(const CreatureAnimSet& set) override;
    // The walk of a gate swordsman between its start and its post; false when it leaves.
    bool GateDutyTick(const CreatureAnimSet& set);

    uint8_t m_gateDuty = 0;
    uint8_t m_gateSlot = 0;

    static constexpr uint32_t kSoundStrike = 61070;

private:
    // A step towards an opponent in a direction or its two neighbours (turn apart); 2 when one
    // was started, else 0.
    uint8_t StepTowards(SoldierCell c, std::initializer_list<uint8_t> directions);
};
