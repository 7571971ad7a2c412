// The ship menu's layout file: section "SideMenuShip<n>" names the files of the menu's buttons
// and scroll bar, the widget and table ids, the pictures by texture id, the layout values and
// the page positions. The page controls are copies of the shared template buttons; the route
// rows' town button comes from the automatic trade parchment's section.
#include "2DLib/GameWindow.h"
#include "2DLib/SGLFont.h"
#include "2DLib/TextureRegistry.h"
#include "files/IniCache.h"
#include "gamescreen/SideMenuShip.h"

#include <cstdio>

namespace {

constexpr const char* kDefaultFile = "./scripts/default.ini";
constexpr const char* kParchmentFile = "./scripts/parchment.ini";
constexpr const char* kSideMenuFile = "./scripts/sidemenu.ini";
constexpr int32_t kTradeSignAnim = 29;

// The five caption templates take captions up to 16, 32, 48 and 96 pixels wide, the last one
// wider captions.
constexpr int32_t kTemplateWidths[4] = {16, 32, 48, 96};

std::string ReadString(const char* section, const char* key, const char* file) {
    char value[1024] = {};
    g_IniCache.GetString(section, key, kDefaultFile, value, sizeof value, file);
    return value;
}

Point3 ReadPos(const char* section, const char* key, const char* file) {
    int32_t v[3] = {0, 0, 0};
    ReadIntTriple(v, section, key, file);
    return {v[0], v[1], v[2]};
}

// A copy of a template button with its caption and type.
void FromTemplate(CViperButton* button, int32_t templ, const char* caption, int32_t type) {
    g_SharedButtons[templ].CopyTo(button);
    button->SetText(caption);
    button->SetType(type);
}

}  // namespace

int32_t CSideMenu_Ship::CaptionTemplate(int32_t width) {
    for (int32_t i = 0; i < 4; ++i)
        if (width <= kTemplateWidths[i])
            return i;
    return 4;
}

bool CSideMenu_Ship::LoadFromIni(const char* file, int32_t section) {
    CMenuBase::LoadFromIni(file, section);
    char name[32];
    std::snprintf(name, sizeof name, "SideMenuShip%u", static_cast<uint32_t>(section));
    const auto key = [&](const char* k) { return g_IniCache.GetInt(name, k, 0, file); };
    const auto texture = [&](const char* k) { return g_TextureRegistry.Find(key(k)); };
    ShipMenuLayout& l = m_layout;

    // 1. Files, ids, pictures and layout values.
    l.btnFile = ReadString(name, "BtnFile", file);
    l.scrollbarFile = ReadString(name, "ScrollbarFile", file);
    l.crewBtnId = key("CrewBtnID");
    l.goodsBtnId = key("GoodsBtnID");
    l.autoTradeBtnId = key("AutoTradeBtnID");
    l.konvoiBuildBtnId = key("KonvoiBuildBtnID");
    l.konvoiDissolveBtnId = key("KonvoiDissolveBtnID");
    l.konvoiShowBtnId = key("KonvoiShowBtnID");
    l.deckBtnId = key("DeckBtnID");
    l.matrosenEntlassenBtnId = key("MatrosenEntlassenBtnID");
    l.scrollbarId = key("ScrollbarID");
    l.chartId = key("ChartID");
    l.goodsChartId = key("GoodsChartID");
    l.autoTradeChartId = key("AutoTradeChartID");

    l.knotenTex = texture("KnotenTexID");
    l.zustandTex = texture("ZustandTexID");
    l.crewSmallTex = texture("CrewSmallTexID");
    l.kaptainTex = texture("KaptainTexID");
    l.weaponsTex = texture("WeaponsTexID");
    l.kugelBigTex = texture("KugelBigTexID");
    l.kugelSmallTex = texture("KugelSmallTexID");
    l.sunkenTex = texture("SunkenTexID");
    l.sailingTex = texture("SailingTexID");
    l.anchorTex = texture("AnchorTexID");
    l.repairTex = texture("RepairTexID");
    l.megaFassTex = texture("MegaFassTexID");
    l.megaFassWhiteTex = texture("MegaFassWhiteTexID");
    l.fassTex = texture("FassTexID");
    l.lastTex = texture("LastTexID");
    l.warenwertTex = texture("WarenwertTexID");
    l.moralHeuerTex = texture("MoralHeuerTexID");
    l.bonusTex = texture("BonusTexID");
    l.waffenTex = texture("WaffenTexID");
    l.lagerTex = texture("LagerTexID");
    l.deckTex = texture("DeckTexID");
    const char* const types[4] = {"Schnigge", "Kraier", "Kogge", "Holk"};
    for (int32_t t = 0; t < 4; ++t) {
        char k[32];
        std::snprintf(k, sizeof k, "%sTexID", types[t]);
        l.singleShipTex[t] = texture(k);
        std::snprintf(k, sizeof k, "%sTex2ID", types[t]);
        l.convoyShipTex[t] = texture(k);
        std::snprintf(k, sizeof k, "%sBackTexID", types[t]);
        l.ownShipTex[t] = texture(k);
    }
    l.maskeTex = texture("MaskeTexID");
    l.piratTex = texture("PiratTexID");
    l.autoTradeTex = texture("AutoTradeTexID");

    l.deckTopLine = static_cast<int16_t>(key("DeckTopLine"));
    l.deckBottomLine = static_cast<int16_t>(key("DeckBottomLine"));
    l.textXOffset = key("TextXOffset");
    l.shipInfoHeadFontId = key("ShipInfoHeadFontID");
    l.weaponsCrewColor = static_cast<uint32_t>(key("WeaponsCrewColor"));
    l.goodsColor = static_cast<uint32_t>(key("GoodsColor"));
    l.shipInfoSymbolSpacing = key("ShipInfoSymbolSpacing");

    // The seven menu buttons, the three scroll bars and the three tables.
    const char* btnFile = l.btnFile.c_str();
    m_crewBtn.LoadFromIni(btnFile, l.crewBtnId);
    m_goodsBtn.LoadFromIni(btnFile, l.goodsBtnId);
    m_autoTradeBtn.LoadFromIni(btnFile, l.autoTradeBtnId);
    m_konvoiBuildBtn.LoadFromIni(btnFile, l.konvoiBuildBtnId);
    m_konvoiDissolveBtn.LoadFromIni(btnFile, l.konvoiDissolveBtnId);
    m_konvoiShowBtn.LoadFromIni(btnFile, l.konvoiShowBtnId);
    m_deckBtn.LoadFromIni(btnFile, l.deckBtnId);
    for (CScrollListHelper* list : {&m_memberList, &m_goodsList, &m_routeList})
        list->GetScrollbar().LoadFromIni(l.scrollbarFile.c_str(), l.scrollbarId);
    m_pageTable.LoadFromIni(file, static_cast<uint32_t>(l.chartId));
    m_goodsTable.LoadFromIni(file, static_cast<uint32_t>(l.goodsChartId));
    m_routeTable.LoadFromIni(file, static_cast<uint32_t>(l.autoTradeChartId));

    // 2. The menu buttons at their places (the menu row lays them out again) and the page
    // positions. "Deck2DPos" is the deck button's place and the deck picture's.
    l.goods2DPos = ReadPos(name, "Goods2DPos", file);
    l.crew2DPos = ReadPos(name, "Crew2DPos", file);
    l.deck2DPos = ReadPos(name, "Deck2DPos", file);
    l.konvoiBuild2DPos = ReadPos(name, "KonvoiBuild2DPos", file);
    l.konvoiDissolve2DPos = ReadPos(name, "KonvoiDissolve2DPos", file);
    l.konvoiShow2DPos = ReadPos(name, "KonvoiShow2DPos", file);
    l.autoTrade2DPos = ReadPos(name, "AutoTrade2DPos", file);
    m_goodsBtn.SetPosition3(l.goods2DPos);
    m_crewBtn.SetPosition3(l.crew2DPos);
    m_deckBtn.SetPosition3(l.deck2DPos);
    m_konvoiBuildBtn.SetPosition3(l.konvoiBuild2DPos);
    m_konvoiDissolveBtn.SetPosition3(l.konvoiDissolve2DPos);
    m_konvoiShowBtn.SetPosition3(l.konvoiShow2DPos);
    m_autoTradeBtn.SetPosition3(l.autoTrade2DPos);
    l.knoten2DPos = ReadPos(name, "Knoten2DPos", file);
    l.heuer2DPos = ReadPos(name, "Heuer2DPos", file);
    l.moral2DPos = ReadPos(name, "Moral2DPos", file);
    l.matrosenEntlassen2DPos = ReadPos(name, "MatrosenEntlassen2DPos", file);

    // 3. The trading toggles; their captions follow the view.
    for (int32_t i = 0; i < 4; ++i) {
        FromTemplate(&m_tradeToggles[i], 4, "", kButtonCheck);
        m_tradeToggles[i].BindValue(&m_tradeToggleValues[i]);
    }
    // 4. and 5. The sailors' number box between "-" and "+".
    FromTemplate(&m_crewMinusBtn, 0, "-", kButtonPermanent);
    FromTemplate(&m_crewPlusBtn, 0, "+", kButtonPermanent);
    m_sailorsBox.LoadFromIni(btnFile, l.matrosenEntlassenBtnId);
    m_sailorsBox.BindValue(&m_sailorsValue);

    // 6. The crew page's wide buttons take the template their caption fits, measured in the
    // page table's font.
    const CSGLFont& font = FontOrFirst(m_pageTable.GetFont());
    FromTemplate(&m_dismissSailorsBtn, CaptionTemplate(font.GetTextWidth("dismiss sailors")),
                 "dismiss sailors", kButtonNormal);
    const int32_t captainTemplate = CaptionTemplate(font.GetTextWidth("dismiss captain"));
    FromTemplate(&m_dismissCaptainBtn, captainTemplate, "dismiss captain", kButtonNormal);
    FromTemplate(&m_pirateBtn, captainTemplate, "Pirate", kButtonNormal);
    // 7. The hand weapons' arrows.
    FromTemplate(&m_weaponsLeftBtn, 1, "<", kButtonPermanent);
    FromTemplate(&m_weaponsRightBtn, 1, ">", kButtonPermanent);
    // 8. The deck page's buttons.
    FromTemplate(&m_boardBtn, 2, "Board", kButtonCheck);
    m_boardBtn.BindValue(&m_boardValue);
    FromTemplate(&m_fireBtn, 2, "Fire", kButtonNormal);

    // 9. The route rows: the town button, draggable, and the "Goods" button, on every row.
    l.dragButtonId = g_IniCache.GetInt("Autotradeparchment0", "DragButtonID", 0, kParchmentFile);
    m_routeTownBtns[0].LoadFromIni(kParchmentFile, l.dragButtonId);
    m_routeTownBtns[0].SetDraggable(true);
    FromTemplate(&m_routeGoodsBtns[0], 3, "Goods", kButtonNormal);
    for (int32_t row = 1; row < kRouteRowCount; ++row) {
        m_routeTownBtns[0].CopyTo(&m_routeTownBtns[row]);
        m_routeGoodsBtns[0].CopyTo(&m_routeGoodsBtns[row]);
    }

    // 10. The town choice list, the menu row, the "active" button and the automatic-trade sign.
    l.parchmentId = g_IniCache.GetInt("SIDEMENU_STATISTIK", "ParchmentID", 0, file);
    m_townChoice.LoadFromIni(file, l.parchmentId);
    OnMoved();
    g_SharedButtons[0].CopyTo(&m_activeBtn);
    m_autoTradeAnim.LoadFromIni(kSideMenuFile, kTradeSignAnim);

    // The tables' row counts from the menu's height.
    ResetCaptions();
    return true;
}
