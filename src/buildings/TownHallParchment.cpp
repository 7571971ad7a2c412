/*
 * Runs the town hall's parchment window, which shows one page at a time: notices, outrigger, move,
 * cellar and so on. Open puts the window and its buttons on the top screen with no page chosen,
 * and SetPage then picks a page and resets its state. Draw composes the page's paragraphs afresh
 * and lays them out, while Tick turns button clicks into commands for the game session. Composing
 * has side effects: it shows or hides buttons and stores the fee, pay, notice and ship that the
 * next Tick reads, so a click acts on what was last drawn. Close undoes Open, and ReleaseControls
 * then gives back the texture list.
 */
#include "buildings/TownHallParchment.h"

#include "2DLib/GameWindow.h"
#include "2DLib/MenuBase.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextPictures.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/BuildingPageLinks.h"
#include "buildings/BuildingPages.h"
#include "buildings/InfoPageDraw.h"
#include "buildings/TownHallText.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "fleet/Fleet.h"
#include "fleet/MissionScript.h"
#include "gamescreen/SideMenuShip.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "world/NameGenerator.h"
#include "world/Town.h"
#include "world/TownNames.h"
#include "world/Trader.h"
#include "world/World.h"
#include "world/WorldDate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace infopage;
using namespace townhall;

namespace {

constexpr const char* kButtonsIni = "./scripts/buttons.ini";
constexpr int32_t kDepth = 100;
// This is a section number in buttons.ini, used by LoadFromIni. The three templates below are
// indexes into g_SharedButtons, used by CopyControls.
constexpr int32_t kCloseTemplate = 5;
constexpr int32_t kWideTemplate = 4;
constexpr int32_t kCheckTemplate = 3;
constexpr int32_t kStepTemplate = 0;
constexpr int32_t kButtonRow = 450;
constexpr int32_t kGuardStepRow = 388;
constexpr int32_t kRatingWidth = 60;
constexpr int32_t kRatingHeight = 12;
constexpr uint32_t kRatingFormat = 3;
// A reputation of exactly 20 is enough for a delivery order; 19 is refused.
constexpr int32_t kMinimumFame = 20;
constexpr int32_t kListKindGuard = 9;
// Edge length in pixels of one square board tile. Draw divides the free width by it, so a
// remainder narrower than one tile stays uncovered on the right.
constexpr int32_t kBoardTile = 32;
constexpr int32_t kBoardRows = 6;
constexpr int32_t kCornerTexture = 16058;
constexpr int32_t kTileTexture = 16001;
constexpr int32_t kSealTexture = 16059;
constexpr int32_t kWeaponIcon = 16054;
constexpr int32_t kConditionIcon = 20013;
constexpr int32_t kCrewIcon = 20017;
// Pixel offsets from the window's top edge to the first text line, indexed by page number. SetPage
// passes the same value to the panel's curtain, so text and curtain move together when an entry
// changes.
constexpr int32_t kTextTops[CTownHallParchment::kPageCount] = {236, 204, 316, 196, 180, 228, 332};
// Indexed by page number like kTextTops, so both tables must keep the order of the PAGE_ values.
constexpr const char* kBanners[CTownHallParchment::kPageCount] = {
    "Notices", "Outrigger", "Move", "Town info", "Hanseatic info", "Conference room", "Town hall cellar"};

// The length 31 also appears as the modulus in TownHallDishOfDay and as the bound in the two
// accessors, so adding or removing a dish means changing all of them.
const struct {
    const char* title;
    const char* text;
} kDishes[31] = {
    {"\\c\\f3_River pike soup",
     "\\c\\f1_Spicy river-pike soup with herbs and vegetables, white wine, cream and egg"},
    {"\\c\\f3_A good lentil skewer", "\\c\\f1_Lentil stew with garlic and onions"},
    {"\\c\\f3_Boiled meat with spicy herbs",
     "\\c\\f1_Nourishing bullion with dandelion, stinging nettle, chervil and sorrel"},
    {"\\c\\f3_Turbot baked in herbs", "\\c\\f1_Turbot baked in a bed of herbs with fennel and borage"},
    {"\\c\\f3_Pike fish balls in jelly sauce",
     "\\c\\f1_Tasty pike balls in yellow spicy sauce with thyme, oregano, estragon and a sweet cream"},
    {"\\c\\f3_Char from royal court master cook", "\\c\\f1_Tasty char according to the recipe of a royal "
                                                  "court master cook, with white wine and mushrooms"},
    {"\\c\\f3_Pastry rolls filled with crab-fins", "\\c\\f1_Baked pastry rolls, stuffed with crab fins und a "
                                                   "fillings-mixture consisting of eggs, cheese and "
                                                   "gingerbread"},
    {"\\c\\f3_Saddle of venison roasted on a spit", "\\c\\f1_Saddle of venison stroked with herbal butter of "
                                                    "thyme, rosemary, sage and marjoram, and roasted "
                                                    "on a spit"},
    {"\\c\\f3_A good piece of rabbit",
     "\\c\\f1_Rabbit stew with belly pork cooked in garlic, clove and red wine"},
    {"\\c\\f3_Rabbit pate",
     "\\c\\f1_Rabbit pate made from young rabbits, strips of bacon and venison's liver"},
    {"\\c\\f3_Leg of gems", "\\c\\f1_Gems leg with bacon and diced parsley"},
    {"\\c\\f3_Filled quail, served with wild boar von ayren",
     "\\c\\f1_Stuffed quail in brandy-sauce, served on egg pastry strips"},
    {"\\c\\f3_Partridge with wine leaves",
     "\\c\\f1_Partridge stuffed with grapes in juniper berry and wine leaves"},
    {"\\c\\f3_Chicken in red wine sauce", "\\c\\f1_Poulard with truffle and mushrooms cooked in red wine"},
    {"\\c\\f3_Chicken pate with a good plum puree", "\\c\\f1_Chicken pate with spicy plum puree"},
    {"\\c\\f3_Stuffed goose with red cabbage",
     "\\c\\f1_Stuffed goose with honey crackling, served with red cabbage and apple puree"},
    {"\\c\\f3_Filled breast of veal", "\\c\\f1_Breast of veal stuffed with mince and nutmeg"},
    {"\\c\\f3_Beef ribs, served with wild boar von ayren",
     "\\c\\f1_Spicy beef ribs crisply roasted and served on egg pastry strips"},
    {"\\c\\f3_Pagan cake", "\\c\\f1_A beef and apple paste with fresh herbs and garlic"},
    {"\\c\\f3_A fine ox tongue pate",
     "\\c\\f1_Pate made from slices of ox tongue, served with a generous amount of nutmeg and clove"},
    {"\\c\\f3_Lamb roasted on a spit", "\\c\\f1_Saddle of lamb roasted on a spit, served with liver and "
                                       "heart, and poured over with orange juice"},
    {"\\c\\f3_Roasted mutton with crust", "\\c\\f1_Roasted mutton with a mint-chevil-lard crust"},
    {"\\c\\f3_Roasted suckling pig with breadcrumbs cake",
     "\\c\\f1_Leg of suckling pig fried in lard, served with crispy breadcrumbs cake and various mustards"},
    {"\\c\\f3_Cooked meat with sausage and pickled cabbage",
     "\\c\\f1_A splendid dish of red and liver sausages, made from freshly slaughtered pigs, around a "
     "knockle of "
     "pork and served with pickled cabbage"},
    {"\\c\\f3_Roast pork served with pickled cabbage", "\\c\\f1_Grilled salt meat, smoked in pine twigs"},
    {"\\c\\f3_A royal meal of eggs", "\\c\\f1_Egg pastry rolls filled with spicy game"},
    {"\\c\\f3_Pancake with cranberry filling",
     "\\c\\f1_Poultry in calvados in a coat of fine pancake pastry, served with cranberry sauce"},
    {"\\c\\f3_Egg ragoue", "\\c\\f1_Egg ragoue slight mustard note, served on toast"},
    {"\\c\\f3_Mangold vegetable and leak",
     "\\c\\f1_Mangold and leak braised in onion and lard drippings and seasoned with basil"},
    {"\\c\\f3_White cabbage with bacon",
     "\\c\\f1_Steamed white cabbage, served with cubed belly pork and onions"},
    {"\\c\\f3_Fried noodles", "\\c\\f1_Noodles fried in a pan with lard and fresh parsley"},
};

intptr_t Handle(CMemoryTexture* texture) { return reinterpret_cast<intptr_t>(texture); }

// The fourth parameter defaults to 0 because only the delivery order needs it; the outrigger and
// move commands fit in three.
void Post(uint32_t type, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4 = 0) {
    GameCommand cmd;
    cmd.type = type;
    cmd.p1 = p1;
    cmd.p2 = p2;
    cmd.p3 = p3;
    cmd.p4 = p4;
    static_cast<void>(g_GameSession.PostCommand(cmd));
}

// Indexes the goods table directly, so callers must pass a valid good. ComposeNotices replaces an
// out-of-range good with 0 before calling.
const char* UnitIcon(int good) { return g_GoodIsBarrel[good] ? "\\t16030_" : "\\t16031_"; }

// A frame of a registered texture at its own size.
int32_t DrawFrameAt(intptr_t target, const CPackedTexture* texture, int32_t frame, int32_t x, int32_t y) {
    // The return value is the width drawn, which DrawIconRow adds to its x position. A missing
    // texture, a missing frame or an empty rectangle draws nothing and returns 0, so the row
    // simply closes up.
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    if (!texture || !texture->GetFrame(frame, &image, &rect) || rect.width <= 0 || rect.height <= 0)
        return 0;
    // Untinted, whatever colour the last text left behind.
    const intptr_t oldSource = dod_SetRenderSource(Handle(image));
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    dod_DrawBitmapRect(rect.x, rect.y, x, y, rect.width, rect.height);
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
    // The picture goes to whatever render destination is currently set, not to this parameter,
    // which is why DrawBoard can pass 0.
    static_cast<void>(target);
    return rect.width;
}

}  // namespace

// ---- the page rules that need no window ----

int TownHallDishOfDay(int town, uint32_t tick) {
    // The day shifts the dish by town + 1 places, modulo 31. Town 4 on day 33 gives 4 + 2 * 5 + 2
    // = 16, and on the next day 21. As 31 is prime, a town passes through all 31 dishes in 31 days
    // unless town + 1 is a multiple of 31. The 64-bit types keep the sum from overflowing.
    const int64_t t = town;
    const int64_t d = tick / kTicksPerDay;
    return static_cast<int>((t + (d % 31) * (t + 1) + t / 2) % 31);
}

// An index outside 0 to 30 yields an empty string instead of reading beyond the table.
const char* TownHallDishTitle(int dish) { return dish >= 0 && dish < 31 ? kDishes[dish].title : ""; }

const char* TownHallDishText(int dish) { return dish >= 0 && dish < 31 ? kDishes[dish].text : ""; }

// Derives the wanted level, the weekly pay and the required weapon strength from the mean strength
// and the town's size. With a mean of 100 and 3000 inhabitants the level is 22 + 2 = 24, the pay
// 30 + 240 + 100 = 370 and the required strength 9 + 86 + 1 = 96.
HarbourGuardTerms ComputeHarbourGuardTerms(int32_t meanStrength, int32_t population) {
    HarbourGuardTerms terms;
    // Strengths below 9 are lifted to 9, as the square root below would otherwise get a negative
    // number. This also covers the -1 that ComposeOutrigger starts with.
    const int32_t s = std::max(meanStrength, 9);
    // The level never falls below 20, so even the weakest mean leads to a required strength of 9 +
    // 57 + 1 = 67.
    terms.level = std::max(static_cast<int32_t>(std::sqrt((s - 9) * 5.6)) + 2, 20);
    terms.pay = static_cast<uint16_t>(population / 100 + 10 * terms.level + 100);
    // Takes off the 2 added to the level, so that the next line can reverse the square root and
    // turn the level back into a strength. Change both formulas together.
    const int32_t step = terms.level - 2;
    terms.required = 9 + static_cast<int32_t>(step * step / 5.6) + 1;
    return terms;
}

int32_t MovingFee(int32_t companyValue) {
    // A company in debt would be paid for moving: the fee never goes below 0.
    const double fee = companyValue * 0.1327;
    // Clamping happens before the cast, so the conversion always gets a value that fits. A company
    // value of 100000 costs 13270, and the upper limit takes effect at roughly 7.5 million.
    return static_cast<int32_t>(std::clamp(fee, 0.0, 1000000.0));
}

// Turns a number of votes into picture codes, one full icon for each five votes and a partial icon
// for the rest. A count of 13 gives two full icons and the one for three.
std::string VoteIcons(int count, bool election) {
    const int limit = election ? 16 : 21;
    // From the limit on, the row stops growing: three full icons for an election, four otherwise.
    // The limits lie one above 15 and 20, the counts that fill those rows exactly.
    if (count >= limit)
        return election ? "\\t32010_\\t32010_\\t32010_" : "\\t32010_\\t32010_\\t32010_\\t32010_";
    std::string icons;
    for (int i = 0; i < count / 5; ++i)
        icons += "\\t32010_";
    static const char* const kPartial[5] = {"", "\\t32006_", "\\t32007_", "\\t32008_", "\\t32009_"};
    // The test keeps a negative count from producing a negative array index; together with the
    // loop, which then does not run, the result is an empty string.
    return icons + kPartial[count > 0 ? count % 5 : 0];
}

// ---- the window ----

CTownHallParchment::CTownHallParchment() : CBuildingWindow("CTownHallParchment") {
    // Buttons stay hidden until Open shows the close button and a page shows its own controls.
    for (int i = 0; i < 12; ++i)
        Buttons(i)->SetVisible(false);
}

CTownHallParchment::~CTownHallParchment() {
    // Close also frees the picture and clears the pointer, so this branch is reached only when the
    // window is destroyed without a Close after its last Open.
    if (m_rating) {
        // The text picture table must drop its entry before the texture is freed, otherwise the
        // entry would outlive the picture it refers to.
        ForgetTextPicture(m_rating);
        dod_FreeMemoryTexture(m_rating);
    }
}

std::string CTownHallParchment::GetClassName() const { return "CTownHallParchment"; }

// Gives the loops in this class one numbering for the buttons. The close button has to stay at
// index 0, because loops starting at 1 hide the page controls and leave it alone. The index is not
// checked and must lie between 0 and 11.
CViperButton* CTownHallParchment::Buttons(int i) {
    CViperButton* const buttons[12] = {&m_close,      &m_move,      &m_postGuard, &m_postNewGuard,
                                       &m_guardMinus, &m_guardPlus, &m_accept,    &m_noticeMinus,
                                       &m_noticePlus, &m_vote,      &m_yes,       &m_no};
    return buttons[i];
}

bool CTownHallParchment::LoadFromIni(const char* file, int32_t section) {
    CBuildingWindow::LoadFromIni(file, section);
    m_close.LoadFromIni(kButtonsIni, kCloseTemplate);
    m_close.SetVisible(false);
    // The texture list is loaded once, however often this is called, until ReleaseControls clears
    // the flag. A failed load leaves the flag false, so the next call tries again.
    if (file && !m_listLoaded) {
        m_listLoaded = g_TextureRegistry.LoadList(file, kBuildingWindowList);
        // Kept because ReleaseControls has to name the same file when it releases the list.
        m_listFile = file;
    }
    return true;
}

bool CTownHallParchment::SaveToIni(const char*, int32_t) { return false; }

// Runs on each Open, ahead of PlaceControls, which needs the buttons' final widths to centre and
// right-align them.
void CTownHallParchment::CopyControls() {
    const auto copy = [](int n, CViperButton& button, const char* caption) {
        g_SharedButtons[n].CopyTo(&button);
        button.SetText(caption);
    };
    copy(kWideTemplate, m_move, "Move");
    copy(kWideTemplate, m_postGuard, "Post outrigger");
    copy(kWideTemplate, m_postNewGuard, "Post new outrigger");
    copy(kStepTemplate, m_guardMinus, "-");
    copy(kStepTemplate, m_guardPlus, "+");
    copy(kWideTemplate, m_accept, "Accept order");
    copy(kStepTemplate, m_noticeMinus, "-");
    copy(kStepTemplate, m_noticePlus, "+");
    copy(kWideTemplate, m_vote, "Cast vote");
    g_SharedButtons[kCheckTemplate].CopyTo(&m_yes);
    g_SharedButtons[kCheckTemplate].CopyTo(&m_no);
    m_yes.SetType(kButtonCheck);
    m_no.SetType(kButtonCheck);
    m_yes.SetText("Yes");
    m_yes.SetCheckText("Yes");
    m_no.SetText("No");
    m_no.SetCheckText("No");
    // Each check box has its own value, so nothing here couples them; SetPage sets the two flags
    // to opposite states.
    m_yes.BindValue(&m_yesValue);
    m_no.BindValue(&m_noValue);
}

// Works in screen coordinates, as the buttons are separate entries on the top screen. The window
// must therefore have its final position first, and moving it later means calling this again.
void CTownHallParchment::PlaceControls() {
    const int32_t x = m_position.x, y = m_position.y, w = m_size.x, h = m_size.y;
    m_close.SetPosition(x + w - m_close.GetWidth() - 3, y + h - m_close.GetHeight() - 3, kDepth);
    const auto centred = [&](CViperButton& button) {
        button.SetPosition(x + (w - button.GetWidth()) / 2, y + kButtonRow, kDepth);
    };
    // These five buttons share one spot, so at most one of them may be visible at a time. The
    // notice steppers and the yes and no boxes share their places in the same way. SetPage keeps
    // this rule by hiding all page controls before a new page shows its own.
    centred(m_move);
    centred(m_postGuard);
    centred(m_postNewGuard);
    centred(m_accept);
    centred(m_vote);
    const auto pair = [&](CViperButton& left, CViperButton& right, int32_t inset, int32_t row) {
        left.SetPosition(x + inset, y + row, kDepth);
        right.SetPosition(x + w - right.GetWidth() - inset, y + row, kDepth);
    };
    pair(m_guardMinus, m_guardPlus, 50, kGuardStepRow);
    pair(m_noticeMinus, m_noticePlus, 100, kButtonRow);
    pair(m_yes, m_no, 100, kButtonRow);
}

void CTownHallParchment::Changed() { g_ScreenList.AddDirtyRect(ScreenRect()); }

// Asks for one more redraw on the next Tick by setting the day stamp back a full day, which makes
// Tick see a new day. The compose methods need this because they run inside Draw, where they find
// out that a stored value has changed.
void CTownHallParchment::ForceRedraw() {
    m_dayStamp = g_World.m_tick - kTicksPerDay;
    Changed();
}

// Without a valid page the window's own top edge is returned, so the table is not read out of
// range.
int32_t CTownHallParchment::TextTop() const {
    return m_page >= 0 && m_page < kPageCount ? m_position.y + kTextTops[m_page] : m_position.y;
}

void CTownHallParchment::Open() {
    AddToTopScreen(this);
    Point3 viewPos{};
    Point3 view{g_ScreenWidth, g_ScreenHeight, 0};
    // The window is centred over the town view if there is one, otherwise over the whole screen.
    if (CDrawable* townView = GetParchmentViews().townView) {
        townView->GetPosition(&viewPos);
        townView->GetSize(&view);
    }
    SetPosition(viewPos.x + (view.x - m_size.x) / 2, viewPos.y + (view.y - m_size.y) / 2, kDepth);
    CParchmentBase::Open();
    CopyControls();
    PlaceControls();
    // The flag keeps the buttons from being added a second time when Open is called again without
    // a Close in between.
    if (!m_controlsAdded) {
        for (int i = 0; i < 12; ++i)
            AddToTopScreen(Buttons(i));
        m_controlsAdded = true;
    }
    m_close.SetVisible(true);
    for (int i = 1; i < 12; ++i)
        Buttons(i)->SetVisible(false);
    SetVisible(true);
    const uint8_t town = ShownTown();
    // An invalid town number falls back to town 0, because m_town indexes g_Towns without another
    // check.
    m_town = town < kTownCount ? town : 0;
    m_corners = g_TextureRegistry.Find(kCornerTexture);
    m_tiles = g_TextureRegistry.Find(kTileTexture);
    m_seal = g_TextureRegistry.Find(kSealTexture);
    m_notice = kNone;
    // No page is shown until SetPage is called, so the first Draw after opening may paint neither
    // banner nor text.
    m_page = PAGE_NONE;
    if (!m_rating)
        m_rating = dod_CreateMemoryTexture(kRatingWidth, kRatingHeight, kRatingFormat);
    // Texts name the picture by its id in the text picture table, never by its address.
    m_ratingId = TextPictureId(m_rating);
    // Real levels start at 20, so 0 makes the first ComposeOutrigger paint the rating into the
    // newly created picture.
    m_level = 0;
    Changed();
}

// Can be called when the window is not open: the base class is closed only if needed, and the
// remaining steps just put the state back to closed.
void CTownHallParchment::Close() {
    if (IsOpen())
        CParchmentBase::Close();
    RemoveFromTopScreen(this);
    for (int i = 0; i < 12; ++i) {
        RemoveFromTopScreen(Buttons(i));
        // The result is dropped on purpose. The call uses up a click that is still pending, so
        // that it cannot take effect when the window is opened again.
        Buttons(i)->WasClicked();
        Buttons(i)->SetVisible(false);
    }
    m_controlsAdded = false;
    m_close.SetState(kStateNeutral);
    SetVisible(false);
    m_page = PAGE_NONE;
    if (m_rating) {
        ForgetTextPicture(m_rating);
        dod_FreeMemoryTexture(m_rating);
        // A null pointer tells Open to create a new picture and keeps the destructor from freeing
        // this one twice.
        m_rating = nullptr;
    }
    m_ratingId = 0;
    m_level = 0;
    if (g_TownHallPage) {
        const int32_t state = g_TownHallPage->GetMenuState();
        // The menu page is switched away only while it is opening or open; if it is already on its
        // way out, it is left alone.
        if (state == kMenuOpening || state == kMenuOpen)
            CMenuBase::SwitchTo(nullptr, 0);
    }
}

// Closes the window first, since Close still works with the buttons, and only then resets them and
// releases the texture list.
void CTownHallParchment::ReleaseControls() {
    if (IsVisible())
        Close();
    for (int i = 0; i < 12; ++i)
        Buttons(i)->Reset();
    m_suitable.clear();
    // Clearing alone would keep the vector's memory, so this asks for it to be given back.
    m_suitable.shrink_to_fit();
    m_page = PAGE_NONE;
    if (m_listLoaded)
        g_TextureRegistry.ReleaseList(m_listFile.c_str(), kBuildingWindowList);
    m_listLoaded = false;
    // These pointers come from the registry and must not be used once the list is released. Open
    // looks them up again.
    m_corners = m_tiles = m_seal = nullptr;
}

// Takes the window's rectangle out of the clipping area, so that whatever is drawn afterwards does
// not paint over the parchment.
void CTownHallParchment::ExcludeFromClip() {
    if (!IsVisible())
        return;
    const DodRect rect = ScreenRect();
    dod_SubClipRect_4i(rect.left, rect.top, rect.right, rect.bottom);
}

// Deliberately does nothing; the window reports its own dirty area through Changed.
void CTownHallParchment::InvalidateRect(const DodRect&) {}

void CTownHallParchment::SetPage(int page) {
    // A number outside the page range selects no page at all.
    m_page = page >= 0 && page < kPageCount ? page : PAGE_NONE;
    m_close.SetVisible(true);
    // The flag's meaning depends on the page. On the notices page it says that an order has been
    // answered, on the move page that the button was pressed, and on the town info page that the
    // player stands for election.
    m_pageFlag = 0;
    m_accepted = 0;
    m_guardSeen = -1;
    m_dayStamp = g_World.m_tick;
    // Hides everything but the close button. The compose methods show what their page needs on the
    // next Draw.
    for (int i = 1; i < 12; ++i)
        Buttons(i)->SetVisible(false);
    switch (m_page) {
    // 0xFFFF stands for no ship, which makes ComposeOutrigger pick the first suitable one.
    case PAGE_OUTRIGGER: m_candidateShip = 0xFFFF; break;
    // kNone means that no move has been ordered yet; any other value makes ComposeMove show the
    // farewell text.
    case PAGE_MOVE: m_oldHomeTown = kNone; break;
    case PAGE_TOWN_INFO: {
        // The owner check comes before the cast, since only a trader's number may be used for the
        // lookup. Otherwise the pointer stays null and the player counts as not standing.
        CTrader* me =
            IsTraderOwner(LocalPlayer()) ? g_World.GetTrader(static_cast<uint16_t>(LocalPlayer())) : nullptr;
        const bool stands = me && me->IsElectionCandidate() != 0;
        m_pageFlag = stands ? 1 : 0;
        m_yesValue.SetFlag(stands);
        m_noValue.SetFlag(!stands);
        break;
    }
    case PAGE_CONFERENCE:
        std::fill(std::begin(m_votes), std::end(m_votes), uint8_t{0});
        m_hoveredOption = kNone;
        m_chosenOption = kNone;
        m_voted = false;
        break;
    default: break;
    }
    if (m_page >= 0)
        PageLinks().panel->SetCurtain(static_cast<uint16_t>(kTextTops[m_page]));
    Changed();
}

// Handles the clicks for the current page, then the change of day, then the close button. Closing
// comes last because it resets the page and discards clicks.
void CTownHallParchment::Tick() {
    switch (m_page) {
    case PAGE_NOTICES: TickNotices(); break;
    case PAGE_OUTRIGGER: TickOutrigger(); break;
    case PAGE_MOVE: TickMove(); break;
    case PAGE_TOWN_INFO: TickTownInfo(); break;
    case PAGE_CONFERENCE: TickConferenceRoom(); break;
    default: break;
    }
    // Compares whole days rather than ticks, so an idle window is redrawn once when the date
    // changes and not on every call. ForceRedraw relies on this test.
    if (g_World.m_tick / kTicksPerDay != m_dayStamp / kTicksPerDay) {
        m_dayStamp = g_World.m_tick;
        Changed();
    }
    if (m_close.WasClicked())
        Close();
}

// ---- notices (page 0) ----

bool CTownHallParchment::IsNoticeEmpty(int i) const {
    // A slot is free when its town number is invalid. An index outside the board counts as empty
    // too, so callers need no range check of their own.
    return i < 0 || i >= kNoticeCount || g_World.m_deliveryOffers[i].m_town >= kTownCount;
}

// Walks round the board in the given direction, skips empty slots and returns the first notice
// found. If there is no other, the current one comes back, which ComposeNotices uses to detect a
// single notice.
uint8_t CTownHallParchment::StepNotice(int direction) const {
    for (int k = 1; k < kNoticeCount; ++k) {
        // The second modulo brings negative results back into range: one step back from slot 0
        // gives -1, which becomes the last slot.
        const int i = ((m_notice + direction * k) % kNoticeCount + kNoticeCount) % kNoticeCount;
        if (!IsNoticeEmpty(i))
            return static_cast<uint8_t>(i);
    }
    return m_notice;
}

void CTownHallParchment::TickNotices() {
    // The click is read first, so it is used up even when the notice has vanished in the meantime.
    if (m_accept.WasClicked() && !IsNoticeEmpty(m_notice)) {
        const TownDeliveryOffer& offer = g_World.m_deliveryOffers[m_notice];
        const CTrader* me =
            IsTraderOwner(LocalPlayer()) ? g_World.GetTrader(static_cast<uint16_t>(LocalPlayer())) : nullptr;
        // A player without a trader record is refused in the same way as one with too little
        // reputation.
        if (!me || me->m_reputation < kMinimumFame) {
            m_accepted = 0;
        } else {
            // The details are copied because the confirmation is drawn later, when the slot on the
            // board may already hold something else.
            m_acceptedGood = offer.m_good;
            m_acceptedTown = offer.m_town;
            m_acceptedAmount = offer.m_amount;
            m_acceptedBonus = offer.m_flag != 0 ? 1 : 0;
            SplitDate(offer.m_dueTick, m_dueDay, m_dueMonth, m_dueYear);
            // Picks the contact person from the offer itself, so the same offer seen in the same
            // town always gives the same slot. Good 3, town 5 and amount 30 add up to 38, which
            // leaves 2: the first name is entry 2 and the family name entry 4 + 2 = 6.
            const int slot = (offer.m_good + m_town + offer.m_amount) % 4;
            const TownCouncil& contacts = g_Towns[offer.m_town].m_council;
            m_contactFirst = contacts.m_furtherNames[slot];
            m_contactFamily = contacts.m_furtherNames[4 + slot];
            // Packs four values into one word, lowest byte first: town, good, first name, family
            // name. Town 2, good 5 and names 1 and 3 give 0x03010502.
            const uint32_t p1 = offer.m_town | (offer.m_good << 8) | (m_contactFirst << 16) |
                                (static_cast<uint32_t>(m_contactFamily) << 24);
            // The price takes the low 16 bits, the player's number the next eight and the bonus
            // flag the top byte. The masks keep a large price or player number from spilling into
            // its neighbour.
            const uint32_t p4 = (static_cast<uint32_t>(offer.m_price) & 0xFFFFu) |
                                ((LocalPlayer() & 0xFFu) << 16) |
                                (static_cast<uint32_t>(m_acceptedBonus) << 24);
            // Setting the low eight bits moves the due time to the end of its block of 256 ticks,
            // so 0x1234 becomes 0x12FF. The multiplication puts the amount into both halves of the
            // word: 30 becomes 0x001E001E.
            Post(CMD_ACCEPT_DELIVERY, p1, offer.m_dueTick | 0xFFu,
                 static_cast<uint32_t>(offer.m_amount) * 0x10001u, p4);
            m_accepted = 1;
        }
        if (g_TownHallPage)
            g_TownHallPage->ClearSelection();
        // Set for a refusal as well, so the answer replaces the notice either way and stays until
        // SetPage is called again.
        m_pageFlag = 1;
        Changed();
    }
    if (m_noticeMinus.WasClicked()) {
        m_notice = StepNotice(-1);
        ForceRedraw();
    }
    if (m_noticePlus.WasClicked()) {
        m_notice = StepNotice(1);
        ForceRedraw();
    }
}

void CTownHallParchment::ComposeNotices(std::vector<TownHallParagraph>& out) {
    // Once an order has been answered, this shows the outcome from the copied fields and no longer
    // looks at the board.
    if (m_pageFlag) {
        m_accept.SetVisible(false);
        m_noticeMinus.SetVisible(false);
        m_noticePlus.SetVisible(false);
        if (m_accepted) {
            out.push_back({"\\c\\f1_Order accepted"});
            const int good = m_acceptedGood < kTradeGoodsCount ? m_acceptedGood : 0;
            out.push_back({Format(
                "\\f1_Meet %s %s in the %s in %s %u-%u-%u, in order to deliver %d%s %s.",
                g_NameGenerator.GetFirstName(m_contactFirst), g_NameGenerator.GetFamilyName(m_contactFamily),
                MissionTavernNames[m_acceptedTown % kTownCount], GetTownName(m_acceptedTown), m_dueMonth,
                m_dueDay, m_dueYear, m_acceptedAmount, UnitIcon(good), g_GoodNames[good])});
            if (m_acceptedBonus)
                out.push_back({"\\f1_You will get the bonus after supplying all the goods demanded."});
        } else {
            out.push_back({"\\c\\f1_Order will not be granted"});
            out.push_back({"\\f1_You are held to be not reliable enough to get this order."});
        }
        return;
    }
    // The chosen notice can disappear while the window is open, and none is chosen right after
    // opening. In both cases the first filled slot takes over.
    if (IsNoticeEmpty(m_notice)) {
        uint8_t first = kNone;
        for (int i = 0; i < kNoticeCount && first == kNone; ++i)
            if (!IsNoticeEmpty(i))
                first = static_cast<uint8_t>(i);
        // The selection changes in the middle of a Draw, so another one is requested.
        if (first != m_notice)
            ForceRedraw();
        m_notice = first;
    }
    if (m_notice == kNone) {
        // No notice at all: the window shows no page rather than an empty board.
        m_page = PAGE_NONE;
        return;
    }
    const TownDeliveryOffer& offer = g_World.m_deliveryOffers[m_notice];
    // An unknown good is shown as good 0, which keeps the name and unit tables from being read out
    // of range.
    const int good = offer.m_good < kTradeGoodsCount ? offer.m_good : 0;
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    SplitDate(offer.m_dueTick, day, month, year);
    const char* town = GetTownName(offer.m_town);
    // A bonus offer names the total as well as the unit price: 20 units at 150 are announced as
    // 3000, equal to 150 each. The price guarantee in the other branch gives the unit price alone.
    if (offer.m_flag) {
        out.push_back({Format("\\c\\f1_Bonus for %s in %s", g_GoodNames[good], town)});
        out.push_back(
            {Format("\\f1_The high demand for %s is not covered in our town. We are therefore offering "
                    "the trader who can supply us by %d-%d with %d%s, a fixed price of %d\\C (equals "
                    "%d\\C per \\%c).",
                    g_GoodNames[good], month, day, offer.m_amount, UnitIcon(good),
                    offer.m_amount * offer.m_price, offer.m_price, g_GoodIsBarrel[good] ? 'B' : 'L')});
    } else {
        out.push_back({Format("\\c\\f1_Price guarantee for %s in %s", g_GoodNames[good], town)});
        out.push_back(
            {Format("\\f1_The town %s herewith announces that for a price guarantee of will be granted "
                    "for %s %d\\C %s. This guarantee is valid for a delivery of %d%s. The goods must be "
                    "delivered by %d-%d.",
                    town, g_GoodNames[good], offer.m_price, g_GoodIsBarrel[good] ? "barrel" : "load",
                    offer.m_amount, UnitIcon(good), month, day)});
    }
    m_accept.SetVisible(true);
    m_noticeMinus.SetVisible(true);
    m_noticePlus.SetVisible(true);
    // With a single notice on the board the step buttons remain visible but cannot be used.
    const bool another = StepNotice(1) != m_notice;
    m_noticeMinus.SetEnabled(another);
    m_noticePlus.SetEnabled(another);
}

// Draws the board tile by tile, puts the seal on top and returns through the last parameter the
// area left for text.
void CTownHallParchment::DrawBoard(int32_t x, int32_t y, int32_t columns, int32_t rows, DodRect* text) const {
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t px = x + c * kBoardTile, py = y + r * kBoardTile;
            const bool top = r == 0, bottom = r == rows - 1, left = c == 0, right = c == columns - 1;
            if ((top || bottom) && (left || right)) {
                // The corner texture holds its frames in the order top left, top right, bottom
                // left, bottom right, so the bottom right corner is 2 + 1 = 3.
                DrawFrameAt(0, m_corners, (bottom ? 2 : 0) + (right ? 1 : 0), px, py);
                continue;
            }
            // Inner tiles repeat a pattern of three by three frames from 30 to 38: row 4, column 5
            // gives 30 + 3 * 1 + 2 = 35. The branches below replace this on the edges, where three
            // frames alternate along each side.
            int32_t image = 30 + 3 * (r % 3) + c % 3;
            if (top)
                image = 10 + c % 3;
            else if (bottom)
                image = 21 + c % 3;
            else if (left)
                image = 14 + r % 3;
            else if (right)
                image = 17 + r % 3;
            DrawFrameAt(0, m_tiles, image, px, py);
        }
    }
    // The seal starts 80 pixels in from the lower right corner. The text area ends 96 pixels above
    // the lower edge, so its bottom lies 16 pixels above the seal.
    DrawFrameAt(0, m_seal, 0, x + columns * kBoardTile - 80, y + rows * kBoardTile - 80);
    *text = {x + 16, y + 16, x + columns * kBoardTile - 16, y + rows * kBoardTile - 96};
}

// ---- outrigger (page 1) ----

void CTownHallParchment::UpdateRatingPicture() {
    if (!m_rating)
        return;
    // The old rating is wiped first, since a shorter one would leave parts of it visible. Rows are
    // cleared by the pitch, which can be wider than the picture.
    TextureLockRecord record{};
    if (dod_LockTexture(Handle(m_rating), &record, 2)) {
        if (record.pixels && record.pitch > 0)
            for (int32_t y = 0; y < record.height; ++y)
                std::memset(static_cast<uint8_t*>(record.pixels) + static_cast<size_t>(y) * record.pitch, 0,
                            static_cast<size_t>(record.pitch));
        dod_UnlockTexture(Handle(m_rating));
    }
    // Without the ship menu there is nothing to draw the rating with, and the picture stays blank.
    if (!g_ShipMenu)
        return;
    // This runs in the middle of Draw, which has its own destination and clipping. Clipping meant
    // for the screen must not cut the picture, and all three settings are put back in reverse
    // order so the page can go on drawing.
    const int32_t oldMode = dod_Set2dClippingMode(0);
    const intptr_t oldDest = dod_SetRenderDest(Handle(m_rating));
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    g_ShipMenu->DrawRating(Handle(m_rating), {0, 0, 0}, m_required);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
    dod_Set2dClippingMode(oldMode);
}

// Builds the text code that embeds the rating picture, or an empty string while there is no
// picture id.
std::string CTownHallParchment::RatingCode() const {
    const std::string code = m_ratingId ? "\\h" + std::to_string(m_ratingId) + "_" : "";
    // Adds a space on both sides for levels above 48 and for those ending in 9, such as 29 or 39;
    // level 24 gets none.
    return m_level > 48 || m_level % 10 == 9 ? " " + code + " " : code;
}

// Works out the terms, describes the present guard and then offers the player's ships. The outcome
// is kept in m_guardState: 0 means a suitable guard of another owner, 1 a vacant post or a guard
// that is too weak, 2 a suitable guard of the player's own.
void CTownHallParchment::ComposeOutrigger(std::vector<TownHallParagraph>& out) {
    int32_t mean = -1;
    // Called here for the value it writes to mean. Should that stay at -1, the terms are computed
    // as for the lowest strength.
    g_Fleet.EquipShip(0xFFFF, &mean, 0);
    const CTown& town = g_Towns[m_town];
    const HarbourGuardTerms terms = ComputeHarbourGuardTerms(mean, town.m_population);
    m_guardPay = terms.pay;
    m_required = terms.required;
    // The required strength depends on the level alone, so the picture needs repainting only when
    // the level changes and not on each Draw.
    if (terms.level != m_level) {
        m_level = terms.level;
        UpdateRatingPicture();
    }
    const char* townName = GetTownName(m_town);
    const uint16_t guard = town.m_harbourGuardShip;
    // A number beyond the end of the fleet means that the post is vacant.
    const CShip* guardShip = guard < g_Fleet.m_ships.size() ? g_Fleet.GetShip(guard) : nullptr;
    if (!guardShip) {
        out.push_back(
            {Format("\\f1_The town of %s is looking for an outrigger to guard the harbour. The ship must "
                    "be suitable as konvoi leader and armed to weapons strength of%s. The weekly pay is "
                    "%d\\C.",
                    townName, RatingCode().c_str(), m_guardPay)});
        m_guardState = 1;
    } else if (guardShip->m_weaponStrength < m_required) {
        out.push_back(
            {Format("\\f1_Because the %s is unsuitable, the town of %s is looking for a new ship for "
                    "guarding the harbour. The ship must be suitable as orlogship and weaponry strength "
                    "of%s. The weekly pay amounts to %d\\C.",
                    guardShip->m_name, townName, RatingCode().c_str(), m_guardPay)});
        m_guardState = 1;
    } else {
        out.push_back({Format("\\f1_The town %s is already has an outrigger.", townName)});
        const CTrader* owner =
            IsTraderOwner(guardShip->m_owner) ? g_World.GetTrader(guardShip->m_owner) : nullptr;
        std::string rank, title, first, family;
        if (owner) {
            rank = RankWord(owner->GetRankLevel());
            title = TitleOf(*owner);
            first = owner->m_firstName ? owner->m_firstName : "";
            family = owner->m_familyName ? owner->m_familyName : "";
        }
        out.push_back({Format("%s %s %s %s %s %s %s %s", "\\f1_The",
                              CNameGenerator::GetShipClassName(guardShip->m_class), guardShip->m_name, "the",
                              rank.c_str(), title.c_str(), first.c_str(), family.c_str())});
        TownHallParagraph icons;
        // A paragraph with a ship number is drawn as a row of icons instead of text.
        icons.iconShip = guard;
        out.push_back(icons);
        if (guardShip->m_owner == LocalPlayer()) {
            out.push_back({Format("\\f1_The weekly pay for the %s is %d\\C.", guardShip->m_name,
                                  town.m_harbourGuardPay)});
            m_guardState = 2;
            // A replacement for the player's own guard has to be stronger, so the limit rises by
            // one: a guard of strength 80 asks for 81. The next Draw sets the limit from the terms
            // again.
            m_required = guardShip->m_weaponStrength + 1;
        } else {
            m_guardState = 0;
        }
    }
    if (m_guardState == 0) {
        m_postGuard.SetVisible(false);
        m_postNewGuard.SetVisible(false);
        m_guardMinus.SetVisible(false);
        m_guardPlus.SetVisible(false);
        return;
    }
    m_suitable = g_Fleet.ListTraderShipsInTown(static_cast<uint16_t>(LocalPlayer()),
                                               static_cast<uint8_t>(m_town), kListKindGuard, m_required);
    const bool any = !m_suitable.empty();
    if (any) {
        // The list is rebuilt on each Draw. The player's choice is kept as long as that ship is
        // still listed, otherwise the first ship takes its place.
        if (std::find(m_suitable.begin(), m_suitable.end(), m_candidateShip) == m_suitable.end())
            m_candidateShip = m_suitable.front();
        out.push_back({"\\f1_You have the following suitable ships at anchor in port:"});
        const CShip* ship = g_Fleet.GetShip(m_candidateShip);
        out.push_back(
            {Format("\\c\\f1_%s %s", CNameGenerator::GetShipClassName(ship->m_class), ship->m_name)});
        TownHallParagraph icons;
        icons.iconShip = m_candidateShip;
        out.push_back(icons);
        m_guardMinus.SetEnabled(m_suitable.size() >= 2);
        m_guardPlus.SetEnabled(m_suitable.size() >= 2);
    } else {
        // Clearing the choice makes TickOutrigger ignore a click on either post button.
        m_candidateShip = 0xFFFF;
        out.push_back({m_guardState == 1 ? "\\f1_You have no suitable ship at anchor in port."
                                         : "\\f1_You do not have a better ship at anchor in port."});
    }
    m_guardMinus.SetVisible(any);
    m_guardPlus.SetVisible(any);
    m_postGuard.SetVisible(m_guardState == 1);
    m_postNewGuard.SetVisible(m_guardState == 2);
    m_postGuard.SetEnabled(any);
    m_postNewGuard.SetEnabled(any);
}

void CTownHallParchment::TickOutrigger() {
    // Both buttons are read into variables first. Testing them directly in the condition would
    // skip the second read when the first is true and leave its click pending.
    const bool post = m_postGuard.WasClicked();
    const bool postNew = m_postNewGuard.WasClicked();
    if ((post || postNew) && m_candidateShip != 0xFFFF) {
        // Sends the pay that the last Draw announced, along with the town and the chosen ship.
        Post(CMD_HIRE_HARBOUR_GUARD, static_cast<uint32_t>(m_town), m_candidateShip, m_guardPay);
        m_guardSeen = -2;
        ForceRedraw();
    }
    // Moves the choice through the suitable ships and wraps at both ends: with three ships, one
    // step back from the first gives (-1 % 3 + 3) % 3 = 2, the last. A ship no longer on the list
    // is replaced by the first.
    const auto step = [&](int direction) {
        if (m_suitable.empty())
            return;
        const auto it = std::find(m_suitable.begin(), m_suitable.end(), m_candidateShip);
        if (it == m_suitable.end()) {
            m_candidateShip = m_suitable.front();
        } else {
            const int n = static_cast<int>(m_suitable.size());
            const int i = static_cast<int>(it - m_suitable.begin());
            m_candidateShip = m_suitable[static_cast<size_t>(((i + direction) % n + n) % n)];
        }
        ForceRedraw();
    };
    if (m_guardMinus.WasClicked())
        step(-1);
    if (m_guardPlus.WasClicked())
        step(1);
}

// Draws weapon strength, hull condition and crew from left to right, each part starting where the
// previous one ended.
void CTownHallParchment::DrawIconRow(intptr_t target, int32_t x, int32_t y, uint16_t index) const {
    const CShip* ship = g_Fleet.GetShip(index);
    if (!ship)
        return;
    // Whole percent, rounded down: 45 of 60 gives 75. A ship without a maximum hull shows 0
    // instead of dividing by zero.
    const int32_t condition = ship->m_maxHull > 0 ? ship->m_hull * 100 / ship->m_maxHull : 0;
    x += DrawFrameAt(target, g_TextureRegistry.Find(kWeaponIcon), 0, x, y) + 4;
    if (g_ShipMenu)
        x += g_ShipMenu->DrawRating(target, {x, y + 2, 0}, ship->m_weaponStrength);
    x += 16;
    x += DrawFrameAt(target, g_TextureRegistry.Find(kConditionIcon), 0, x, y) + 4;
    const std::string percent = Format("%d%%", condition);
    DrawTextIn(target, 1, x, y + 2, percent.c_str(), kAlignLeft, kBlack);
    // The percentage gets a fixed width of 56 pixels, so the crew icon does not shift with the
    // number of digits.
    x += 56;
    x += DrawFrameAt(target, g_TextureRegistry.Find(kCrewIcon), 0, x, y) + 4;
    DrawTextIn(target, 1, x, y + 2, Format("%d", ship->m_crew).c_str(), kAlignLeft, kBlack);
}

// ---- move (page 2) ----

void CTownHallParchment::ComposeMove(std::vector<TownHallParagraph>& out) {
    const CTrader* me =
        IsTraderOwner(LocalPlayer()) ? g_World.GetTrader(static_cast<uint16_t>(LocalPlayer())) : nullptr;
    const char* town = GetTownName(m_town);
    // This must be tested first. Once the move has gone through, the town is the player's home,
    // and the next case would hide the farewell text.
    if (m_oldHomeTown != kNone) {
        out.push_back(
            {Format("\\f1_The cart is creaking under the burden of your belongings and the bulls are "
                    "breathing hard under the brutal whip of the coach driver. The previous business "
                    "activities of your hometown %s have reduced since the hanger-on has been on the "
                    "road.\\nThe fresh morning air signals your departure to %s - your new hometown.",
                    GetTownName(m_oldHomeTown), town)});
        return;
    }
    if (!me)
        return;
    if (me->m_homeTown == m_town) {
        out.push_back({Format("\\c\\f1_%s is already your hometown.", town)});
    } else if (m_pageFlag) {
        out.push_back({"\\f1_You do not have enough gold to pay for moving."});
    } else if (g_World.FindKontor(static_cast<uint16_t>(LocalPlayer()), static_cast<uint16_t>(m_town),
                                  false)) {
        const int32_t fee = MovingFee(me->m_companyValue);
        // The fee follows the company value and can change while the page is open. The stored
        // amount is the one TickMove checks and charges, so it is updated together with the text.
        if (fee != m_fee)
            ForceRedraw();
        m_fee = fee;
        out.push_back({Format("\\f1_Do you want to move to %s?", town)});
        out.push_back({Format("\\f1_The fees for moving amount to %d\\C.", m_fee)});
        m_move.SetVisible(true);
    } else {
        out.push_back(
            {Format("\\f1_You have to own a trading office in %s, if it is to become your hometown.", town)});
    }
}

void CTownHallParchment::TickMove() {
    if (!m_move.WasClicked())
        return;
    const CTrader* me =
        IsTraderOwner(LocalPlayer()) ? g_World.GetTrader(static_cast<uint16_t>(LocalPlayer())) : nullptr;
    if (me && static_cast<int32_t>(me->m_money) >= m_fee) {
        // The old home town is noted before the command is posted, because the trader's record
        // changes once the move is carried out.
        m_oldHomeTown = me->m_homeTown;
        Post(CMD_MOVE_HOME_TOWN, LocalPlayer(), static_cast<uint32_t>(m_town), static_cast<uint32_t>(m_fee));
    }
    m_move.SetVisible(false);
    // Set in both outcomes; whether m_oldHomeTown was filled decides which text ComposeMove shows.
    m_pageFlag = 1;
    Changed();
}

// ---- cellar (page 6) ----

void CTownHallParchment::ComposeCellar(std::vector<TownHallParagraph>& out) {
    // Depends on the town and the day alone, so the redraw at each change of day is enough to keep
    // the menu current.
    const int dish = TownHallDishOfDay(m_town, g_World.m_tick);
    out.push_back({"\\c\\f3_Especially recommended today in the town hall cellar"});
    out.push_back({TownHallDishTitle(dish)});
    out.push_back({TownHallDishText(dish)});
}

// ---- drawing ----

std::vector<TownHallParagraph> CTownHallParchment::ComposePage() {
    // Call this once per Draw, as the compose methods also change buttons and selections, and
    // ComposeNotices may even drop the page.
    std::vector<TownHallParagraph> out;
    switch (m_page) {
    case PAGE_NOTICES: ComposeNotices(out); break;
    case PAGE_OUTRIGGER: ComposeOutrigger(out); break;
    case PAGE_MOVE: ComposeMove(out); break;
    case PAGE_TOWN_INFO: ComposeTownInfo(out); break;
    case PAGE_LEAGUE_INFO: ComposeLeagueInfo(out); break;
    case PAGE_CONFERENCE: ComposeConferenceRoom(out); break;
    case PAGE_CELLAR: ComposeCellar(out); break;
    default: break;
    }
    return out;
}

void CTownHallParchment::Draw(intptr_t target, Point3) {
    if (!IsVisible())
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    // The page number is kept from before composing. Both values are tested below, so nothing is
    // painted if composing has just given up the page.
    const int32_t page = m_page;
    const std::vector<TownHallParagraph> paragraphs = ComposePage();
    if (page >= 0 && m_page >= 0) {
        m_text.DrawTitleBanner(kBanners[m_page], *this);
        int32_t x = m_position.x + 50, width = m_size.x - 100;
        int32_t y = TextTop();
        if (m_page == PAGE_NOTICES) {
            DodRect rect{};
            // The board covers as many whole tiles as fit: a free width of 300 pixels gives 9
            // columns, or 288 pixels. The text then uses the area DrawBoard reports instead of the
            // page's usual margins.
            DrawBoard(m_position.x + 50, m_position.y + kTextTops[0], (m_size.x - 100) / kBoardTile,
                      kBoardRows, &rect);
            x = rect.left;
            y = rect.top;
            width = rect.right - rect.left;
        }
        for (const TownHallParagraph& p : paragraphs) {
            // A paragraph may ask for a fixed height in the window; those after it continue from
            // there.
            if (p.top >= 0)
                y = m_position.y + p.top;
            // The place where the options begin is known only now, after the texts above have been
            // laid out.
            if (p.optionStart)
                m_optionTop = y;
            if (p.iconShip != 0xFFFF) {
                DrawIconRow(target, x, y, p.iconShip);
                y += 20;
                continue;
            }
            // The returned value is the height at which the next paragraph starts, so long texts
            // push the following ones down.
            y = m_text.Draw(p.text.c_str(), x, y, width, p.colour);
        }
    }
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
