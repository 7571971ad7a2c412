#pragma once
// The drop-down choice: a face (an animation) showing the chosen entry's text, a button that
// opens and closes a one-column list below the face, and the list, whose rows are the combo's
// entries; a click on a row chooses it and closes the list. Loaded from "ComboBox<n>", which
// names the sections of its list, button and face. Owners poll GetSelection after input.
#include "2DLib/Animation2D.h"
#include "2DLib/CellValue.h"
#include "2DLib/FilledRect.h"
#include "2DLib/ViperButton.h"
#include "2DLib/ViperListBox.h"

#include <cstdint>
#include <memory>
#include <vector>

// The combo's list: a list box framed by a dark two-ring rectangle behind it.
class CComboListBox : public CViperListBox {
public:
    CComboListBox();
    ~CComboListBox() override;

    std::string GetClassName() const override;
    bool LoadFromIni(const char* file, int32_t section) override;
    void GetSize(Point3* size) const override;
    void SetSize3(const Point3& size) override;
    bool SetPosition3(const Point3& position) override;

    void Reset();
    CFilledRect& GetFrame() { return m_frame; }

private:
    void ResetFrame();

    CFilledRect m_frame;
};

class CViperComboBox : public CDrawable {
public:
    CViperComboBox();
    ~CViperComboBox() override;

    std::string GetClassName() const override;
    // Always true.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void OnMouse(const Point3& point, int32_t code) override;
    // The face, and below it the open list; never smaller than the button.
    void GetSize(Point3* size) const override;
    // Over GetSize's area, so that the open list takes clicks below the face.
    int32_t HitTest3(const Point3& point) override;
    void SetSize3(const Point3& size) override;
    void GetPosition(Point3* position) const override;
    bool SetPosition3(const Point3& position) override;
    void Render(intptr_t target) override;
    void Draw(intptr_t target, Point3 origin) override;
    void AddDirtyToClip(Point3 origin) override;
    // Closes an open list.
    bool Deactivate() override;
    void ClearRedrawFlag() override;

    void Reset();
    // Copies the value in at the index (0 .. count) with a row of its own.
    int32_t AddItem(int32_t index, const CCellValue& value);
    int32_t AppendItem(const CCellValue& value) { return AddItem(GetEntryCount(), value); }
    // An index at or beyond the count gives the last entry; null for none.
    const CCellValue* GetItem(int32_t index) const;
    int32_t SetItem(int32_t index, const CCellValue& value);
    int32_t FindItem(const std::string& text) const;
    int32_t GetItemCount() const { return m_list.GetRowCount(); }
    int32_t GetSelection() const { return m_list.GetSelection(); }
    int32_t SetSelection(int32_t index);
    void SetHotSpotLeft(bool left);
    bool IsHotSpotLeft() const { return m_hotSpotLeft; }
    void ClearItems();
    bool IsOpen() const { return m_list.IsVisible(); }
    int32_t GetFontIndex() const { return m_font; }
    Point3 GetTextOffset() const { return m_textOffset; }
    uint32_t GetTextColour() const { return m_textColour; }
    CComboListBox& GetList() { return m_list; }
    CViperButton& GetButton() { return m_button; }
    C2DAnimation& GetFace() { return m_face; }

private:
    int32_t GetEntryCount() const { return static_cast<int32_t>(m_entries.size()); }
    void Layout();
    Point3 FaceSize() const;

    bool m_hotSpotLeft = false;
    CViperButton m_button;
    CComboListBox m_list;
    C2DAnimation m_face;
    Point3 m_textOffset{};
    uint32_t m_textColour = 0xFF80F300u;
    std::vector<std::unique_ptr<CCellValue>> m_entries;
    int32_t m_selection = -1;
    int32_t m_font = 0;
};
