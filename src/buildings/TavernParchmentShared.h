#pragma once
// What the tavern window's source files share: the page table, the building-animation pairs,
// the ship types and small helpers over the local player and the textures.
#include <cstdint>
#include <cstdio>
#include <string>

#include "2DLib/PackedTexture.h"
#include "buildings/InfoPageDraw.h"
#include "common/Random.h"
#include "gamescreen/BuildingAnimations.h"
#include "world/Trader.h"
#include "world/World.h"

namespace tavern {

using infopage::IsTraderOwner;
using infopage::LocalPlayer;

constexpr int32_t kDepth = 100;
constexpr int32_t kBoxSection = 1;
constexpr int32_t kInformerAnim = 6;
constexpr int32_t kCaptainAnim = 11;
// The rival scroll bar's "KVSCROLLBAR%u" section of parchment.ini; the rows the list shows.
constexpr const char* kParchmentIni = "./scripts/parchment.ini";
constexpr int32_t kRivalScrollSection = 1;
constexpr int32_t kVisibleRivals = 6;
constexpr int32_t kBurglarTextWidth = 285;
constexpr const char* kBurglarIntro =
    "An inconspicuously dressed man hides himself in a dark corner of the tavern.";
constexpr const char* kBurglarQuestion =
    "\\f1_\"You want a little burglary to happen at your competitor?\nChoose one of your opponents in this "
    "town.\"";
constexpr uint32_t kDisabledCaption = 0xFF808080u;
constexpr int32_t kCloseTemplate = 5;
constexpr int32_t kActionTemplate = 4;
constexpr int32_t kSelectorTemplate = 0;
constexpr int32_t kArrowTemplate = 1;
constexpr int32_t kWeaponTemplate = 2;
constexpr int32_t kCoinTexture = 16014;
constexpr uint32_t kSailorSample = 7200;
constexpr uint32_t kSailorIdleMs = 7000;
constexpr uint32_t kTicksPerYear = 93440;
constexpr uint16_t kNoCaptain = 0xFFFF;

// Ship list kinds of the fleet's query.
constexpr int kShipsInPort = 0;
constexpr int kShipsWithoutCaptain = 3;
constexpr int kShipsForPirates = 5;
constexpr int kShipsForWeapons = 8;

const char* const kShipTypes[4] = {"Snaikka", "Crayer", "Cog", "Holk"};
// One article for types 0 and 2, one for 1 and 3; both read "the".
const char* const kArticles[2] = {"the", "the"};

struct PageInfo {
    int32_t picture;
    const char* caption;  // null: the action button stays hidden
    const char* banner;   // null: "Conversation with..." and the guest's name
};
// Pages 0..16; 9 is never used.
const PageInfo kPages[17] = {
    {31011, "Hand over supplies", nullptr},
    {31011, "Accept offer", "Talk to trader"},
    {31009, "Hire sailors", "Hire sailors"},
    {31008, "Hire captain", "Hire captain"},
    {31007, "Buy information", nullptr},
    {31100, "Accept order", "Talk to traveller"},
    {31011, nullptr, "Talk to weapons dealer"},
    {31099, "Distribute order", "Talk to burglar"},
    {31010, "Hand over ship", "Talk to pirate"},
    {0, nullptr, ""},
    {31008, nullptr, "Hire captain"},
    {31010, nullptr, "Talk to pirate"},
    {31007, nullptr, nullptr},
    {31099, nullptr, "Talk to burglar"},
    {31100, nullptr, "Talk to traveller"},
    {31011, nullptr, "Talk to trader"},
    {31011, nullptr, nullptr},
};

inline bool IsPage(int32_t page) { return page >= 0 && page <= 16 && page != 9; }

// Entry and loop animation of the building-animation player by page (the sailors have their own).
struct AnimPair {
    int32_t entry;
    int32_t loop;
};
inline AnimPair BuildingAnimationOf(int32_t page) {
    switch (page) {
    case 3:
    case 10: return {11, 12};
    case 4:
    case 12: return {2, 3};
    case 5:
    case 14: return {17, 18};
    case 7:
    case 13: return {15, 16};
    case 8:
    case 11: return {4, 5};
    default: return {13, 14};
    }
}

std::string Format(const char* format, auto... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

inline uint16_t LocalTrader() { return static_cast<uint16_t>(LocalPlayer()); }

inline const CTrader* LocalTraderRecord() {
    return IsTraderOwner(LocalPlayer()) ? g_World.GetTrader(LocalTrader()) : nullptr;
}

// A draw of the UI's generator as a fraction 0 <= r < 1.
inline float UiFraction() { return static_cast<float>(g_UiRandom.Next()) / 32768.0f; }

inline CBuildingAnimations* Animations() { return g_BuildingAnimations; }

// Width and height of a texture's first frame; 0 for none.
inline int32_t TexWidth(const CPackedTexture* texture) {
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    return texture && texture->GetFrame(0, &image, &rect) ? rect.width : 0;
}
inline int32_t TexHeight(const CPackedTexture* texture) {
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    return texture && texture->GetFrame(0, &image, &rect) ? rect.height : 0;
}

}  // namespace tavern
