#pragma once
// The difficulty details behind the new game screen's Details button: eight rows of arrows
// that edit a working copy of the eight details. OK writes the copy back into the new game
// screen, Cancel and Escape drop it. The new game screen owns the one instance.
#include "2DLib/Animation2D.h"
#include "2DLib/Screen.h"
#include "2DLib/ViperButton.h"
#include "shell/NewGameTables.h"

#include <cstdint>
#include <string>

class CNewGameScreen;

class CSettingsScreen : public CScreen {
public:
    explicit CSettingsScreen(CNewGameScreen* owner = nullptr);
    ~CSettingsScreen() override;
    std::string GetClassName() const override;

    bool LoadFromIni(const char* file, int32_t index) override;
    // Copies the owner's details and sets the arrows from them.
    void Prepare();
    // -1 stay, -2 cancelled, -3 accepted.
    int32_t Update() override;
    void Draw(intptr_t target, Point3 origin) override;

    // The value text of detail i at a value ("low", "normal", "high").
    static const char* ValueText(int32_t detail, int32_t value);

    CViperButton& GetArrow(int32_t detail, bool right) { return m_arrows[detail][right ? 1 : 0]; }
    CTextButton& GetOkButton() { return m_ok; }
    CTextButton& GetCancelButton() { return m_cancel; }
    const int32_t* GetDetails() const { return m_details; }

private:
    void EnableRow(int32_t detail);
    // True when an arrow was clicked and handled.
    bool HandleArrows();

    CNewGameScreen* m_owner;
    C2DAnimation m_background;
    CViperButton m_arrows[kDetailCount][2];
    CTextButton m_ok;
    CTextButton m_cancel;
    int32_t m_details[kDetailCount] = {1, 1, 1, 1, 1, 1, 1, 2};
};
