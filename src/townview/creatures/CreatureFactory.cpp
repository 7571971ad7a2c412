#include "townview/creatures/CreatureFactory.h"

#include "townview/creatures/Creature.h"

// --- the kinds' headers ---
// (each built kind's header here)
#include "townview/creatures/Townsfolk.h"
// --- t7-kinds ---
#include "townview/creatures/Bird.h"
#include "townview/creatures/Fish.h"
#include "townview/creatures/IsoShip.h"
#include "townview/creatures/TownAnimal.h"
// --- end of t7-kinds ---
// --- t7b-kinds ---
#include "townview/creatures/FishingBoat.h"
#include "townview/creatures/ForestAnimal.h"
#include "townview/creatures/PlagueRat.h"
// --- end of t7b-kinds ---
// --- t6-effects ---
#include "townview/creatures/Clouds.h"
#include "townview/creatures/SingleAnim.h"
// --- end of t6-effects ---
// --- t8-soldiers ---
#include "townview/creatures/Projectiles.h"
#include "townview/creatures/Soldiers.h"
#include "townview/creatures/StadttorCr.h"
// --- end of t8-soldiers ---
// --- end of the kinds' headers ---

namespace {

struct CreatureKindEntry {
    uint32_t type;
    CreatureMaker make;
};

// One line per built kind: {type id, MakeCreature<kind class>}. Types not listed make nothing.
const CreatureKindEntry kCreatureKinds[] = {
    // --- townsfolk (types 0..7) ---
    {0, MakeCreature<CBuergerArm>},
    {1, MakeCreature<CBuergerWohlhabend>},
    {2, MakeCreature<CBuergerReich>},
    {3, MakeCreature<CKind>},
    {4, MakeCreature<CBettler>},
    {5, MakeCreature<CMarktschreier>},
    {6, MakeCreature<CJongleur>},
    {7, MakeCreature<CBeamter>},
    // --- end of townsfolk ---
    // --- t6-effects: effects and clouds (types 18, 20, 28) ---
    {18, MakeCreature<CSingleAnim>},
    {20, MakeCreature<CWolke>},
    {28, MakeCreature<CNebelWolke>},
    // --- end of t6-effects ---
    // --- soldiers, ships, animals, effects (types 8..28) ---
    // --- t8-soldiers ---
    {8, MakeCreature<CSchwertkaempfer>},
    {9, MakeCreature<CBogenschuetze>},
    {10, MakeCreature<CArmbrustschuetze>},
    {11, MakeCreature<CMusketier>},
    {14, MakeCreature<CCannonBall>},
    {19, MakeCreature<CSplinter>},
    {23, MakeCreature<CSchuss>},
    {25, MakeCreature<CStadttorCr>},
    // --- end of t8-soldiers ---
    // --- t7-kinds ---
    {13, MakeCreature<CIsoShip>},
    {15, MakeCreature<CBird>},
    {17, MakeCreature<CStadttier>},
    {27, MakeCreature<CFisch>},
    // --- end of t7-kinds ---
    // --- t7b-kinds ---
    {16, MakeCreature<CWaldtier>},
    {24, MakeCreature<CFischerCr>},
    {26, MakeCreature<CPestratte>},
    // --- end of t7b-kinds ---
    // --- end of soldiers, ships, animals, effects ---
    {kCreatureTypeNone, nullptr},  // type 12 has no kind
};

CreatureMakerHook g_hook = nullptr;

CreatureMaker FindMaker(uint32_t type) {
    for (const CreatureKindEntry& entry : kCreatureKinds)
        if (entry.type == type)
            return entry.make;
    return nullptr;
}

}  // namespace

std::unique_ptr<CCreature> CreateCreature(uint32_t type) {
    if (type >= kCreatureTypeCount || type == kCreatureTypeNone)
        return nullptr;
    if (g_hook)
        if (std::unique_ptr<CCreature> figure = g_hook(type))
            return figure;
    const CreatureMaker make = FindMaker(type);
    return make ? make() : nullptr;
}

CreatureMakerHook SetCreatureMaker(CreatureMakerHook hook) {
    const CreatureMakerHook old = g_hook;
    g_hook = hook;
    return old;
}

bool IsCreatureTypeBuilt(uint32_t type) {
    return type < kCreatureTypeCount && type != kCreatureTypeNone && FindMaker(type) != nullptr;
}
