#pragma once
// The chat entry line at the foot of the game screen: a one-line entry that opens on Return and
// whose text is sent as chat when it closes. It loads the text-box section the tickers use.
#include <string>

#include "2DLib/EditBox.h"

class CChatEntryLine : public CViperEditBox {
public:
    CChatEntryLine();
    ~CChatEntryLine() override;
    std::string GetClassName() const override;

    // Shows the line empty and gives it the keys.
    void Open();
    // Hides the line and takes the keys from it; its text stays for the caller to read.
    void Close();
    bool IsOpen() const { return IsVisible(); }
    // The text typed so far.
    const std::string& GetEntryText() const { return GetText(); }
};
