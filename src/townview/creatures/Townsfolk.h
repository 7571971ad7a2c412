#pragma once
// The people of the shown town: the five citizen kinds that walk the streets, the market crier
// and the juggler who stand at their spot, and the town official who walks one path and back.
//
// Action codes each kind plays (phase = code & 31; the figure files carry these phases):
//   poor (0), wealthy (1), rich (2): 2 walk, 5 idle, 131 wait, 132 look around
//   child (3): 2 walk, 6 run, 5 idle, 131, 132
//   beggar (4): 2 walk, 7 sit, 131 wait, 136 and 238 sit down and get up, 142 beg
//   crier (5): 5 call, 131, 132, 142, 238
//   juggler (6): 5 juggle
//   official (7): 2 walk, 131 unroll, 4 read (repeated), 227 roll up
#include <cstdint>
#include <vector>

#include "townview/creatures/Buerger.h"
#include "townview/creatures/CreatureKind.h"

// A citizen kind on the citizen base: Place and Tick go to CBuerger on the figure's set.
template <class Kind, uint32_t TypeId>
class TCitizenKind : public TCreatureKind<Kind, TypeId>, public CBuerger {
public:
    TCitizenKind() : CBuerger(static_cast<CCreature&>(*this)) {}
    bool Tick() override {
        const CreatureAnimSet* set = this->GetSet();
        return set && CBuerger::Tick(*set);
    }
    bool IsOffScreen() const override { return TCreatureKind<Kind, TypeId>::IsOffScreen(); }

protected:
    // Place on set index `set` through the citizen base.
    void PlaceCitizen(uint32_t set, int32_t x, int32_t y, uint8_t direction, uint16_t id,
                      uint32_t parameter) {
        this->m_set = set;
        if (const CreatureAnimSet* s = this->GetSet())
            CBuerger::Place(*s, x, y, direction, id, parameter);
        else
            this->m_id = id;
    }
    // The variety rule: with the ambient figures any set, else set 0.
    static uint32_t VarietySet();
    static bool AmbientFigures();
};

class CBuergerArm : public TCitizenKind<CBuergerArm, 0> {
public:
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool CanWalk() const override;
};

class CBuergerWohlhabend : public TCitizenKind<CBuergerWohlhabend, 1> {
public:
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool CanWalk() const override;
};

class CBuergerReich : public TCitizenKind<CBuergerReich, 2> {
public:
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool CanWalk() const override;
};

class CKind : public TCitizenKind<CKind, 3> {
public:
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool CanWalk() const override;
    void OnActionEnd(const CreatureAnimSet& set) override;
};

class CBettler : public TCitizenKind<CBettler, 4> {
public:
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    void OnActionEnd(const CreatureAnimSet& set) override;
};

// A figure standing at its spot and playing its animation, with a frame-step counter.
template <class Kind, uint32_t TypeId> class TStandingKind : public TCreatureKind<Kind, TypeId> {
public:
    TStandingKind() : m_animator(static_cast<Kind&>(*this)) {}
    // The set (the parameter when it names one, else a random one), action 5, standing.
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool IsOffScreen() const override { return false; }
    // Moves the figure to a map point (whole pixels) and direction.
    void MoveTo(int32_t x, int32_t y, uint8_t direction) override {
        this->SetPose(static_cast<int32_t>(static_cast<uint32_t>(x) << 16),
                      static_cast<int32_t>(static_cast<uint32_t>(y) << 16), direction, this->m_frame);
    }
    virtual void OnActionEnd(const CreatureAnimSet& /*set*/) {}

    class Animator : public CCreatureAnimator {
    public:
        explicit Animator(Kind& owner) : m_owner(owner) {}
        void OnActionEnd(const CreatureAnimSet& set) override { m_owner.OnActionEnd(set); }

    private:
        Kind& m_owner;
    };
    Animator m_animator;
    uint8_t m_stepCounter = 0;
};

class CMarktschreier : public TStandingKind<CMarktschreier, 5> {
public:
    bool Tick() override;
    void OnActionEnd(const CreatureAnimSet& set) override;
};

class CJongleur : public TStandingKind<CJongleur, 6> {
public:
    bool Tick() override;
    // Two values a set: turnBase and turnRange.
    bool ReadParams(LetCursor& cursor, CreatureAnimSet& set) override;
    struct TurnParams {
        uint32_t turnBase = 0;
        uint32_t turnRange = 0;
    };
    // The class-wide parameters, parallel to the kind table.
    static std::vector<TurnParams>& Params();
};

class CBeamter : public TCreatureKind<CBeamter, 7> {
public:
    CBeamter() : m_animator(*this) {}
    // Starts at the first point of the official's path; x, y and direction are not used, the
    // parameter's low byte is the direction to face at the path's end.
    void Place(int32_t x, int32_t y, uint8_t direction, uint16_t id, uint32_t parameter) override;
    bool Tick() override;
    bool IsOffScreen() const override { return false; }
    void OnActionEnd(const CreatureAnimSet& set);

    class Animator : public CCreatureAnimator {
    public:
        explicit Animator(CBeamter& owner) : m_owner(owner) {}
        void OnActionEnd(const CreatureAnimSet& set) override { m_owner.OnActionEnd(set); }

    private:
        CBeamter& m_owner;
    };
    Animator m_animator;
    uint8_t m_stepCounter = 0;
    int32_t m_dx = 0;
    int32_t m_dy = 0;
    uint8_t m_returning = 0;
    uint8_t m_nodeIndex = 0;
    uint8_t m_targetDir = 0;
    uint16_t m_targetX = 0;
    uint16_t m_targetY = 0;
    uint8_t m_repeatCount = 0;
    uint8_t m_finalDir = 0;

private:
    // Toward point nodeIndex of the path from (x, y), whole pixels, along a diagonal.
    void HeadForNode(const CreatureAnimSet& set, int32_t x, int32_t y);
    // The official's path: node class 3, path 0; null when the map has none with two points.
    static const NodePath* Path();
};
