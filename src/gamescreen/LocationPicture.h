#pragma once
// The picture of a location letter: a 3 x 3 cut-out of the sea chart around the letter's point in
// sepia, the frame picture over the revealed cells, the marker on the point and the hidden cells
// cleared. The caller owns the picture (dod_FreeMemoryTexture).
class CMemoryTexture;
class CMessage;

// Null when the frame picture (texture 21004) is not registered, the chart has no 8-bit picture
// or the picture cannot be made.
CMemoryTexture* BuildLocationPicture(const CMessage& letter);
