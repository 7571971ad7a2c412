#pragma once
// The window that sends a convoy on an expedition beyond the chart's western edge: the far
// lands' chart as far as the player knows it, with a marker on every known destination; up to
// two targets (a destination or a free point of the chart), the priority of each destination
// target's offered goods, the gold the expedition takes along and a warning for ships in bad
// condition. "let's go" posts command 31; the window itself writes nothing.
#include <cstdint>
#include <string>

#include "2DLib/CellValue.h"
#include "2DLib/EditBox.h"
#include "2DLib/ViperButton.h"
#include "buildings/BuildingWindows.h"

class CMemoryTexture;
class CPackedTexture;
struct GameCommand;

class CExpeditionParchment : public CBuildingWindow {
public:
    static constexpr int32_t kChartWidth = 400;
    static constexpr int32_t kChartHeight = 150;
    static constexpr int32_t kTextHeight = 300;
    static constexpr int32_t kGoldStep = 500;
    static constexpr int kDestinations = 12;
    static constexpr int kMarkers = kDestinations + 1;  // the last one the chosen location
    static constexpr int kChosen = kDestinations;
    static constexpr uint8_t kFreePoint = 255;
    static constexpr uint16_t kNoSelection = 0xFFFF;
    static constexpr int16_t kUnsetTarget = 0x7FFF;
    static constexpr int32_t kPaperTexture = 16100;
    static constexpr int32_t kTextureList = 21000;

    struct Marker {
        int16_t x = -1;
        int16_t y = 0;
    };
    struct Target {
        Marker point;
        uint8_t destination = kFreePoint;
        uint8_t priority = 0;
    };

    CExpeditionParchment();
    ~CExpeditionParchment() override;
    std::string GetClassName() const override;

    // Section "Parchment<index>" (the margins, the title height and the two texture ids), then
    // texture list 21000 of the file and the controls from the shared templates. True.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void ReleaseControls() override;
    // Shows the window for the convoy set before; nothing when it is shown already, the local
    // player is no trader or the convoy does not exist.
    void Open() override;
    void Close() override;
    void Tick() override;
    void OnMouse(const Point3& point, int32_t code) override;
    void Draw(intptr_t target, Point3 origin) override;
    void InvalidateRect(const DodRect& rect) override;
    void ExcludeFromClip() override;
    bool IsVisible() const override;

    void SetConvoy(uint16_t convoy) { m_convoy = convoy; }
    uint16_t GetConvoy() const { return m_convoy; }

    // A table point in the (zoomed) picture, and a picture point back on the world picture.
    static void ZoomToPicture(int32_t x, int32_t y, bool zoom, int32_t& px, int32_t& py);
    static void PictureToWorld(int32_t px, int32_t py, bool zoom, int32_t& x, int32_t& y);
    // The first known marker within 4 pixels of the point (x in [mx - 4, mx + 4), likewise y),
    // in list order, over the twelve destinations; -1 for none.
    static int HitMarker(const Marker* markers, const bool* known, int32_t mx, int32_t my);
    // The next gold value for "+" or "-".
    static int32_t GoldStep(int32_t value, bool up, int32_t maximum);

    // ---- what tests and the review pictures read ----
    const Marker& GetMarker(int i) const { return m_markers[i]; }
    bool IsKnown(int i) const { return m_known[i]; }
    const Target& GetTarget(int i) const { return m_targets[i & 1]; }
    uint16_t GetSelected() const { return m_selected; }
    bool IsZoomed() const { return m_zoom != 0; }
    uint32_t GetBadShips() const { return m_badShips; }
    int32_t GetGold() const;
    // The chart area's top left corner on the screen.
    Point3 ChartOrigin() const;
    // The command "let's go" posts for the current choice (target 2 moved up when target 1 is
    // unset); false when it may not be posted.
    bool BuildCommand(GameCommand& cmd) const;
    CViperButton& CloseButton() { return m_close; }
    CViperButton& GoButton() { return m_go; }
    CViperButton& TargetButton(int i) { return m_targetButtons[i & 1]; }
    CViperButton& PriorityButton(int i) { return m_priorityButtons[i & 1]; }
    CViperButton& PlusButton() { return m_plus; }
    CViperButton& MinusButton() { return m_minus; }
    CNumberEditBox& GoldBox() { return m_gold; }

private:
    int32_t ExpeditionMoney() const;
    int32_t GoldMaximum() const;
    void UpdateGoldLimits();
    void UpdateEnabling();
    void TakeTarget(int i);
    void ChartPointOf(const Target& t, int16_t& x, int16_t& y) const;
    void DirtyArea(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    void PlaceControls();
    void DrawFrame(intptr_t target);
    void DrawChart();
    void DrawTexts(intptr_t target);
    void FreePicture();

    int32_t m_lo = 12, m_re = 14, m_un = 15, m_title = 400;
    int32_t m_idBack = 21000, m_idFrame = 31002;
    const CPackedTexture* m_paper = nullptr;
    const CPackedTexture* m_back[2] = {};
    const CPackedTexture* m_frame = nullptr;
    const CPackedTexture* m_markerSheet = nullptr;
    CMemoryTexture* m_picture = nullptr;
    uint16_t m_convoy = 0xFFFF;
    uint16_t m_zoom = 0;
    uint16_t m_flags = 0;
    uint32_t m_badShips = 0;
    uint16_t m_selected = kNoSelection;
    Marker m_markers[kMarkers];
    bool m_known[kDestinations] = {};
    Target m_targets[2];
    bool m_shown = false;

    CViperButton m_close;
    CViperButton m_go;
    CViperButton m_plus;
    CViperButton m_minus;
    CViperButton m_targetButtons[2];
    CViperButton m_priorityButtons[2];
    CNumberEditBox m_gold;
    CCellValue m_goldValue;
};
