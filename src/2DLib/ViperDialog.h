#pragma once
// CViperDialog: a screen drawn as a filled rectangle with a one-pixel raised frame behind its
// children. CViperMessageBox: a modal box of up to ten lines of text, an optional picture and
// one or two labelled buttons ("Ok"; "Ok" and "Abbruch"; "Ja" and "Nein"), centred on the
// logical screen, that returns the code of the button clicked.
#include "2DLib/Animation2D.h"
#include "2DLib/CellValue.h"
#include "2DLib/Screen.h"
#include "2DLib/TextBox.h"

#include <cstdint>
#include <string>

class CViperDialog : public CScreen {
public:
    CViperDialog();
    explicit CViperDialog(const char* className);
    ~CViperDialog() override;

    std::string GetClassName() const override;
    // Reads nothing: true.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void Draw(intptr_t target, Point3 origin) override;
    // Keeps running: -1.
    int32_t Update() override;

    // The screen's reset, then the dialog's defaults.
    void Reset();
    void SetDarkColor(uint32_t colour) { m_darkColour = colour; }
    uint32_t GetDarkColor() const { return m_darkColour; }
    void SetLightColor(uint32_t colour) { m_lightColour = colour; }
    uint32_t GetLightColor() const { return m_lightColour; }
    void SetFillColor(uint32_t colour) { m_fillColour = colour; }
    uint32_t GetFillColor() const { return m_fillColour; }
    void SetFrame(uint16_t frame) { m_frame = frame; }
    uint16_t GetFrame() const { return m_frame; }
    // -1..5; false otherwise.
    bool SetDialogFont(int32_t font);
    int32_t GetDialogFont() const { return m_font; }
    void SetValue1(int32_t value) { m_value1 = value; }
    int32_t GetValue1() const { return m_value1; }
    void SetValue2(int32_t value) { m_value2 = value; }
    int32_t GetValue2() const { return m_value2; }

private:
    uint32_t m_darkColour = 0xFF000000u;
    uint32_t m_lightColour = 0xFFAAAAAAu;
    uint32_t m_fillColour = 0xE6000000u;
    int32_t m_value1 = 0;
    int32_t m_value2 = 0;
    int32_t m_font = 0;
    uint16_t m_frame = 0xFFFF;
};

constexpr int32_t kMessageBoxLines = 10;
constexpr int32_t kMessageBoxButtons = 3;

class CViperMessageBox : public CViperDialog {
public:
    CViperMessageBox();
    ~CViperMessageBox() override;

    std::string GetClassName() const override;
    // A release over an enabled button chooses its result.
    void OnMouse(const Point3& point, int32_t code) override;
    // The result: -1 until a button was chosen.
    int32_t Update() override;

    void Reset();
    // Builds the box for the text (lines cut at "\n", at most ten), the type (0 "Ok", 1 "Ok"
    // and "Abbruch", 2 "Ja" and "Nein"; any other is 0) and the font (0 outside 0..5), with
    // the picture ANIM<section> of the file when both are given, and runs it modally. The
    // result code of the button clicked.
    int32_t SetMessage(const std::string& text, int32_t type, int32_t font, const char* pictureFile,
                       int32_t pictureSection);
    int32_t SetMessageId(int32_t id, int32_t type, int32_t font, const char* pictureFile,
                         int32_t pictureSection);
    int32_t SetMessageText(const char* text, int32_t type, int32_t font, const char* pictureFile,
                           int32_t pictureSection);
    // Builds the box without running it.
    void Build(const std::string& text, int32_t type, int32_t font, const char* pictureFile,
               int32_t pictureSection);

    int32_t GetLineCount() const { return m_lineCount; }
    int32_t GetType() const { return m_type; }
    int32_t GetResult() const { return m_result; }
    CViperTextBox& GetLine(int32_t index) { return m_lines[index]; }
    CViperTextBox& GetButton(int32_t index) { return m_buttons[index]; }
    C2DAnimation& GetPicture() { return m_picture; }
    bool HasPicture() const { return m_hasPicture; }

private:
    void ClearBox();

    C2DAnimation m_picture;
    CViperTextBox m_lines[kMessageBoxLines];
    CCellValue m_lineValues[kMessageBoxLines];
    CViperTextBox m_buttons[kMessageBoxButtons];
    CCellValue m_buttonValues[kMessageBoxButtons];
    bool m_hasPicture = false;
    int32_t m_lineCount = 0;
    int32_t m_type = 0;
    int32_t m_result = -1;
};
