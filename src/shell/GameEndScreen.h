#pragma once
// The game end screen: whether the game's objective was achieved and by whom, and the final
// table of the eight best traders with their score and the figures it rests on. The game screen
// prepares it, runs it modally and leaves the game when it closes.
#include "2DLib/Animation2D.h"
#include "2DLib/Screen.h"
#include "2DLib/ViperButton.h"
#include "world/TraderRanking.h"

#include <cstdint>
#include <string>
#include <vector>

class CGameEndScreen : public CScreen {
public:
    static constexpr int32_t kScreenId = 12;
    static constexpr uint32_t kRowColour = 0xFFFFFFFFu;
    static constexpr uint32_t kPlayerRowColour = 0xFFFF0000u;
    static constexpr uint32_t kLocalRowColour = 0xFF5555FFu;

    CGameEndScreen();
    ~CGameEndScreen() override;
    std::string GetClassName() const override;

    // ANIM48 and Button3 of the file, and the end music of [Hauptmenu] Titel1 of the sounds.
    bool LoadFromIni(const char* file, int32_t index) override;
    // Before each showing: the final ranking, then the end music.
    virtual void Prepare(bool objectiveAchieved, uint8_t winner);
    // -3 on Escape, Space, Return or OK; else -1.
    int32_t Update() override;
    void OnMouse(const Point3& point, int32_t code) override;
    void Draw(intptr_t target, Point3 origin) override;

    // The line under the heading ("" when the game has no objective and is no campaign), and
    // the objective's text in brackets below it ("" for a campaign or no objective).
    std::string ResultLine() const;
    std::string ObjectiveLine() const;
    // "The <reputation> <rank title> <first> <family> from <home town>."; a trader without
    // a home town has no rank title and no town.
    static std::string NameLine(uint16_t trader);
    // The colour of a row: the local player's, another player's, or a computer trader's.
    static uint32_t RowColour(const TraderRankEntry& entry);

    const std::vector<TraderRankEntry>& GetEntries() const { return m_entries; }
    const std::string& GetMusicName() const { return m_musicName; }
    bool IsClosing() const { return m_closing; }
    CTextButton& GetOkButton() { return m_okButton; }

private:
    C2DAnimation m_background;
    CTextButton m_okButton;
    std::string m_musicName;
    bool m_closing = false;
    bool m_redrawNeeded = false;
    uint8_t m_winner = 0;
    std::vector<TraderRankEntry> m_entries;
    bool m_objectiveAchieved = false;
    bool m_listLoaded = false;
};

// Made by the main menu with the other front-end screens.
extern CGameEndScreen* g_GameEndScreen;
