#pragma once
// The building windows: the parchments a building of the town view opens (shipyard, church,
// tavern, market hall, trading office, guild, town hall ...). The game screen's set-up creates
// each once per game and loads it from its file; none is a child of the screen until it opens.
// Their contents come later; until then a window holds only what the set-up gives it.
#include <cstdint>
#include <memory>
#include <string>

#include "2DLib/ParchmentBase.h"
#include "buildings/BuildingCell.h"
#include "common/Views.h"

class CBuildingWindow : public CDialogBG {
public:
    explicit CBuildingWindow(const char* className);
    ~CBuildingWindow() override;
    // Keeps the file and section; true.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    // The window covers nothing while it draws nothing.
    void ExcludeFromClip() override;
    // Lets go of the window's controls before it is deleted.
    virtual void ReleaseControls();
    // A window without its contents opens nothing, so it is never shown and the side page
    // that asked for it closes itself again.
    void Open() override;
    void Close() override;
    bool IsVisible() const override;
    const std::string& LoadedFile() const { return m_file; }
    int32_t LoadedSection() const { return m_section; }

private:
    std::string m_file;
    int32_t m_section = -1;
};

// The trading office window has its own header, buildings/KontorParchment.h.
class CKontorParchment;

// The shipyard window has its own header, buildings/ShipyardParchment.h.
class CShipyardParchment;

// The church window has its own header, buildings/ChurchParchment.h.
class CChurchParchment;

// The tavern window has its own header, buildings/TavernParchment.h.
class CTavernParchment;

// The rival office dialog has its own header, buildings/RivalOfficeDialog.h.
class CRivalOfficeDialog;

// The market hall window has its own header, buildings/MarketHallParchment.h.
class CMarketHallParchment;

// The lender dialog has its own header, buildings/LenderDialog.h.
class CLenderDialog;

// The expedition parchment has its own header, buildings/ExpeditionParchment.h.
class CExpeditionParchment;

// The guild window has its own header, buildings/GuildParchment.h.
class CGuildParchment;

// The town hall window has its own header, buildings/TownHallParchment.h.
class CTownHallParchment;

// The bath house dialog has its own header, buildings/BathHouseDialog.h.
class CBathHouseDialog;

// The weapon smith window has its own header, buildings/WeaponSmithParchment.h.
class CWeaponSmithParchment;

// The arsenal dialog has its own header, buildings/ArsenalDialog.h.
class CArsenalDialog;

// The town information dialog has its own header, buildings/TownInfoDialog.h.
class CTownInfoDialog;

// The celebration dialog has its own header, buildings/TownInfoDialog.h.
class CCelebrationDialog;

// The hospital dialog has its own header, buildings/HospitalDialog.h.
class CHospitalDialog;

// The well information dialog has its own header, buildings/TownInfoDialog.h.
class CWellInfoDialog;

// Made by the game screen's set-up, null between games.
extern CShipyardParchment* g_ShipyardParchment;
extern CChurchParchment* g_ChurchParchment;
extern CTavernParchment* g_TavernParchment;
extern CRivalOfficeDialog* g_RivalOfficeDialog;
extern CMarketHallParchment* g_MarketHallParchment;
extern CKontorParchment* g_KontorParchment;
extern CLenderDialog* g_LenderDialog;
extern CExpeditionParchment* g_ExpeditionParchment;
extern CGuildParchment* g_GuildParchment;
extern CTownHallParchment* g_TownHallParchment;
extern CBathHouseDialog* g_BathHouseDialog;
extern CWeaponSmithParchment* g_WeaponSmithParchment;
extern CArsenalDialog* g_ArsenalDialog;
extern CTownInfoDialog* g_TownInfoDialog;
extern CCelebrationDialog* g_CelebrationDialog;
extern CHospitalDialog* g_HospitalDialog;
extern CWellInfoDialog* g_WellInfoDialog;
