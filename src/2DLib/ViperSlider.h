#pragma once
// The slider: an integer chosen in a range by dragging a hot-spot button along a bar drawn from
// two animations (left and right of the hot spot), with the value shown as a number, a
// percentage or a text of a table at either end, cross-fading between the ends as the hot spot
// passes a threshold. And the state switch: one of several pictures, stepped through a list of
// states by clicks and Space. Loaded from "Slider<n>" and "State<n>".
#include "2DLib/Animation2D.h"
#include "2DLib/CellValue.h"
#include "2DLib/Drawable.h"
#include "2DLib/ViperButton.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Text sides and text types of the slider.
constexpr uint8_t kSliderTextNone = 0;
constexpr uint8_t kSliderTextLeft = 1;
constexpr uint8_t kSliderTextRight = 2;
constexpr uint8_t kSliderTypeNormal = 1;
constexpr uint8_t kSliderTypePercent = 2;
constexpr uint8_t kSliderTypeString = 3;

class CViperSlider : public CDrawable {
public:
    CViperSlider();
    ~CViperSlider() override;

    std::string GetClassName() const override;
    // Always true.
    bool LoadFromIni(const char* file, int32_t section) override;
    // Writes nothing; true.
    bool SaveToIni(const char* file, int32_t section) override;
    void OnMouse(const Point3& point, int32_t code) override;
    // Left and Right arrows step the value by one.
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void Render(intptr_t target) override;
    void Draw(intptr_t target, Point3 origin) override;
    bool OnMouseLeave(int32_t code) override;
    // Keeps the whole area dirty: the slider redraws whenever its area does.
    void DeflateDirtyRect(const DodRect* margins) override;

    void Reset();
    void SetMinimum(int32_t minimum) { m_minimum = minimum; }
    void SetMaximum(int32_t maximum) { m_maximum = maximum; }
    void SetRange(int32_t a, int32_t b);
    void GetRange(int32_t* minimum, int32_t* maximum) const;
    // Clamps into the range and moves the hot spot there.
    void SetValue(int32_t value);
    // The value (GetValue is the drawable's bound-value getter).
    int32_t GetNumber() const;
    int32_t GetActiveWidth() const { return m_activeArea[1].x - m_activeArea[0].x; }
    int32_t GetActiveHeight() const { return m_activeArea[1].y - m_activeArea[0].y; }
    Point3 GetActiveSize() const { return {GetActiveWidth(), GetActiveHeight(), 0}; }
    void SetActiveArea(const Point3& leftTop, const Point3& rightBottom);
    // The texts of the "string" type; entry [value] is shown (not owned; none outside it).
    void BindTextTable(std::span<const CCellValue> table) { m_table = table; }
    void SetTextType(uint8_t side, uint8_t type);
    // The text the slider shows now; empty when it shows none.
    std::string FormatText() const;
    // The hot spot's centre in pixels; -1 while unset.
    float GetHotspotPosition() const { return m_hotspotPos; }
    int32_t GetFadeDirection() const { return m_fade; }
    uint32_t GetLeftTextColour() const { return m_leftColour; }
    uint32_t GetRightTextColour() const { return m_rightColour; }
    CViperButton& GetHotspot() { return m_hotspot; }
    bool IsDragging() const { return m_dragging; }

private:
    // Half the hot spot's width, truncated.
    int32_t HalfHotspot() const { return m_hotspot.GetWidth() / 2; }
    // The bar's travel: width less the hot spot; 0 or less means no travel.
    int32_t Travel() const { return GetWidth() - 2 * HalfHotspot(); }
    // The hot spot's centre: the stored position, or while unset the value's place.
    int32_t HotspotCentre() const;
    void PlaceHotspot(float x);
    void StepFade();

    C2DAnimation m_leftBG;
    C2DAnimation m_rightBG;
    CViperButton m_hotspot;
    CCellValue m_ownValue;
    std::span<const CCellValue> m_table;
    int32_t m_minimum = 0;
    int32_t m_maximum = 1;
    int32_t m_storedValue = 0;
    Point3 m_activeArea[2]{};
    float m_hotspotPos = -1.0f;
    int32_t m_textOffsX = 0;
    int32_t m_textOffsY = 0;
    uint8_t m_textSide = kSliderTextNone;
    uint8_t m_textType = 0;
    int32_t m_font = 0;
    bool m_dragging = false;
    uint32_t m_textCL = 0xFF000000u;
    uint32_t m_textHL = 0xFFFFFFFFu;
    int32_t m_fade = 0;
    uint32_t m_leftColour = 0xFF000000u;
    uint32_t m_rightColour = 0xFF000000u;
};

class CViperStateSwitch : public CDrawable {
public:
    CViperStateSwitch();
    ~CViperStateSwitch() override;

    std::string GetClassName() const override;
    // Pictures only ("ID<i>", "File<i>"); always true.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    // While active: a left release steps forward, a right release back.
    void OnMouse(const Point3& point, int32_t code) override;
    // While active: Space steps forward.
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void Render(intptr_t target) override;
    void Draw(intptr_t target, Point3 origin) override;

    void Reset();
    // Appends the picture "ANIM<section>" of the file (an empty slot when it does not load).
    int32_t AddPicture(const char* file, int32_t section);
    // A state showing the first picture of that section; -1 for the value 0.
    int32_t AddState(int32_t pictureSection, int32_t value);
    // The remaining count - 1, or -1 when nothing was removed.
    int32_t RemoveState(int32_t value);
    int32_t RemovePicture(int32_t pictureSection);
    int32_t FindPicture(int32_t pictureSection) const;
    int32_t FindState(int32_t value) const;
    int32_t GetStateValue() const;
    int32_t GetCurrentState() const { return m_current; }
    // False for -2 and below or at or beyond the count.
    bool SetCurrentState(int32_t state);
    void ClearStates();
    int32_t GetStateCount() const { return static_cast<int32_t>(m_values.size()); }
    int32_t GetPictureCount() const { return static_cast<int32_t>(m_pictures.size()); }
    uint16_t GetDecoration() const { return m_decoration; }
    void SetDecoration(uint16_t decoration) { m_decoration = decoration; }
    // A switch without a layout file; the entries are as many as the shortest list holds.
    CViperStateSwitch* Create(int32_t iniIndex, const Point3& size, const Point3& layoutPos,
                              uint16_t decoration, int32_t count, std::span<const std::string> files,
                              std::span<const int32_t> sections, std::span<const int32_t> values);

private:
    void Step(int32_t direction);

    std::vector<std::unique_ptr<C2DAnimation>> m_pictures;
    std::vector<int32_t> m_pictureSections;
    std::vector<int32_t> m_values;
    std::vector<int32_t> m_statePictures;
    uint16_t m_decoration = 0;
    int32_t m_current = -1;
};
