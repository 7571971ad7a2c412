#pragma once
// The blit modes: what a bitmap blit makes of source pixel s, destination pixel d and the
// constant colour c. Modes up to kBlitDoubleMultiply read a 32-bit source; each has a
// palette mode at kBlitPaletteBase + mode that reads an 8-bit source through its palette.

enum BlitMode : int {
    kBlitCopy = 0,                // s
    kBlitKeyed = 1,               // s, except the colour key with alpha 0, which leaves d
    kBlitTintBlend = 2,           // s tinted by c over d, by c's alpha times s's
    kBlitTint = 3,                // s tinted by c
    kBlitAlphaBlend = 4,          // s over d, by c's alpha times s's
    kBlitAddTint = 5,             // d + s tinted by c
    kBlitAdd = 6,                 // d + s
    kBlitMultiplyTint = 7,        // d * s tinted by c
    kBlitMultiply = 8,            // d * s
    kBlitDoubleMultiplyTint = 9,  // 2 * d * s; the tint is not applied
    kBlitDoubleMultiply = 10,     // 2 * d * s

    kBlitPaletteBase = 11,
    kBlitPaletteCopy = kBlitPaletteBase + kBlitCopy,
    kBlitPaletteKeyed = kBlitPaletteBase + kBlitKeyed,
    kBlitPaletteTintBlend = kBlitPaletteBase + kBlitTintBlend,
    kBlitPaletteTint = kBlitPaletteBase + kBlitTint,
    kBlitPaletteAlphaBlend = kBlitPaletteBase + kBlitAlphaBlend,
    kBlitPaletteAddTint = kBlitPaletteBase + kBlitAddTint,
    kBlitPaletteAdd = kBlitPaletteBase + kBlitAdd,
    kBlitPaletteMultiplyTint = kBlitPaletteBase + kBlitMultiplyTint,
    kBlitPaletteMultiply = kBlitPaletteBase + kBlitMultiply,
    // The double multiplies of a palette source copy the palette entry.
    kBlitPaletteDoubleMultiplyTint = kBlitPaletteBase + kBlitDoubleMultiplyTint,
    kBlitPaletteDoubleMultiply = kBlitPaletteBase + kBlitDoubleMultiply,
};

constexpr int kBlitModeCount = kBlitPaletteDoubleMultiply + 1;

// The palette mode of a 32-bit source's mode.
constexpr BlitMode PaletteBlitMode(BlitMode mode) { return BlitMode(kBlitPaletteBase + mode); }
constexpr bool IsPaletteBlitMode(int mode) { return mode >= kBlitPaletteBase; }
