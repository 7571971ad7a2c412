#pragma once
// The figures of the battle the local player watches: each ship's figure with its damage smoke
// and fire and its sinking sequence, the projectiles of the salvos in flight, the splashes,
// impacts, hits and splinters with their sounds, and the smoke and fire of a town's damaged
// defence positions. It reads the battle and makes and moves figures in the town view; it
// decides nothing. The figure handles live in the battle's objects (ships, salvos, the battle
// at a town); a handle whose figure the view no longer holds is forgotten.
#include <cstdint>

#include "common/Views.h"

class CBattleShip;
class CSalvo;
class CSeaBattle;
class CTownAttackBattle;
class ILightningViewPort;

namespace battlefig {
// Figure kinds of the town view's creature factory.
constexpr int kKindShip = 13;
constexpr int kKindCannonBall = 14;
constexpr int kKindAnimation = 18;
constexpr int kKindSplinter = 19;

// Animations of the single-animation figures (their creation parameter).
constexpr uint32_t kAnimSinking = 0x30;
constexpr uint32_t kAnimSinkingDebris = 0xC0;
constexpr uint32_t kAnimSinkingBurst = 0x51;
constexpr uint32_t kAnimSinkingLast = 3;
constexpr uint32_t kAnimSmoke = 0x24;
// Fire of level 1..3 on a ship: kAnimFire + level x 256; a defence position burns at stage 1..2.
constexpr uint32_t kAnimFire = 0xC00B0;
constexpr uint32_t kAnimSplash = 0x10;
constexpr uint32_t kAnimImpact = 0x11;
constexpr uint32_t kAnimHit = 0x12;
constexpr uint32_t kImageWeaponLost = 17;
constexpr uint32_t kAnimTowerFalls = 0x51;
// A shot leaving the gun: one animation per 16th of a turn it faces, from kAnimShot (light
// ball) or kAnimHeavyShot (heavy ball) on.
constexpr uint32_t kAnimShot = 0x60;
constexpr uint32_t kAnimHeavyShot = 0x70;

// Sound lists.
constexpr uint32_t kSoundHit = 60010;
constexpr uint32_t kSoundWeaponLost = 60030;
constexpr uint32_t kSoundSunk = 60040;
constexpr uint32_t kSoundSplash = 60050;
constexpr uint32_t kSoundImpact = 61080;

// The sinking sequence's last stage and the frame of its last animation that gives the
// parchment back.
constexpr uint8_t kLastSinkStage = 5;
constexpr int32_t kParchmentFrame = 25;
// The most splinter figures one hit makes (a real salvo makes about 25 at the most).
constexpr int kMaxSplinters = 64;
}  // namespace battlefig

class CBattleFigures final : public IBattleFiguresView {
public:
    // Shows into the town view given (Ports().lightningView when null).
    explicit CBattleFigures(ILightningViewPort* view = nullptr);

    void OnSalvoFired(CSalvo& salvo) override;
    void OnSalvoLanded(const CSalvo& salvo) override;
    void OnSalvoHit(const CSalvo& salvo, const CBattleShip& ship, uint8_t result) override;
    void OnBatteryHit(const CSeaBattle& battle, int32_t x, int32_t y, int32_t damage) override;
    void OnBatteryDestroyed(const CSeaBattle& battle, int32_t x, int32_t y) override;
    void UpdateShipFigure(CBattleShip& ship) override;
    void UpdateSalvoFigures(CSalvo& salvo) override;
    void UpdateBatteryFigures(CTownAttackBattle& battle) override;
    void RemoveBattleFigures(CSeaBattle& battle) override;

private:
    ILightningViewPort& View() const;
    // A handle the view still holds, else 0 (the handle is cleared).
    uint32_t Held(uint32_t& figure) const;
    void Remove(uint32_t& figure) const;
    // A figure at a view point (whole units).
    uint32_t Add(int32_t x, int32_t y, int kind, uint32_t parameter, uint32_t id = 0) const;
    // A sound of a list at a plane point (view y scaled by 22 / 34).
    void PlaySound(uint32_t list, int32_t x, int32_t y) const;
    void Splinters(int32_t x, int32_t y, int count) const;
    // A smoke puff within -10..9 of a plane point, showing each frame for the delay.
    void Smoke(int32_t x, int32_t y, int32_t frameDelay) const;
    // count water rings on a circle of the radius around a plane point.
    void Rings(int32_t x, int32_t y, int count, int32_t radius) const;

    void UpdateSinking(CBattleShip& ship) const;
    void RunSinkStage(CBattleShip& ship, uint8_t stage) const;
    void UpdateSmoke(CBattleShip& ship, int32_t hull, int32_t maxHull) const;
    void UpdateFire(CBattleShip& ship, int32_t hull, int32_t maxHull) const;

    ILightningViewPort* m_view;
};
