#pragma once
// The chat entry line at the foot of the town view: a one-line entry that opens on Return and
// whose text is sent as chat when it closes. It is a parchment, so an open line is one of the
// open parchments and Escape closes it. Its edit box loads the text-box section the tickers use,
// writes in font 0, takes letters, digits, the umlauts and a set of punctuation (single bytes of
// the western code page) and refuses a character that would make the text as wide as the view.
#include <cstdint>
#include <string>

#include "2DLib/EditBox.h"
#include "2DLib/ParchmentBase.h"

class CChatEntryLine : public CParchmentBase {
public:
    CChatEntryLine();
    ~CChatEntryLine() override;
    std::string GetClassName() const override;
    // The edit box from section "TextBox<n>" of the file.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void Draw(intptr_t target, Point3 origin) override;
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    bool SetSize(int32_t width, int32_t height, int32_t depth) override;
    // The line covers nothing of the views above it.
    void ExcludeFromClip() override;

    // Shows the line empty, joins the open parchments and gives it the keys.
    void Open() override;
    // Hides the line and takes the keys from it; its text stays for the caller to read.
    void Close() override;
    // The characters the line accepts.
    static const std::string& AcceptedCharacters();
    // The text typed so far.
    const std::string& GetEntryText() const { return m_edit.GetText(); }
    void SetEntryText(const std::string& text) { m_edit.SetText(text); }
    CViperEditBox& GetEditBox() { return m_edit; }

private:
    CViperEditBox m_edit;
};
