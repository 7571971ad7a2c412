#pragma once
// The dialog that decides what the ships selected in the ship side menu do about convoys while
// they lie in a town: form a private convoy, form a public one (then its destination is asked),
// or join a convoy lying there. It offers only what the rules allow and hands the choice to the
// side menu, which posts the commands.
#include <cstdint>
#include <string>
#include <vector>

#include "2DLib/ParchmentBase.h"
#include "2DLib/ViperButton.h"
#include "gamescreen/SelectionParchment.h"

class CCreateConvoyDialog : public CDialogBG {
public:
    static constexpr int32_t kFormPrivate = -1;
    static constexpr int32_t kFormPublic = -2;
    static constexpr int32_t kNoChoice = -3;

    CCreateConvoyDialog();
    ~CCreateConvoyDialog() override;
    std::string GetClassName() const override;

    // Section "CreateKonvoi<index>" and the destination list's parchment; false without
    // SelectionParchmentFile.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    // Takes the side menu's selection; the message when nothing is possible.
    void Open() override;
    void Tick() override;
    void Draw(intptr_t target, Point3 origin) override;
    void OnMouse(const Point3& point, int32_t code) override;
    void Close() override;
    void ExcludeFromClip() override;
    void InvalidateRect(const DodRect& rect) override;
    // Closes the window and forgets what it showed.
    void Reset();

    // The choices for the ships in the town: -1 private, -2 public, then convoy indexes.
    static std::vector<int32_t> BuildChoices(const std::vector<uint16_t>& ships, uint8_t town,
                                             bool largeShip);
    // Whether the local player may form a public convoy in the town.
    static bool MayFormPublic(uint8_t town);
    // The text of a choice.
    static std::string ChoiceText(int32_t choice);
    // The message shown when nothing is possible.
    static const char* NothingPossibleText();

    // ---- what tests and the review pictures read ----
    bool IsShown() const { return m_shown; }
    const std::vector<int32_t>& Choices() const { return m_choices; }
    int32_t GetSelected() const { return m_selected; }
    void Select(int32_t row);
    bool IsChoosingTown() const { return m_choosing; }
    CViperButton& OkButton() { return m_ok; }
    CViperButton& CloseButton() { return m_closeButton; }
    CSelectionParchment& TownChoice() { return m_towns; }
    int32_t RowTop() const;

private:
    void Layout();
    int32_t RowHeight() const;
    int32_t VisibleRows() const;

    CSelectionParchment m_towns;
    CViperButton m_ok;
    CViperButton m_closeButton;
    std::string m_selectionFile;
    int32_t m_selectionSection = 0;
    int32_t m_listWidth = 240;
    int32_t m_scrollbar = 1;
    Point3 m_closePos{};
    Point3 m_listPos{20, 40, 0};
    std::vector<uint16_t> m_ships;
    uint32_t m_generation = 0;
    uint8_t m_town = 0;
    bool m_largeShip = false;
    std::vector<int32_t> m_choices;
    int32_t m_selected = kNoChoice;
    int32_t m_hovered = -1;
    bool m_choosing = false;
    int32_t m_townDone = 0;
    uint8_t m_townResult = 255;
    bool m_shown = false;
};

// Made by the game screen's set-up, null between games.
extern CCreateConvoyDialog* g_CreateConvoyDialog;
