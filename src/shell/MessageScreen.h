#pragma once
// The modal box of the front end for a short message or a yes/no question: a picture in the
// middle of the screen, two centred lines on it and either "OK" or "Yes" and "No". Callers set
// it up, run it modally and read the answer from the run's result.
#include "2DLib/Animation2D.h"
#include "2DLib/Screen.h"
#include "2DLib/ViperButton.h"

#include <string>

// Modes of CMessageScreen::Setup.
constexpr int32_t kMessageOk = 1;
constexpr int32_t kMessageYesNo = 2;

class CMessageScreen : public CScreen {
public:
    CMessageScreen();
    ~CMessageScreen() override;
    std::string GetClassName() const override;

    bool LoadFromIni(const char* file, int32_t index) override;
    // The lines and the mode: 1 a message with "OK", 2 a question with "Yes" and "No"; any
    // other mode leaves the buttons as they were.
    void Setup(const std::string& line1, const std::string& line2, int32_t mode);
    // -3 the first button, -2 the second or Escape, -1 while waiting.
    int32_t Update() override;
    void Draw(intptr_t target, Point3 origin) override;

    int32_t GetMode() const { return m_mode; }
    const std::string& GetLine(int32_t n) const { return n == 1 ? m_line1 : m_line2; }
    CTextButton& GetFirstButton() { return m_first; }
    CTextButton& GetSecondButton() { return m_second; }
    C2DAnimation& GetPicture() { return m_picture; }

private:
    // The picture's place and size.
    void PictureRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const;
    void PlaceButtons(int32_t mode);

    int32_t m_mode = kMessageYesNo;
    std::string m_line1;
    std::string m_line2;
    C2DAnimation m_picture;
    CTextButton m_first;
    CTextButton m_second;
};

extern CMessageScreen* g_MessageScreen;
