#pragma once
// The small dialogs of a town building: a framed tile background 13 tiles wide, centred on the
// town view, with its close button in the bottom-right corner and a centred title. The arsenal,
// the town information, well and celebration dialogs and the rival office list share it.
#include <cstdint>
#include <cstdio>
#include <string>

#include "2DLib/ViperButton.h"
#include "buildings/BuildingWindows.h"

class CTownDialogFrame : public CBuildingWindow {
public:
    explicit CTownDialogFrame(const char* className);

    // The inner rectangle: the frame and the side borders left out.
    void ExcludeFromClip() override;

protected:
    // Joins the top screen and the open parchments with a framed map of 13 by rows tiles,
    // centred on the town view at depth 100.
    void OpenFramed(int32_t rows);
    // Re-sizes the map to rows tiles and centres the dialog again.
    void Resize(int32_t rows);
    // The close button added and shown at (right - 60, bottom - 60).
    void PlaceCloseButton(CViperButton& button);
    // The title in font 3 centred at (x + width / 2, y + top), shaded one pixel right and down.
    void DrawTitle(intptr_t target, const char* text, int32_t top) const;
    // The parchment inside the frame: the dialog's contents are laid out from its left edge.
    int32_t ContentX() const { return m_position.x + (IsFramed() ? GetCornerWidth() : 0); }
    int32_t ContentWidth() const { return m_size.x - (IsFramed() ? 2 * GetCornerWidth() : 0); }
    // The dialog's rectangle into the dirty region.
    void Invalidate() const;
    // Removes the button from the top screen and resets it.
    static void DropButton(CViperButton& button);
};

// A dialog text written with a format, cut at 640 bytes.
template <typename... Args> std::string DialogText(const char* format, Args... args) {
    char text[640];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}
// A name that may be missing, as an empty text.
inline const char* TextOrEmpty(const char* s) { return s ? s : ""; }

// "the", the reputation word and names: the pieces of a trader's line in the dialogs.
const char* RankLevelWord(uint8_t level);
// The donor's title by the social rank (0..7) and sex, as the well and hospital dialogs name it.
const char* DonorTitle(uint8_t rank, bool male);
