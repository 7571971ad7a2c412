/*
 * Turns the state of a watched sea battle into creature figures, water rings and sounds in the
 * town view. The On methods answer single events and leave behind figures whose handles are not
 * kept, while the Update methods run frame by frame and bring the figures stored in ships, salvos
 * and defence positions into line with the battle. A stored handle passes through Held before use,
 * because the view can drop a figure on its own. Battle points are plane units, and y goes through
 * ViewY once before it reaches Add. The parchment flag is shared by all battles, so a ship that
 * takes it must give it back, in UpdateSinking or in RemoveBattleFigures.
 */
#include "townview/BattleFigures.h"

#include <algorithm>

#include "battle/BattleMath.h"
#include "battle/BattleShip.h"
#include "battle/Salvo.h"
#include "battle/SeaBattle.h"
#include "battle/SeaBattleList.h"
#include "battle/TownAttackBattle.h"
#include "common/FrameClock.h"
#include "common/Random.h"
#include "fleet/Fleet.h"
#include "townview/TownViewPorts.h"

using namespace battlefig;

namespace {
// Plane to view: y shrinks by 22 / 34 (11 / 17 for effects, the same ratio).
int32_t ViewY(int32_t y) { return y * 22 / 34; }
// Whole units to 16.16 fixed point. The shift is done unsigned because v may be negative.
int32_t Fixed(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 16); }

// The salvo's range as a divisor: a shot from within 30 units of its aim has none.
int32_t RangeOf(const CSalvo& salvo) { return std::max<int32_t>(salvo.m_range, 1); }

// Where projectile i of a salvo lies relative to a point of its line: g along the line (its
// fall), u across it, 8 units apart.
// A salvo read from a saved game may hold any fall value: wide arithmetic, clamped to the plane.
void ProjectileOffset(const CSalvo& salvo, int i, int32_t& dx, int32_t& dy) {
    // g grows with the projectile's fall and shrinks with the range: a fall of 100 at range 400
    // gives 128 - 111 = 17, a fall of 0 gives -111, which lies behind the point.
    const int64_t g = int64_t{salvo.m_fall[i]} * 512 / RangeOf(salvo) - 111;
    // Counts from the middle of the salvo: 5 projectiles give -2..2, 4 give -2..1.
    const int64_t u = i - salvo.m_projectileCount / 2;
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -8192, 8192)); };
    // (vx, vy) is the direction along the line and (-vy, vx) the one across it, so the two terms
    // turn g and u into plane axes.
    dx = clamp((g * (salvo.m_vx / 256) - u * (salvo.m_vy / 32)) / 1328);
    dy = clamp((g * (salvo.m_vy / 256) + u * (salvo.m_vx / 32)) / 1328);
}

bool IsWater(uint16_t ground) { return ground == 14 || ground == 19; }

// Held in 64 bits so that the products with a strength are computed wide.
constexpr int64_t kBatteryFull = CTownAttackBattle::kBatteryStrength;
}  // namespace

CBattleFigures::CBattleFigures(ILightningViewPort* view) : m_view(view) {}

// The port is looked up at each call when no view was given, so it must be set before the first
// figure is asked for, but not yet when this object is built.
ILightningViewPort& CBattleFigures::View() const { return m_view ? *m_view : *Ports().lightningView; }

// Takes the handle by reference and zeroes it when the view has dropped the figure. Callers can
// therefore test the stored handle for 0 afterwards and make a new figure.
uint32_t CBattleFigures::Held(uint32_t& figure) const {
    if (figure != 0 && !View().HasFigure(figure))
        figure = 0;
    return figure;
}

// May be called again on a handle already removed: it is 0 by then and nothing happens.
void CBattleFigures::Remove(uint32_t& figure) const {
    if (Held(figure) != 0)
        View().RemoveFigure(figure);
    figure = 0;
}

// Expects a view point, with y already through ViewY. The result may be 0, and callers that go on
// to use the figure test for that.
uint32_t CBattleFigures::Add(int32_t x, int32_t y, int kind, uint32_t parameter, uint32_t id) const {
    return View().AddCreature(Fixed(x), Fixed(y), kind, parameter, 0, id);
}

void CBattleFigures::Splinters(int32_t x, int32_t y, int count) const {
    // A salvo read from a saved game may carry any damage: the splinters stay a handful.
    count = std::min(count, kMaxSplinters);
    // A count of 0 or less makes none; the callers raise theirs to at least 1.
    for (int i = 0; i < count; ++i)
        Add(x, ViewY(y), kKindSplinter, 0);
}

void CBattleFigures::Smoke(int32_t x, int32_t y, int32_t frameDelay) const {
    // Drawn into locals first: the order in which call arguments are evaluated is not fixed, and
    // the two draws must not trade places between x and y.
    const int32_t r1 = g_UiRandom.Next();
    const int32_t r2 = g_UiRandom.Next();
    // The shift is applied to the plane y before scaling, so the spread is flatter on screen than
    // it is wide.
    const uint32_t puff = Add(x + r2 % 20 - 10, ViewY(y + r1 % 20 - 10), kKindAnimation, kAnimSmoke);
    if (puff != 0)
        View().SetFrameDelay(puff, frameDelay);
}

void CBattleFigures::Rings(int32_t x, int32_t y, int count, int32_t radius) const {
    for (int k = 0; k < count; ++k) {
        // Spreads the rings evenly over a full turn of 256 steps: 16 rings stand 16 steps apart,
        // 64 rings 4. A count of 0 never reaches the division.
        const auto angle = static_cast<uint8_t>(k * 256 / count);
        View().MakeRipple(x + (radius * battle::Sin(angle) >> 16),
                          ViewY(y - (radius * battle::Cos(angle) >> 16)));
    }
}

// --- what the battle's steps tell -------------------------------------------------------------

void CBattleFigures::OnSalvoFired(CSalvo& salvo) {
    // Each projectile leaves its gun across the line of flight; its ball follows from the next
    // frame on (UpdateSalvoFigures).
    const int32_t x = salvo.m_posX >> 16;
    const int32_t y = salvo.m_posY >> 16;
    // Rounds the heading to the nearest 16th of a turn: 7 gives 0, 8 gives 1, and 250 + 8 wraps to
    // 2 in the byte and gives 0 again.
    const uint32_t facing = static_cast<uint8_t>(salvo.m_heading + 8) >> 4;
    for (int i = 0; i < salvo.m_projectileCount; ++i) {
        const int32_t u = i - salvo.m_projectileCount / 2;
        const bool heavy = (salvo.m_heavyMask >> i) & 1;
        // The same sideways spacing as in ProjectileOffset but without the part along the line,
        // since at the gun the projectiles still lie side by side.
        const int32_t sx = x - u * (salvo.m_vy / 32) / 1328;
        const int32_t sy = ViewY(y + u * (salvo.m_vx / 32) / 1328);
        const uint32_t shot = Add(sx, sy, kKindAnimation, (heavy ? kAnimHeavyShot : kAnimShot) + facing);
        if (shot != 0)
            View().MoveFigure(shot, Fixed(sx), Fixed(sy), salvo.m_launchHeight);
    }
}

void CBattleFigures::OnSalvoLanded(const CSalvo& salvo) {
    // One flag for each kind of ground, so a salvo plays at most one splash and one impact sound
    // however many projectiles it has.
    bool splashed = false, struck = false;
    for (int i = 0; i < salvo.m_projectileCount; ++i) {
        int32_t dx, dy;
        ProjectileOffset(salvo, i, dx, dy);
        // The offsets are taken around the aim point here, not around the salvo's position, and
        // the ground is looked up for each projectile: one salvo may hit both water and land.
        const int32_t x = salvo.m_aimX + dx;
        const int32_t y = salvo.m_aimY + dy;
        const bool water = IsWater(View().GroundCategoryAt(x, ViewY(y)));
        Add(x, ViewY(y), kKindAnimation, water ? kAnimSplash : kAnimImpact);
        bool& first = water ? splashed : struck;
        if (!first)
            salvo.m_battle->PlaySound(water ? kSoundSplash : kSoundImpact, x, y);
        first = true;
    }
}

// Result 0 is a plain hit, 1 a lost weapon, and anything else a sunk ship. That last case adds
// only a sound and splinters, as the sinking itself is shown by UpdateSinking. The figures stand
// at the ship, while the sounds come from the salvo's position.
void CBattleFigures::OnSalvoHit(const CSalvo& salvo, const CBattleShip& ship, uint8_t result) {
    const int32_t x = ship.X(), y = ship.Y();
    if (result == 0) {
        Add(x, ViewY(y), kKindAnimation, kAnimHit);
        salvo.m_battle->PlaySound(kSoundHit, salvo.m_posX >> 16, salvo.m_posY >> 16);
    } else if (result == 1) {
        Add(x, ViewY(y), kKindAnimation, kImageWeaponLost);
        salvo.m_battle->PlaySound(kSoundWeaponLost, salvo.m_posX >> 16, salvo.m_posY >> 16);
    } else {
        salvo.m_battle->PlaySound(kSoundSunk, salvo.m_posX >> 16, salvo.m_posY >> 16);
    }
    // One splinter for each full 2800 of damage and at least one: 7000 gives 2, 500 gives 1.
    Splinters(x, y, std::max(1, salvo.m_damage / 2800));
}

void CBattleFigures::OnBatteryHit(const CSeaBattle& battle, int32_t x, int32_t y, int32_t damage) {
    Add(x, ViewY(y), kKindAnimation, kAnimHit);
    battle.PlaySound(CTownAttackBattle::kSoundBatteryHit, x, y);
    Splinters(x, y, std::max(1, damage / 2800));
}

void CBattleFigures::OnBatteryDestroyed(const CSeaBattle& battle, int32_t x, int32_t y) {
    Add(x, ViewY(y), kKindAnimation, kAnimTowerFalls);
    battle.PlaySound(CTownAttackBattle::kSoundBatteryDestroyed, x, y);
}

// --- every frame of the shown battle ----------------------------------------------------------

void CBattleFigures::UpdateShipFigure(CBattleShip& ship) {
    // May be null. Ships that have left or sunk are dealt with before that is tested, so a sinking
    // sequence runs on without the fleet's entry.
    const CShip* fleetShip = g_Fleet.GetShip(static_cast<uint32_t>(ship.m_shipIndex));
    if (ship.m_flags & BSF_LEFT) {
        Remove(ship.m_figure);
        Remove(ship.m_fireFigure);
        return;
    }
    if (ship.m_flags & BSF_SUNK) {
        UpdateSinking(ship);
        return;
    }
    if (!fleetShip)
        return;
    const int32_t x = ship.X(), y = ship.Y();
    const uint8_t heading = ship.HeadingByte();
    if (Held(ship.m_figure) == 0) {
        const uint32_t sail = ship.m_sailLevel;
        // The class sits in the low bits and the sail level from bit 8 up: class 2 with sail level
        // 1 gives 0x102.
        const uint32_t parameter = static_cast<uint32_t>(fleetShip->Class()) | sail << 8;
        ship.m_figure = Add(x, ViewY(y), kKindShip, parameter, static_cast<uint32_t>(ship.m_shipIndex));
        if (ship.m_figure != 0)
            View().SetShipPosition(ship.m_figure, x, ViewY(y), heading, ship.m_sailLevel);
    } else {
        // Small turns do not redraw the figure: it keeps its heading within 2 steps.
        const int32_t shown = View().ShipFigureHeading(ship.m_figure);
        // The difference is taken as a byte, so it holds across north: heading 1 against a shown
        // 255 is 2 steps. It is measured from the shown heading, not from last frame's, so a slow
        // turn adds up and is drawn once it passes 2.
        const bool keep = shown >= 0 && battle::FoldAngle(static_cast<uint8_t>(heading - shown)) <= 2;
        View().SetShipPosition(ship.m_figure, x, ViewY(y), keep ? static_cast<uint8_t>(shown) : heading,
                               ship.m_sailLevel);
    }
    // At least 1, because the smoke and fire steps divide by it. With the hull held in 0..maxHull
    // their delays and levels stay in range too.
    const int32_t maxHull = std::max<int32_t>(fleetShip->m_maxHull, 1);
    const int32_t hull = std::clamp<int32_t>(fleetShip->m_hull, 0, maxHull);
    UpdateSmoke(ship, hull, maxHull);
    UpdateFire(ship, hull, maxHull);
}

void CBattleFigures::UpdateSmoke(CBattleShip& ship, int32_t hull, int32_t maxHull) const {
    // No smoke above two thirds of the hull. The comparison is multiplied out in 64 bits, which
    // avoids both rounding and overflow.
    if (3 * int64_t{hull} > 2 * int64_t{maxHull})
        return;
    const uint32_t now = FrameClock::Now();
    // The pause shrinks with the hull: 200 of 300 gives 450 + 50 = 500, 100 of 300 gives 275, and
    // an empty hull 50.
    const uint32_t next = now + static_cast<uint32_t>(int64_t{hull} * 675 / maxHull + 50);
    if (now > ship.m_nextSmokeTime) {
        Smoke(ship.X(), ship.Y(), static_cast<int32_t>(int64_t{hull} * 345 / maxHull + 25));
        // Keeps the time the puff was due, not the time it was made.
        ship.m_lastSmokeTime = ship.m_nextSmokeTime;
        ship.m_nextSmokeTime = next;
    } else if (next < ship.m_nextSmokeTime) {
        // Fresh damage brings the next puff forward.
        ship.m_nextSmokeTime = next;
    }
}

void CBattleFigures::UpdateFire(CBattleShip& ship, int32_t hull, int32_t maxHull) const {
    if (3 * int64_t{hull} >= int64_t{maxHull}) {
        Remove(ship.m_fireFigure);
        return;
    }
    // The test above leaves hull * 9 / maxHull at 0..2, so the level is 1..3. With a maximum of
    // 900, a hull of 299 gives level 1, 150 gives 2 and 50 gives 3.
    const uint32_t animation = kAnimFire + static_cast<uint32_t>(3 - int64_t{hull} * 9 / maxHull) * 256;
    const int32_t x = ship.X(), y = ViewY(ship.Y());
    // The level is part of the creation parameter, so a changed level needs a new figure. Remove
    // zeroes the handle, and the next test then makes the replacement in the same frame.
    if (Held(ship.m_fireFigure) != 0 && View().FigureParameter(ship.m_fireFigure) != int64_t{animation})
        Remove(ship.m_fireFigure);
    if (ship.m_fireFigure == 0)
        ship.m_fireFigure = Add(x, y, kKindAnimation, animation);
    else
        View().MoveFigure(ship.m_fireFigure, Fixed(x), Fixed(y), 0);
}

void CBattleFigures::UpdateSinking(CBattleShip& ship) const {
    // The sequence plays while the ship still shows or holds the shared parchment, which keeps
    // the battle's messages back until the ship has gone down.
    if (Held(ship.m_figure) == 0 && !ship.m_holdsParchment)
        return;
    // 255 means the sequence has not begun. Stage 0 has to run before the frame is read below,
    // because it creates the animation that times the others.
    if (ship.m_sinkStage == 255) {
        RunSinkStage(ship, 0);
        ship.m_sinkStage = 0;
    }
    if (ship.m_sinkStage < kLastSinkStage) {
        // Tried again each frame until the last stage is reached. If another holder keeps the
        // parchment busy all that time, the ship sinks without it.
        if (!ship.m_holdsParchment && !g_SeaBattleList.m_parchmentBusy) {
            g_SeaBattleList.m_parchmentBusy = 1;
            ship.m_holdsParchment = 1;
        }
        // The stage follows the frame of the sinking animation; without it the ship goes down
        // at once.
        const int32_t frame = Held(ship.m_sinkAnim) != 0 ? View().FigureFrame(ship.m_sinkAnim) : -1;
        const int32_t target = frame < 0 ? kLastSinkStage : std::min<int32_t>(frame, kLastSinkStage);
        // Runs each stage passed over, not just the newest: at stage 1 with the animation on frame
        // 4, stages 2, 3 and 4 follow within this call.
        while (ship.m_sinkStage < target) {
            ++ship.m_sinkStage;
            RunSinkStage(ship, ship.m_sinkStage);
        }
    }
    // The animation that times the release is made in stage 3, so its handle means nothing
    // earlier. If that figure is gone, the parchment is given back at once rather than held for
    // good.
    if (ship.m_holdsParchment && ship.m_sinkStage >= 3) {
        const int32_t frame = Held(ship.m_lastSinkAnim) != 0 ? View().FigureFrame(ship.m_lastSinkAnim) : -1;
        if (frame < 0 || frame >= kParchmentFrame) {
            ship.m_holdsParchment = 0;
            Views().seaBattles->ReleaseParchment();
        }
    }
}

void CBattleFigures::RunSinkStage(CBattleShip& ship, uint8_t stage) const {
    const int32_t x = ship.X(), y = ship.Y();
    const CShip* fleetShip = g_Fleet.GetShip(static_cast<uint32_t>(ship.m_shipIndex));
    // Grows with the ship's class: class 0 gives 4 pieces, class 3 gives 10. A missing fleet entry
    // counts as class 0.
    const int pieces = (fleetShip ? fleetShip->Class() : 0) * 2 + 4;
    switch (stage) {
    case 0:
        Rings(x, y, 1, 0);
        Splinters(x, y, pieces);
        // This handle is kept because UpdateSinking reads its frame. The same animation in stages
        // 1 and 2 is only for show, and storing it here would restart the timing.
        ship.m_sinkAnim = Add(x, ViewY(y), kKindAnimation, kAnimSinking);
        break;
    case 1:
        Rings(x, y, 16, 2);
        Add(x, ViewY(y), kKindAnimation, kAnimSinking);
        break;
    case 2:
        Rings(x, y, 32, 4);
        Add(x, ViewY(y), kKindAnimation, kAnimSinking);
        break;
    case 3:
        Rings(x, y, 64, 6);
        for (int i = 0; i < pieces; ++i) {
            // A scatter of -64..63 on each plane axis, taken in two statements so that the order
            // of the draws is fixed.
            const int32_t ox = static_cast<int32_t>(g_UiRandom.Next() & 127) - 64;
            const int32_t oy = static_cast<int32_t>(g_UiRandom.Next() & 127) - 64;
            Add(x + ox, ViewY(y + oy), kKindAnimation, kAnimSinkingDebris);
        }
        Add(x, ViewY(y), kKindAnimation, kAnimSinkingBurst);
        ship.m_lastSinkAnim = Add(x, ViewY(y), kKindAnimation, kAnimSinkingLast);
        break;
    case 4: Rings(x, y, 64, 8); break;
    default:
        // From here on the ship has no figure, so UpdateSinking stops as soon as the parchment is
        // released as well.
        Remove(ship.m_figure);
        Remove(ship.m_fireFigure);
        Smoke(x, y, 25);
        Smoke(x, y, 25);
        break;
    }
}

void CBattleFigures::UpdateSalvoFigures(CSalvo& salvo) {
    const int32_t x = salvo.m_posX >> 16;
    const int32_t y = salvo.m_posY >> 16;
    const int64_t ax = salvo.m_aimX - x, ay = salvo.m_aimY - y;
    const int32_t range = RangeOf(salvo);
    // Distance left to the aim: it equals the range at launch and falls to 0. The differences are
    // 64 bits wide so that their squares fit.
    const auto d = static_cast<int32_t>(battle::IntSqrt(static_cast<uint64_t>(ax * ax + ay * ay)));
    // Past its range only by a damaged record; the arc stays within twice its span.
    const int64_t t = std::min<int64_t>(int64_t{d} * 256 / range, 512);
    for (int i = 0; i < salvo.m_projectileCount; ++i) {
        int32_t dx, dy;
        ProjectileOffset(salvo, i, dx, dy);
        // With a fall of 100 and a launch height of 20, the height is 20 at t = 256 (launch), 100
        // + 10 - 0 = 110 at t = 128 and 0 at t = 0.
        const int32_t fall = salvo.m_fall[i];
        // From the launch height up to about its fall value half way and down to the water.
        const int64_t arc =
            fall + int64_t{d} * salvo.m_launchHeight / range - (((t - 128) * (t - 128) * fall) >> 14);
        const auto height = static_cast<int32_t>(std::clamp<int64_t>(arc, -65536, 65536));
        // A reference into the salvo, so a figure made here is found again next frame.
        uint32_t& figure = salvo.m_figures[i];
        // Makes the ball on the salvo's first update and again whenever the view has dropped it.
        // If that fails, the handle stays 0 and the next frame tries again.
        if (Held(figure) == 0)
            figure = Add(x + dx, ViewY(y + dy), kKindCannonBall, (salvo.m_heavyMask >> i) & 1);
        if (figure != 0)
            View().MoveFigure(figure, Fixed(x + dx), Fixed(ViewY(y + dy)), height);
    }
}

void CBattleFigures::UpdateBatteryFigures(CTownAttackBattle& battle) {
    for (int j = 0; j < CTownAttackBattle::kBatteryCount; ++j) {
        const int64_t strength = battle.m_batteryStrength[j];
        const int32_t x = battle.m_batteryX[j], y = battle.m_batteryY[j];
        // A position without strength, or with a negative x, shows nothing; a fire left from
        // before is put out here.
        if (strength <= 0 || x < 0) {
            Remove(battle.m_fireFigure[j]);
            continue;
        }
        // Smoke from two thirds down, thicker and more often the weaker the position.
        if (3 * strength <= 2 * kBatteryFull) {
            // These times run on the view's clock, while the ships' smoke uses FrameClock, so the
            // two kinds of stored time must not be compared with each other.
            const uint32_t now = View().ViewClock();
            // 500 at two thirds of full strength, down to 50 near zero.
            const uint32_t next = now + static_cast<uint32_t>(strength * 675 / kBatteryFull + 50);
            if (now > battle.m_smokeTime[j]) {
                battle.m_lastSmokeTime[j] = battle.m_smokeTime[j];
                Smoke(x, y, static_cast<int32_t>(25 + strength * 345 / kBatteryFull));
                battle.m_smokeTime[j] = next;
            } else if (next < battle.m_smokeTime[j]) {
                battle.m_smokeTime[j] = next;
            }
        }
        // Fire below a third: stage 1, and 2 below a sixth.
        if (3 * strength < kBatteryFull) {
            const uint32_t animation =
                kAnimFire + static_cast<uint32_t>(2 - strength * 6 / kBatteryFull) * 256;
            // As with ships, a new stage needs a new figure. A defence position stands still, so a
            // fire that stays is not moved.
            if (Held(battle.m_fireFigure[j]) != 0 &&
                View().FigureParameter(battle.m_fireFigure[j]) != int64_t{animation})
                Remove(battle.m_fireFigure[j]);
            if (battle.m_fireFigure[j] == 0)
                battle.m_fireFigure[j] = Add(x, ViewY(y), kKindAnimation, animation);
        }
    }
}

// Leaves the stored handles at 0, so that the Update methods make new figures if the battle is
// shown again. A sunk ship without figure or parchment is not picked up again, as UpdateSinking
// returns at once for it.
void CBattleFigures::RemoveBattleFigures(CSeaBattle& battle) {
    for (int side = 0; side < 2; ++side) {
        for (uint16_t slot : battle.SideSlots(side)) {
            CBattleShip* ship = battle.GetShip(slot);
            if (!ship)
                continue;
            Remove(ship->m_figure);
            Remove(ship->m_fireFigure);
            // A sinking ship that is no longer watched gives the shared parchment back, or the
            // messages of every battle would wait for it.
            if (ship->m_holdsParchment) {
                // Cleared together with the release, so a second call does not give back a
                // parchment that another ship may hold by then.
                ship->m_holdsParchment = 0;
                Views().seaBattles->ReleaseParchment();
            }
        }
    }
    for (CSalvo* salvo : battle.m_salvos) {
        if (!salvo)
            continue;
        // Goes over the whole array rather than the projectile count, since unused handles do no
        // harm.
        for (uint32_t& figure : salvo->m_figures)
            Remove(figure);
    }
    // The cast below is valid only for a battle at a town, so this test has to come first.
    if (battle.IsTownAttack())
        for (uint32_t& fire : static_cast<CTownAttackBattle&>(battle).m_fireFigure)
            Remove(fire);
}
