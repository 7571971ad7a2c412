#pragma once
// The arsenal of a town: the four kinds of the town's troops with the units on duty and in
// training and their monthly costs. The town's Lord Mayor forms a unit of the chosen kind or
// dismisses one; both are posted commands. Anybody else only reads a notice.
#include <cstdint>
#include <string>

#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "buildings/TownDialogFrame.h"

constexpr int32_t kArsenalKinds = 4;

class CArsenalDialog : public CTownDialogFrame {
public:
    enum Message : uint8_t { MSG_WEAPONS = 0, MSG_BEGGARS = 1, MSG_NONE = 255 };
    static constexpr uint8_t kNoRow = 255;
    // Monthly cost of one unit of each kind, on duty or in training.
    static constexpr int32_t kMonthlyCost[kArsenalKinds] = {1000, 800, 1200, 1400};

    CArsenalDialog();
    ~CArsenalDialog() override;
    std::string GetClassName() const override;

    // Texture list 32000 of the file and the close button; hidden.
    bool LoadFromIni(const char* file, int32_t section) override;
    void OnMouse(const Point3& point, int32_t code) override;
    void Draw(intptr_t target, Point3 origin) override;
    void InvalidateRect(const DodRect& rect) override;
    void Tick() override;
    void Close() override;
    // For the town the town view shows; nothing while it is shown.
    void Open() override;
    void ExcludeFromClip() override;
    void ReleaseControls() override;

    // ---- what tests and the review pictures read ----
    uint8_t GetTown() const { return m_town; }
    uint8_t GetHoveredRow() const { return m_hovered; }
    uint8_t GetSelectedRow() const { return m_selected; }
    uint8_t GetMessage() const { return m_message; }
    bool IsMayor() const { return m_isMayor; }
    CViperButton& CloseButton() { return m_closeButton; }
    CViperButton& FormButton() { return m_formButton; }
    CViperButton& DismissButton() { return m_dismissButton; }

private:
    void PostForSelected(uint32_t type) const;

    CViperButton m_closeButton;
    CViperButton m_formButton;
    CViperButton m_dismissButton;
    CTextBlock m_text;
    uint8_t m_onDuty[kArsenalKinds] = {};
    uint8_t m_inTraining[kArsenalKinds] = {};
    uint8_t m_town = 0;
    uint8_t m_hovered = kNoRow;
    uint8_t m_selected = kNoRow;
    uint8_t m_message = MSG_NONE;
    bool m_isMayor = false;
    bool m_listLoaded = false;
    std::string m_listFile;
};
