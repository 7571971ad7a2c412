#pragma once
// The letter settings of the info side menu: which letters the player wants to receive. It
// belongs to the info side menu, which loads it and unloads it at the end of a game.
#include <string>

#include "dialogs/SimpleParchment.h"

class CLetterSettingsDialog : public CSimpleParchment {
public:
    CLetterSettingsDialog();
    ~CLetterSettingsDialog() override;
    std::string GetClassName() const override;
    // Closes the dialog and frees what it loaded.
    void Unload();
    bool IsLoaded() const { return !LoadedFile().empty(); }
};
