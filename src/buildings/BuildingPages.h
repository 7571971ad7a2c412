#pragma once
// The building side pages: one page of the side-menu area per kind of building, shown when the
// player clicks a building of the town view. Each is created by the game screen's set-up, loaded
// from "./scripts/sidemenu.ini" and released before it is deleted; their contents come later.
// The pages of houses and businesses are in BuildingInfoPage.h and DwellingPage.h.
#include <cstdint>
#include <string>

#include "2DLib/MenuBase.h"

class CBuildingPage : public CMenuBase {
public:
    explicit CBuildingPage(const char* className);
    ~CBuildingPage() override;
    bool LoadFromIni(const char* file, int32_t section) override;
    // Lets go of the page's controls before it is deleted.
    virtual void ReleaseControls();
    bool IsLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};

class CShipyardPage : public CBuildingPage {
public:
    CShipyardPage();
    std::string GetClassName() const override;
};

class CKontorPage : public CBuildingPage {
public:
    CKontorPage();
    std::string GetClassName() const override;
};

class CMarketHallPage : public CBuildingPage {
public:
    CMarketHallPage();
    std::string GetClassName() const override;
};

class CTavernPage : public CBuildingPage {
public:
    CTavernPage();
    std::string GetClassName() const override;
};

class CGuildPage : public CBuildingPage {
public:
    CGuildPage();
    std::string GetClassName() const override;
};

class CLenderPage : public CBuildingPage {
public:
    CLenderPage();
    std::string GetClassName() const override;
};

class CTownHallPage : public CBuildingPage {
public:
    CTownHallPage();
    std::string GetClassName() const override;
};

class CBathHousePage : public CBuildingPage {
public:
    CBathHousePage();
    std::string GetClassName() const override;
};

class CChurchPage : public CBuildingPage {
public:
    CChurchPage();
    std::string GetClassName() const override;
};

// Made by the game screen's set-up, null between games.
extern CShipyardPage* g_ShipyardPage;
extern CKontorPage* g_KontorPage;
extern CMarketHallPage* g_MarketHallPage;
extern CTavernPage* g_TavernPage;
extern CGuildPage* g_GuildPage;
extern CLenderPage* g_LenderPage;
extern CTownHallPage* g_TownHallPage;
extern CBathHousePage* g_BathHousePage;
extern CChurchPage* g_ChurchPage;
