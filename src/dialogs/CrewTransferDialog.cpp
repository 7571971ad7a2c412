/*
 * Moves captains, sailors and hand weapons between two ships by posting commands, leaving the ship
 * records themselves untouched. Open takes two ship indexes, checks the pair, places the window
 * with its buttons and shows them. From then on Tick closes the dialog once the pair has
 * separated, asks for a redraw when shown data changed, refreshes which buttons are enabled and
 * turns a click into a command. Draw looks the ships up again through the same indexes and takes
 * its text positions from the buttons, so it relies on the layout made by Open. Close hides and
 * unhooks the window but keeps the indexes, which Reset clears as well.
 */
#include "dialogs/CrewTransferDialog.h"

#include <cstdio>
#include <cstring>

#include "2DLib/AnimButton.h"
#include "2DLib/GameWindow.h"
#include "2DLib/SGLFont.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/InfoPageDraw.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/GameTime.h"
#include "files/IniCache.h"
#include "fleet/Captain.h"
#include "fleet/Convoy.h"
#include "fleet/Fleet.h"
#include "fleet/Ship.h"
#include "gamescreen/GameScreen.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "world/NameGenerator.h"
#include "world/World.h"

using namespace infopage;

CCrewTransferDialog* g_CrewTransferDialog = nullptr;

namespace {

constexpr int32_t kMoveTemplate = 2;
constexpr int32_t kCloseTemplate = 5;
// Bits of a ship's m_changeFlags that make Tick redraw the dialog; changes flagged only by other
// bits don't cause a redraw there.
constexpr uint16_t kShownChanges = 2 | 16;
// Cargo units that make up one weapon, used both for counting the pieces and for the free room a
// receiver must have.
constexpr int32_t kUnitsPerHandWeapon = 10;
// Indexed directly by CShip::Class(), so the order must match the class numbers, and a class
// outside 0 to 3 would read past the end.
const char* const kClassNames[4] = {"snaikka", "crayer", "cog", "holk"};

// Cuts the result at 159 characters, as the buffer also holds the terminator. Strings must be
// passed as C strings, since the arguments go straight to snprintf.
std::string Format(const char* format, auto... args) {
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

bool InPort(const CShip& ship) { return ship.m_state == 0 || ship.m_state == 1; }

// Draws nothing when the texture, its image or the frame is missing. The render source and
// constant colour are global to the drawing library, so both are put back for whatever is drawn
// next.
void DrawImage(const CPackedTexture* texture, int32_t frame, int32_t x, int32_t y) {
    TexRect rect{};
    if (!texture || !texture->GetImage() || !texture->GetRect(frame, &rect))
        return;
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(texture->GetImage()));
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    dod_DrawBitmapRect(rect.x, rect.y, x, y, rect.width, rect.height);
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
}

// Width of frame 0, or 0 without a texture, so that a missing picture takes no room in the layout
// apart from the fixed gaps.
int32_t ImageWidth(const CPackedTexture* texture) {
    TexRect rect{};
    return texture && texture->GetRect(0, &rect) ? rect.width : 0;
}

}  // namespace

// Window and buttons start hidden; Open refuses to run while the dialog is visible, so this is
// also what lets the first Open through.
CCrewTransferDialog::CCrewTransferDialog() : CDialogBG("CCrewTransferDialog") {
    m_closeButton.SetVisible(false);
    for (int r = 0; r < kRows; ++r) {
        m_left[r].SetVisible(false);
        m_right[r].SetVisible(false);
    }
    SetVisible(false);
}

CCrewTransferDialog::~CCrewTransferDialog() = default;

std::string CCrewTransferDialog::GetClassName() const { return "CCrewTransferDialog"; }

// A null file leaves the texture ids as they are and still counts as success; a missing key gives
// id 0.
bool CCrewTransferDialog::LoadFromIni(const char* file, int32_t section) {
    if (file) {
        const std::string name = "CrewTrans" + std::to_string(section);
        m_weaponsTexture = g_IniCache.GetInt(name.c_str(), "WaffenTexID", 0, file);
        m_crewTexture = g_IniCache.GetInt(name.c_str(), "CrewTexID", 0, file);
        m_bonusTexture = g_IniCache.GetInt(name.c_str(), "BonusTexID", 0, file);
    }
    return true;
}

bool CCrewTransferDialog::SaveToIni(const char*, int32_t) { return false; }

// The pair is kept as indexes and looked up on each call, so no ship pointer is held between
// frames. Callers have to test for null unless PairStillTogether has just succeeded.
const CShip* CCrewTransferDialog::ShipA() const { return g_Fleet.GetShip(m_shipA); }
const CShip* CCrewTransferDialog::ShipB() const { return g_Fleet.GetShip(m_shipB); }

bool CCrewTransferDialog::LeadsPublicConvoy(const CShip& ship) {
    const CConvoy* convoy = g_Fleet.GetConvoy(ship.m_convoy);
    return convoy && convoy->m_leader == ship.GetIndex() && (convoy->m_flags & CONVOY_PRIVATE) == 0;
}

// Adds up the units of all goods from GOOD_SWORD to GOOD_CARBINE before dividing, so remainders of
// different weapons count together: 6 units of one and 7 of another make 13, shown as 1 piece. The
// goods in that range must stay contiguous in the enumeration.
int32_t CCrewTransferDialog::HandWeapons(const CShip& ship) {
    int32_t units = 0;
    for (int good = GOOD_SWORD; good <= GOOD_CARBINE; ++good)
        units += ship.m_cargo[good];
    return units / kUnitsPerHandWeapon;
}

// True only if both ships exist, are in one of the two port states and share a valid town. The
// bound on the town keeps two ships with the same out-of-range town value from passing as
// neighbours.
bool CCrewTransferDialog::PairStillTogether() const {
    const CShip* a = ShipA();
    const CShip* b = ShipB();
    return a && b && InPort(*a) && InPort(*b) && a->m_currentTown == b->m_currentTown &&
           a->m_currentTown < kTownCount;
}

void CCrewTransferDialog::Open(uint16_t shipA, uint16_t shipB) {
    // Stored before the checks because ShipA, ShipB and PairStillTogether work from these members.
    m_shipA = shipA;
    m_shipB = shipB;
    const uint32_t local = LocalPlayer();
    const CShip* a = ShipA();
    const CShip* b = ShipB();
    // The order matters: PairStillTogether rules out null ships before the owners are read.
    if (IsVisible() || shipA == shipB || !PairStillTogether() || a->m_owner != local || b->m_owner != local)
        return;
    CParchmentBase::CloseTop();
    AddToTopScreen(this);
    const int32_t t = GetTileSize();
    CreateTileMap(kWidth, kHeight, false);
    SetSize(kWidth, kHeight, 0);
    // The window is centred in the town view if there is one, otherwise on the whole screen.
    DodRect area{0, 0, g_ScreenWidth, g_ScreenHeight};
    if (CDrawable* view = GetParchmentViews().townView) {
        Point3 at{};
        view->GetPosition(&at);
        area = {at.x, at.y, at.x + view->GetWidth(), at.y + view->GetHeight()};
    }
    // Rounds x towards zero to a multiple of 4: in an area from 0 to 1030, (1030 - 416) / 2 is
    // 307, which becomes 304.
    const int32_t x = (area.left + (area.right - area.left - kWidth) / 2) / 4 * 4;
    const int32_t y = area.top + (area.bottom - area.top - kHeight) / 2;
    SetPosition(x, y, 0);
    g_SharedButtons[kCloseTemplate].CopyTo(&m_closeButton);
    const Point3 offset = g_CloseButtonOffset ? *g_CloseButtonOffset : Point3{-40, 8, 0};
    m_closeButton.SetPosition(x + kWidth + offset.x, y + offset.y, 1);
    AddToTopScreen(&m_closeButton);
    m_closeButton.SetVisible(true);
    SetVisible(true);
    CParchmentBase::Open();
    const int32_t c = x + kWidth / 2;
    // The first row leaves two and a half tiles for the heading and the ship names. With a tile of
    // 32 the rows start 80, 118 and 156 pixels below the top.
    int32_t rowY = y + t / 2 + 2 * t;
    for (int r = 0; r < kRows; ++r) {
        for (CViperButton* button : {&m_left[r], &m_right[r]}) {
            g_SharedButtons[kMoveTemplate].CopyTo(button);
            // Only the left captain button answers a click once; the others repeat while held.
            if (!(r == ROW_CAPTAIN && button == &m_left[r]))
                button->SetType(kButtonPermanent);
        }
        m_left[r].SetText("<");
        m_right[r].SetText(">");
        // The two columns stand 8 pixels either side of the centre line; DrawSide later reads
        // these positions back to place its text.
        m_left[r].SetPosition(c - m_left[r].GetWidth() - 8, rowY, 1);
        m_right[r].SetPosition(c + 8, rowY, 1);
        AddToTopScreen(&m_left[r]);
        AddToTopScreen(&m_right[r]);
        m_left[r].SetVisible(true);
        m_right[r].SetVisible(true);
        rowY += t + 6;
    }
    m_shown = true;
    // No real count of years reaches this value, so the first Tick finds a difference and redraws.
    m_years[0] = m_years[1] = 0xFFFFFFFFu;
    UpdateEnabling();
    Invalidate();
}

void CCrewTransferDialog::Invalidate() const { g_ScreenList.AddDirtyRect(ScreenRect()); }

// Works out afresh which moves the current state of both ships allows. A left button moves from B
// to A, so it tests B as giver and A as receiver; the right button does the reverse.
void CCrewTransferDialog::UpdateEnabling() {
    const CShip* a = ShipA();
    const CShip* b = ShipB();
    if (!a || !b)
        return;
    // Leading a public convoy bars a ship from giving its captain or sailors; the weapon buttons
    // don't look at it.
    const bool aLeads = LeadsPublicConvoy(*a), bLeads = LeadsPublicConvoy(*b);
    // Room asked of the read-only forms: the dialog never writes a ship.
    const auto takesSailor = [](const CShip& to) {
        // Both limits must hold: the crew is below the ship's maximum and the ship still reports
        // room for crew.
        return static_cast<int32_t>(to.m_crew) < to.GetMaxCrew() && to.QueryCrewRoom() > 0;
    };
    // 0xFFFF marks a ship without a captain. Only the giving side needs one, so a captain can also
    // go to a ship that has none.
    m_left[ROW_CAPTAIN].SetEnabled(!bLeads && b->m_captain != 0xFFFF);
    m_right[ROW_CAPTAIN].SetEnabled(!aLeads && a->m_captain != 0xFFFF);
    m_left[ROW_SAILORS].SetEnabled(!bLeads && b->m_crew > 0 && takesSailor(*a));
    m_right[ROW_SAILORS].SetEnabled(!aLeads && a->m_crew > 0 && takesSailor(*b));
    // The giver needs one whole weapon and the receiver room for its 10 units; 9 free units are
    // not enough.
    m_left[ROW_WEAPONS].SetEnabled(HandWeapons(*b) > 0 && a->QueryFreeRoom() >= kUnitsPerHandWeapon);
    m_right[ROW_WEAPONS].SetEnabled(HandWeapons(*a) > 0 && b->QueryFreeRoom() >= kUnitsPerHandWeapon);
}

// The result of posting is dropped. Nothing shown is changed here; the dialog follows the ships'
// own data in later frames.
void CCrewTransferDialog::Post(uint32_t type, uint16_t from, uint16_t to, uint32_t amount) const {
    GameCommand cmd;
    cmd.type = type;
    cmd.p1 = from;
    cmd.p2 = to;
    cmd.p3 = amount;
    static_cast<void>(g_GameSession.PostCommand(cmd));
}

void CCrewTransferDialog::Tick() {
    if (!m_shown)
        return;
    // Also covers a ship that leaves port or disappears while the dialog is open. Past this test
    // both ships are known to exist, so they can be dereferenced below.
    if (m_closeButton.WasClicked() || !PairStillTogether()) {
        Close();
        return;
    }
    const CShip& a = *ShipA();
    const CShip& b = *ShipB();
    if ((a.m_changeFlags & kShownChanges) != 0 || (b.m_changeFlags & kShownChanges) != 0)
        Invalidate();
    const uint32_t now = g_World.GetTick();
    for (int side = 0; side < 2; ++side) {
        const CCaptain* captain = g_Fleet.GetCaptain(side == 0 ? a.m_captain : b.m_captain);
        // The record keeps no hire tick: the years are counted from the captain's birth tick.
        const uint32_t years = captain ? (now - captain->m_birthTick) / kTicksPerYear : 0;
        // The age is compared as whole years, so the passing of time causes a redraw only when the
        // displayed number changes, or when a captain comes or goes and the count differs.
        if (years != m_years[side])
            Invalidate();
        m_years[side] = years;
    }
    // Must come before the clicks are read, so that a click is judged by what the ships allow now
    // and not by the previous frame.
    UpdateEnabling();
    // At most one command a frame, captains first.
    const auto clicked = [](CViperButton& button) { return button.WasClicked() && button.IsEnabled(); };
    // Both captain buttons post the same swap with the ships in the same order. Once a branch is
    // taken, the buttons further down are not asked in this frame.
    if (clicked(m_left[ROW_CAPTAIN]) || clicked(m_right[ROW_CAPTAIN]))
        Post(CMD_SWAP_CAPTAINS, m_shipA, m_shipB, 0);
    else if (clicked(m_left[ROW_SAILORS]))
        Post(CMD_TRANSFER_SAILORS, m_shipB, m_shipA, 1);
    else if (clicked(m_right[ROW_SAILORS]))
        Post(CMD_TRANSFER_SAILORS, m_shipA, m_shipB, 1);
    else if (clicked(m_left[ROW_WEAPONS]))
        Post(CMD_TRANSFER_HAND_WEAPONS, m_shipB, m_shipA, 1);
    else if (clicked(m_right[ROW_WEAPONS]))
        Post(CMD_TRANSFER_HAND_WEAPONS, m_shipA, m_shipB, 1);
}

void CCrewTransferDialog::Close() {
    SetVisible(false);
    // Reset and Tick can both lead here, so the base class is closed only if it is still open.
    if (IsOpen())
        CDialogBG::Close();
    RemoveFromTopScreen(this);
    RemoveFromTopScreen(&m_closeButton);
    // Reads and drops a click left over from this showing, so that it can't act after the next
    // Open; the row buttons get the same treatment.
    m_closeButton.WasClicked();
    m_closeButton.SetVisible(false);
    for (int r = 0; r < kRows; ++r)
        for (CViperButton* button : {&m_left[r], &m_right[r]}) {
            RemoveFromTopScreen(button);
            button->WasClicked();
            button->SetVisible(false);
        }
    m_shown = false;
}

// Can be called when nothing is shown; the indexes then simply return to their initial 0xFFFF.
void CCrewTransferDialog::Reset() {
    if (m_shown || IsOpen())
        Close();
    m_shipA = m_shipB = 0xFFFF;
}

void CCrewTransferDialog::ExcludeFromClip() {
    if (!m_shown)
        return;
    const DodRect rect = ScreenRect();
    const int32_t e = GetAlphaPixels();
    // Leaves out a margin of GetAlphaPixels on each side, so what lies beneath is still drawn
    // under the window's edge. With a margin of 4, the excluded width is 416 - 8 = 408.
    dod_SubClipRect_4i(rect.left + e, rect.top + e, rect.right - e, rect.bottom - e);
}

void CCrewTransferDialog::InvalidateRect(const DodRect&) {}

std::string CCrewTransferDialog::ShipLine(bool a) const {
    const CShip* ship = a ? ShipA() : ShipB();
    if (!ship)
        return {};
    // The name is a fixed array that may be full without a terminator, so its length is bounded by
    // strnlen and the copy supplies the terminator.
    return Format("%s %s", kClassNames[ship->Class()],
                  std::string(ship->m_name, strnlen(ship->m_name, sizeof ship->m_name)).c_str());
}

std::string CCrewTransferDialog::CaptainLine(bool a) const {
    const CShip* ship = a ? ShipA() : ShipB();
    const CCaptain* captain = ship ? g_Fleet.GetCaptain(ship->m_captain) : nullptr;
    if (!captain)
        return "No captain";
    const uint32_t years = (g_World.GetTick() - captain->m_birthTick) / kTicksPerYear;
    const char* first = g_NameGenerator.GetFirstName(captain->m_firstName);
    const char* family = g_NameGenerator.GetFamilyName(captain->m_familyName);
    // Prints only the first byte of the first name, then the family name; a name that isn't found
    // becomes an empty string, as a null must not reach the format.
    return Format("%.1s. %s (%u %s)", first ? first : "", family ? family : "", years, "Years");
}

std::string CCrewTransferDialog::SailorsLine(bool a) const {
    const CShip* ship = a ? ShipA() : ShipB();
    if (!ship)
        return {};
    // Current crew, then the class minimum and the ship's own maximum, as in "12 (5 - 20)".
    return Format("%u (%u - %u)", static_cast<unsigned>(ship->m_crew),
                  static_cast<unsigned>(g_MinCrewByClass[ship->Class()]),
                  static_cast<unsigned>(ship->GetMaxCrew()));
}

// Draws one half of the window, mirrored about the centre line: A's text is right-aligned and ends
// at its buttons, B's is left-aligned and starts after them.
void CCrewTransferDialog::DrawSide(intptr_t target, bool a) {
    const CShip* ship = a ? ShipA() : ShipB();
    if (!ship)
        return;
    const int32_t c = m_position.x + kWidth / 2;
    const int32_t mode = a ? kAlignRight : kAlignLeft;
    const int32_t t = GetTileSize();
    DrawTextIn(target, 1, a ? c - 8 : c + 8, m_position.y + t / 2 + t, ShipLine(a).c_str(), mode, kBlack);
    // The anchor of a row's text, 8 pixels outside the button: its right end for A, its left end
    // for B.
    const auto textX = [&](int row) {
        CViperButton& button = a ? m_left[row] : m_right[row];
        return a ? button.GetX() - 8 : button.GetX() + button.GetWidth() + 8;
    };
    const auto rowY = [&](int row) { return (a ? m_left[row] : m_right[row]).GetY(); };
    // Captain: the line, and under it the three skills with their pictures.
    DrawTextIn(target, 1, textX(ROW_CAPTAIN), rowY(ROW_CAPTAIN), CaptainLine(a).c_str(), mode, kBlack);
    if (const CCaptain* captain = g_Fleet.GetCaptain(ship->m_captain)) {
        const CPackedTexture* bonus = g_TextureRegistry.Find(m_bonusTexture);
        // One skill takes the picture plus 24 pixels: a gap of 2 and 22 for the number.
        const int32_t step = ImageWidth(bonus) + 24;
        for (int s = 0; s < 3; ++s) {
            // A's skills are placed from the button outwards, so their order is reversed to read
            // 0, 1, 2 from left to right on both sides. With a step of 40, A gets skill 2 at 40
            // pixels left of the anchor, skill 1 at 80 and skill 0 at 120.
            const int32_t k = a ? 2 - s : s;
            const int32_t x = a ? textX(ROW_CAPTAIN) - (s + 1) * step : textX(ROW_CAPTAIN) + s * step;
            DrawImage(bonus, k, x, rowY(ROW_CAPTAIN) + 16);
            // Whole steps of 50 are shown, so a stored 120 appears as 2.
            DrawTextIn(target, 1, x + ImageWidth(bonus) + 2, rowY(ROW_CAPTAIN) + 16,
                       Format("%u", captain->m_skills[k] / 50u).c_str(), kAlignLeft, kBlack);
        }
    }
    // Sailors and hand weapons with their pictures on the far side of the figures.
    const struct {
        int row;
        int32_t texture;
        std::string text;
    } lines[2] = {{ROW_SAILORS, m_crewTexture, SailorsLine(a)},
                  {ROW_WEAPONS, m_weaponsTexture, Format("%u", static_cast<unsigned>(HandWeapons(*ship)))}};
    for (const auto& line : lines) {
        const CPackedTexture* picture = g_TextureRegistry.Find(line.texture);
        const int32_t w = ImageWidth(picture);
        const int32_t x = textX(line.row);
        if (a) {
            DrawTextIn(target, 1, x, rowY(line.row), line.text.c_str(), kAlignRight, kBlack);
            // A's figures end at x, so their width is needed to find where they begin. With text
            // 30 wide and a picture 16 wide, the picture starts at x - 50. The font must be the
            // one the text is drawn with.
            const int32_t width = FontOrFirst(1).GetTextWidth(line.text.c_str());
            DrawImage(picture, 0, x - width - w - 4, rowY(line.row));
        } else {
            DrawImage(picture, 0, x, rowY(line.row));
            DrawTextIn(target, 1, x + w + 4, rowY(line.row), line.text.c_str(), kAlignLeft, kBlack);
        }
    }
}

void CCrewTransferDialog::Draw(intptr_t target, Point3 origin) {
    DodRect r{};
    if (!m_shown || !VisibleAreaAt(*this, origin, &r))
        return;
    // Destination and colour are saved here and restored at the end, after everything has been
    // drawn.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    DrawBackground(r);
    DrawShadows(r);
    const int32_t cx = m_position.x + kWidth / 2, ty = m_position.y + GetTileSize() / 2;
    // The shade goes first, one pixel down and right, so that the black heading lies on top of it.
    DrawTextIn(target, kHeadingFont, cx + 1, ty + 1, "Move sailors", kAlignCentre, kHeadingShade);
    DrawTextIn(target, kHeadingFont, cx, ty, "Move sailors", kAlignCentre, kBlack);
    DrawSide(target, true);
    DrawSide(target, false);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
