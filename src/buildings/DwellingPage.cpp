/*
 * Works out a clicked house's figures from the town's lot chains and the offices there, and paints
 * them on the side page. Show takes the cell, fixes the town and fills m_figures before the page
 * opens, because the opening decides by the owner whether the demolish button goes on screen. Tick
 * rebuilds the figures and invalidates the area when they differ, so Draw works from m_figures. A
 * demolition passes from the button through a request and the message parchment's question to a
 * static callback, which finds its page through s_asking and posts the command.
 */
#include "buildings/DwellingPage.h"

#include "2DLib/DialogParchment.h"
#include "2DLib/ParchmentBase.h"
#include "2DLib/TextureRegistry.h"
#include "buildings/InfoPageDraw.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "session/GameSession.h"
#include "world/WorldChains.h"

#include <cstdio>

using namespace infopage;

CDwellingPage* g_DwellingPage = nullptr;
// The parchment's callback is a plain function without a page argument, so the asking page is
// remembered here. The destructor and ReleaseControls clear it, so that an answer arriving later
// finds null instead of a page that is gone.
CDwellingPage* CDwellingPage::s_asking = nullptr;

namespace {
constexpr int32_t kTextFont = 1;
constexpr int32_t kRowStep = 20;
constexpr int32_t kTaxPerDwelling = 280;
constexpr int32_t kCurrencySign = 16014;
constexpr const char* kDemolishQuestion = "\\f1_\n\nDo you really want to demolish this building?";

// The citizens' class (rich 0, wealthy 1, poor 2) living in the houses of a style.
constexpr int ClassOfStyle(int style) { return 2 - style; }

// Text beyond 127 characters is cut off by snprintf, not written past the buffer. The format must
// hold exactly one integer placeholder.
std::string Format(const char* format, int32_t a) {
    char text[128];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

std::string Format(const char* format, int32_t a, int32_t b) {
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}
}  // namespace

// Three consecutive types share a style, counted downwards: type 21 gives 2 - 0 = 2, type 26 gives
// 2 - 5 / 3 = 1 and type 29 gives 2 - 8 / 3 = 0. The remainder of the same division is the size,
// which DrawFinished works out.
int DwellingStyleOf(int type) { return type >= 21 && type <= 29 ? 2 - (type - 21) / 3 : -1; }

const char* DwellingStyleName(int style) {
    static const char* const kNames[kDwellingStyleCount] = {"Half timbered", "Gabled", "Merchants"};
    return style >= 0 && style < kDwellingStyleCount ? kNames[style] : "";
}

// The product is formed in 64 bits because 100 times a large count does not fit in 32. The result
// is cut, not rounded, and may pass 100: 45 of 280 gives 16, 300 of 280 gives 107.
int32_t DwellingPercent(uint32_t part, uint32_t whole) {
    return whole == 0 ? 0 : static_cast<int32_t>(uint64_t{100} * part / whole);
}

int32_t DwellingWeeklyRent(int style, uint32_t tenants) {
    if (style < 0 || style >= kDwellingStyleCount)
        return 0;
    // The daily rent is cut to whole coins before it is multiplied by seven days. For 90 tenants
    // of style 0 that is 54 * 90 / 256 = 18 a day and 126 a week; multiplying by seven first would
    // give 132.
    return static_cast<int32_t>(int64_t{kRentFactors[style]} * tenants / 256 * 7);
}

CDwellingPage::CDwellingPage() : CMenuBase("CDwellingPage") {}

CDwellingPage::~CDwellingPage() {
    if (s_asking == this)
        s_asking = nullptr;
    if (g_DwellingPage == this)
        g_DwellingPage = nullptr;
}

std::string CDwellingPage::GetClassName() const { return "CDwellingPage"; }

// Both arguments are ignored, as the file and section are fixed. The m_loaded test keeps a
// repeated call from loading the texture list again, since ReleaseControls releases it once.
bool CDwellingPage::LoadFromIni(const char*, int32_t) {
    // The demolish button's pictures are in the building windows' list.
    if (!m_loaded)
        g_TextureRegistry.LoadList(kBuildingParchmentIni, kBuildingWindowList);
    m_demolishBtn.LoadFromIni(kBuildingParchmentIni, kDemolishButtonSection);
    const Point3 row = GetRowPos();
    m_demolishBtn.SetPosition(row.x + 9, row.y, row.z);
    m_loaded = true;
    return true;
}

void CDwellingPage::ReleaseControls() {
    RemoveFromTopScreen(&m_demolishBtn);
    m_demolishBtn.Reset();
    m_textBlock.Reset();
    m_cell.reset();
    m_pendingDemolish.reset();
    if (s_asking == this)
        s_asking = nullptr;
    if (m_loaded)
        g_TextureRegistry.ReleaseList(kBuildingParchmentIni, kBuildingWindowList);
    m_loaded = false;
}

bool CDwellingPage::IsOwnHouse() const {
    return IsTraderOwner(m_figures.owner) && m_figures.owner == LocalPlayer();
}

void CDwellingPage::Show(std::unique_ptr<BuildingCellRecord> cell) {
    // The same house clicked again: its new record goes, the held one stays the key.
    const bool sameCell = m_cell && cell && cell.get() != m_cell.get() && cell->column == m_cell->column &&
                          cell->row == m_cell->row;
    // The record's address is the key handed to CMenuBase::Show. Keeping the old record for the
    // same house keeps that key unchanged, while another house brings a new address. A null cell
    // replaces the held one and gives key 0.
    if (!sameCell)
        m_cell = std::move(cell);
    cell.reset();
    // The town is taken at this moment and held, so later ticks go on searching the town the house
    // was clicked in.
    m_town = ShownTown();
    // Before the switch, which opens the page at once when the area is empty.
    UpdateDwellingInfo();
    CMenuBase::Show(reinterpret_cast<intptr_t>(m_cell.get()));
}

void CDwellingPage::Show(intptr_t ownerKey) { CMenuBase::Show(ownerKey); }

// Builds the figures in a local copy and stores them in one step at the end. The cell is looked
// for first in the house and production chains of the town's offices, then in the town's public
// list. Without a cell or a valid town the defaults are stored.
void CDwellingPage::UpdateDwellingInfo() {
    DwellingFigures f;
    if (!m_cell || m_town >= kTownCount) {
        m_figures = f;
        return;
    }
    const CTown& town = g_Towns[m_town];
    // A lot's first coordinate is the grid's column, its second the grid's row.
    const auto atCell = [&](const TownLot& lot) {
        // The two grids are crossed: a lot with column 3 and row 7 lies at the cell with column 7
        // and row 3.
        return lot.row == m_cell->column && lot.column == m_cell->row;
    };
    // A chain may hold other buildings as well, so lots without a dwelling style are passed over,
    // as are houses with building work remaining. Calls add up, which lets an owner's two chains
    // be counted into one total.
    const auto countHouses = [&](uint16_t first) {
        for (uint16_t i : LotChain(town, first)) {
            const TownLot& lot = town.m_lots[i];
            const int style = DwellingStyleOf(lot.type);
            if (style >= 0 && lot.remaining == 0)
                ++f.houses[style];
        }
    };
    const auto take = [&](uint16_t i) {
        const TownLot& lot = town.m_lots[i];
        f.type = lot.type;
        f.underConstruction = lot.remaining != 0;
        f.lot = i;
    };
    bool found = false;
    for (uint16_t k : TownKontors(town)) {
        const CKontor& office = *g_World.GetKontor(k);
        for (uint16_t first : {office.m_firstHouseLot, office.m_firstProductionLot}) {
            for (uint16_t i : LotChain(town, first))
                if (atCell(town.m_lots[i])) {
                    f.owner = town.m_lots[i].owner;
                    take(i);
                    found = true;
                    break;
                }
            if (found)
                break;
        }
        if (found)
            break;
    }
    const CKontor* ownerOffice = nullptr;
    if (found) {
        // The owner comes from the lot itself. If it is no trader, or has no office found in this
        // town, the house counts, tenants and places stay zero, although type and construction
        // state are filled in.
        ownerOffice = IsTraderOwner(f.owner) ? g_World.FindKontor(f.owner, m_town, false) : nullptr;
        if (ownerOffice) {
            countHouses(ownerOffice->m_firstHouseLot);
            countHouses(ownerOffice->m_firstProductionLot);
        }
    } else {
        // This branch also covers a cell that matches no lot: the figures are then the town's,
        // with the type left at 0xFF and the lot at 0xFFFF.
        f.owner = 0xFF;
        for (uint16_t i : LotChain(town, town.m_publicList))
            if (atCell(town.m_lots[i])) {
                take(i);
                break;
            }
        countHouses(town.m_publicList);
    }
    // An unmatched cell leaves the lot index at 0xFFFF, so the capacity is tested before the index
    // is used for the lookup.
    f.daysLeft = f.lot < town.GetLotCapacity()
                     ? static_cast<uint16_t>(town.GetConstructionDaysLeft(static_cast<uint16_t>(f.lot)))
                     : 0;
    for (int s = 0; s < kDwellingStyleCount; ++s) {
        const int c = ClassOfStyle(s);
        uint32_t total = town.m_townOccupants[c];
        for (uint16_t k : TownKontors(town))
            total += g_World.GetKontor(k)->m_tenants[c];
        f.townTotal[s] = total;
        // The citizen count is signed; a negative one becomes 0 here, since the conversion to
        // unsigned would turn it into a huge number. With 1000 citizens of style 0's class the
        // next line gives 1000 / 280 = 3 filled houses.
        f.people[s] = town.m_citizens[c] > 0 ? static_cast<uint32_t>(town.m_citizens[c]) : 0;
        f.housesFilled[s] = f.people[s] / static_cast<uint32_t>(kDwellersPerHouse[s]);
        // Houses of the town belong to no office that could supply a capacity, so their places are
        // derived from the count: 4 gabled houses hold 4 * 140 = 560. A trader's places are read
        // from his office.
        if (!found) {
            f.ownerValue[s] = town.m_townOccupants[c];
            f.ownerSecond[s] = uint32_t{f.houses[s]} * static_cast<uint32_t>(kDwellersPerHouse[s]);
        } else if (ownerOffice) {
            f.ownerValue[s] = ownerOffice->m_tenants[c];
            f.ownerSecond[s] = ownerOffice->m_housingCapacity[c];
        }
    }
    m_figures = f;
}

bool CDwellingPage::DemolishAllowed() const { return infopage::DemolishAllowedAt(m_town, m_cell.get()); }

// Relies on m_figures being current, which Show sees to before it calls the base class. For a
// foreign house the button is never put on the screen.
void CDwellingPage::BeginOpen() {
    if (IsOwnHouse()) {
        AddToTopScreen(&m_demolishBtn);
        m_demolishBtn.SetVisible(true);
        m_demolishBtn.SetEnabled(true);
        const Point3 row = GetRowPos();
        m_demolishBtn.SetPosition(row.x + 9, row.y, row.z);
    }
    CMenuBase::BeginOpen();
    CParchmentBase::CloseTop();
}

void CDwellingPage::OnOpenFinished() {
    InvalidateArea();
    if (IsOwnHouse()) {
        m_demolishBtn.SetVisible(true);
        m_demolishBtn.SetEnabled(true);
    }
}

void CDwellingPage::BeginClose() { CMenuBase::BeginClose(); }

// The button leaves the screen here and not in BeginClose, so it stays registered while the page
// is closing. The removal is made for foreign houses too, where no button was added.
void CDwellingPage::OnCloseFinished() {
    RemoveFromTopScreen(&m_demolishBtn);
    CMenuBase::OnCloseFinished();
}

void CDwellingPage::RenderToTexture() { CMenuBase::RenderToTexture(); }

void CDwellingPage::Tick() {
    CMenuBase::Tick();
    if (m_menuState != kMenuOpen)
        return;
    // Asked again on each tick of the open page, because the answer can change with the world
    // while the page stays up.
    m_demolishBtn.SetEnabled(DemolishAllowed());
    if (m_demolishBtn.WasClicked() && m_cell) {
        // The request copies the cell, owner and town, so the command concerns the house that was
        // asked about even if the page shows another one by the time the player answers.
        auto request = std::make_unique<DemolishRequest>();
        request->column = m_cell->column;
        request->row = m_cell->row;
        request->owner = m_figures.owner;
        request->town = m_town;
        ConfirmDemolish(std::move(request));
    }
    const DwellingFigures before = m_figures;
    UpdateDwellingInfo();
    if (!(before == m_figures))
        InvalidateArea();
}

bool CDwellingPage::IsAskingDemolish() {
    // The message parchment is shared, so being open is not enough: the callback's address tells
    // this question from other messages.
    return g_DialogParchment && g_DialogParchment->IsOpen() &&
           g_DialogParchment->GetCallback() == &CDwellingPage::OnDemolishAnswer;
}

void CDwellingPage::ConfirmDemolish(std::unique_ptr<DemolishRequest> request) {
    // A second click while the question is shown: the new request is dropped.
    if (!request || !g_DialogParchment || IsAskingDemolish())
        return;
    if (CParchmentBase::IsAnyOpen())
        CParchmentBase::CloseTop();
    // Static, because the parchment is given a pointer to this array and shows the captions after
    // this function has returned.
    static const char* const kCaptions[2] = {"Yes", "No"};
    ParchmentParams p;
    p.text = kDemolishQuestion;
    p.buttonCount = 2;
    p.captions = kCaptions;
    p.trader = 255;
    p.sealPicture = 255;
    p.aspect = 0.4f;
    p.callback = &CDwellingPage::OnDemolishAnswer;
    g_DialogParchment->Show(p);
    // Held from here on: Show may first finish an older message, whose answer is not ours.
    m_pendingDemolish = std::move(request);
    s_asking = this;
}

// The argument is not used; the chosen button is read from the parchment's result. s_asking is
// cleared before anything else, so one question is answered once.
void CDwellingPage::OnDemolishAnswer(int32_t) {
    CDwellingPage* page = s_asking;
    s_asking = nullptr;
    if (!page)
        return;
    // Moved into a local, the request is freed on each way out, whether the answer was yes, no or
    // could not be read.
    const std::unique_ptr<DemolishRequest> request = std::move(page->m_pendingDemolish);
    if (!request || !g_DialogParchment || g_DialogParchment->GetResult() != kParchmentFirstAnswer)
        return;
    // The handler reads p3 as the lot row and p4 as the lot column: the grid's column and row.
    GameCommand cmd;
    cmd.type = CMD_DEMOLISH_BUILDING;
    cmd.p1 = request->town;
    cmd.p2 = request->owner;
    cmd.p3 = static_cast<uint32_t>(request->column);
    cmd.p4 = static_cast<uint32_t>(request->row);
    static_cast<void>(g_GameSession.PostCommand(cmd));
    // The house is not removed here, the command is merely posted. The side page is closed at once
    // and does not wait for the outcome.
    SwitchTo(nullptr, 0);
}

std::string CDwellingPage::OwnerLine() const {
    return IsTraderOwner(m_figures.owner) ? OwnerNameLine(m_figures.owner)
                                          : "This building belongs to the town";
}

void CDwellingPage::DrawFinished(intptr_t target, int32_t left, int32_t top, int32_t width) {
    // The size is the place within the style's three types: 21 gives 1, 23 gives 3, 24 gives 1
    // again. A type outside 21 to 29 falls back to 1.
    const int32_t size = m_figures.type >= 21 && m_figures.type <= 29 ? (m_figures.type - 21) % 3 + 1 : 1;
    DrawTextIn(target, 0, left + width / 2, top + 40, Format("Size %i", size).c_str(), kAlignCentre, kBlack);
    int32_t y = top + 65;
    // Captures y by reference, so a line lands at whatever height y has when the lambda is called;
    // moving y is all that advances the page.
    const auto text = [&](int32_t x, const std::string& line, int32_t mode = kAlignLeft) {
        DrawTextIn(target, kTextFont, x, y, line.c_str(), mode, kBlack);
    };
    if (IsOwnHouse()) {
        text(left + 20, "Dwellings in this town:");
        bool headed = false;
        int32_t dwellings = 0;
        const CPackedTexture* sign = g_TextureRegistry.Find(kCurrencySign);
        for (int s = 0; s < kDwellingStyleCount; ++s) {
            if (m_figures.houses[s] == 0)
                continue;
            dwellings += m_figures.houses[s];
            y += kRowStep;
            // The rent column's heading shares the line of the first style that has houses, and
            // headed keeps it from being repeated. With no finished house it is not drawn.
            if (!headed)
                text(left + width - 10, "Rent / week", kAlignRight);
            headed = true;
            text(left + 20,
                 std::string(DwellingStyleName(s)) + "houses: " + std::to_string(m_figures.houses[s]));
            y += kRowStep;
            text(left + 20, Format("%i ", static_cast<int32_t>(m_figures.ownerValue[s])) +
                                Format("(max. %i)", static_cast<int32_t>(m_figures.ownerSecond[s])));
            // The number is right-aligned to end at the x where the currency sign begins, so the
            // two stay together for any number of digits.
            text(left + 200, std::to_string(DwellingWeeklyRent(s, m_figures.ownerValue[s])), kAlignRight);
            DrawPicture(target, sign, left + 200, y);
        }
        y += 2 * kRowStep;
        m_textBlock.Draw(Format("\\f1_Basic tax per week: %i\\C", kTaxPerDwelling * dwellings).c_str(),
                         left + 20, y, width - 40, kBlack);
        return;
    }
    text(left + 20, OwnerLine());
    y += kRowStep;
    text(left + 20, "Further dwellings of this owner:");
    for (int s = 0; s < kDwellingStyleCount; ++s) {
        if (m_figures.houses[s] == 0)
            continue;
        y += kRowStep;
        text(left + 20, std::string(DwellingStyleName(s)) + "houses:");
        text(left + 140, Format("%i (%i%%)", m_figures.houses[s],
                                DwellingPercent(m_figures.ownerValue[s], m_figures.ownerSecond[s])));
    }
    y += 2 * kRowStep;
    text(left + 20, "All dwellings in this town");
    for (int s = 0; s < kDwellingStyleCount; ++s) {
        if (m_figures.people[s] == 0)
            continue;
        y += kRowStep;
        text(left + 20, std::string(DwellingStyleName(s)) + "houses:");
        // In this block the percentage sets the tenants of all houses against the citizens of the
        // class, not against the places. Styles are skipped by citizens here, by house count in
        // the block above.
        text(left + 140, Format("%i (%i%%)", static_cast<int32_t>(m_figures.housesFilled[s]),
                                DwellingPercent(m_figures.townTotal[s], m_figures.people[s])));
    }
}

void CDwellingPage::Draw(intptr_t target, Point3 origin) {
    CMenuBase::Draw(target, origin);
    if (m_menuState != kMenuOpen || !m_shown)
        return;
    const intptr_t oldDest = dod_SetRenderDest(target);
    const uint32_t oldColour = dod_GetConstantColor();
    const int32_t left = origin.x + m_position.x;
    const int32_t top = origin.y + m_position.y;
    const int32_t width = m_size.x;
    const int style = DwellingStyleOf(m_figures.type);
    DrawHeading(target, left, top, width, (std::string(DwellingStyleName(style)) + "house").c_str());
    if (m_figures.underConstruction) {
        const std::string owner =
            IsTraderOwner(m_figures.owner) ? "\\f1_" + OwnerNameLine(m_figures.owner) : OwnerLine();
        // Draw returns the height below the text it set, so the following lines move down when a
        // long owner name wraps.
        int32_t y = m_textBlock.Draw(owner.c_str(), left + 20, top + 60, width - 40, kBlack) + kRowStep;
        y = m_textBlock.Draw("\\c\\f1This building is still under construction", left + 20, y, width - 40,
                             kBlack);
        const char* days = m_figures.daysLeft == 1 ? "\\c\\f1_Remaining building time: %i day"
                                                   : "\\c\\f1_Remaining building time: %i days";
        m_textBlock.Draw(Format(days, m_figures.daysLeft).c_str(), left + 20, y + kRowStep, width - 40,
                         kBlack);
    } else {
        DrawFinished(target, left, top, width);
    }
    // Drawn after the texts so that the shadow lies over them as well. The colour and render
    // target are restored last, for whatever is drawn next.
    if (m_shadow)
        DrawPicture(target, &s_textures[2], left, top);
    dod_SetConstantColor(oldColour);
    dod_SetRenderDest(oldDest);
}
