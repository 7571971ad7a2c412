/*
 * Maps message numbers to fixed English and German texts, several of which are printf formats that
 * ShowLibraryMessage fills in.
 */
#include "pixmoor/device2d/core/MessageTable.h"

namespace {
// The position in the array is the message number callers use, so a new text belongs at the end,
// with kMessageCount raised; inserting one earlier would shift the rest. A changed placeholder
// needs its callers changed too: 20 to 22 take one string, 15 and 17 one integer. Where two
// literals follow each other without a comma, as in 23 and 24, they form one entry.
const char* const kMessages[kMessageCount] = {
    "",
    "Loading texture %d from image %s failed",
    "dod_LoadTextureImage\nInvalid TextureID\nImage %s ID %d",
    "dod_LoadTextureFromMem\nInvalid TextureID\n ID %d",
    "dod_LoadTexture\nInvalid TextureID\nName %s ID %d",
    "Out of TextureHandles\n",
    "pszAdapterString is invalid",
    "DirectDraw device could not be enumerated",
    "DX5 : Could not query IID_IDirectDraw2",
    "DX6 : Could not query IID_IDirectDraw4",
    "Error enumerating d3d-Devices",
    "Set Cooperative Level Failed",
    "SetDisplayMode failed",
    "DDSetModeFullscreen failed",
    "The current resolution and color depth\nyou selected is invalid.\nNothing can be displayed",
    "Es wurden %d Fonts nicht freigegeben",
    "Font wurde nicht freigegeben\n%s",
    "Es wurden %d Texturen nicht freigegeben",
    "Textur wurde nicht freigegeben\n%s",
    "Error in gl.cfg\nBEGIN without matching END",
    "CMemoryTexture::Unlock\n\nLockCount is ZERO\n\n%s",
    "CMemoryTexture::Unlock\n\nReferenzing uncached texture\n\n%s",
    "CMemoryTexture::Lock\n\nReferenzing uncached texture\n\n%s",
    "Die Maximaldistanz des Objektes, an das das ZObjekt angekettet werden soll,ist größer als die des "
    "ZObjektes \n",
    "In dem Objekt, an das das ZObjekt angekettet werden soll, hat schon ZObjekte mit größerer "
    "maximaldistanz\n",
    "Das ZObjekt kann nicht im angegebenen Objekt gefunden werden\n",
    "Ungültige Nullpointerübergabe\n",
    "Hardwarebeschleunigtes D3D ist unter WindowsNT4 nicht möglich\nBitte benutzen Sie die OpenGL oder "
    "spielen Sie ohne 3D-Beschleunigung",
    "Es konnte kein Z-Buffer angefordert werden.\nDies kann daran liegen, daß Ihre Grafikkarte keine "
    "3D-Beschleunigerkarte ist.\nBitte starten sie erneut ohne aktivierte 3D-Beschleunigung",
    "Sie haben nicht genügend Grafikspeicher.\nBitte schalten Sie die Auflösung herunter und die Farbtiefe "
    "auf 16Bit (HICOLOR) oder starten sie im Vollbildmodus.\n",
    "Sie haben nicht genügend Grafikspeicher.\nBitte starten sie das Programm ohne 3D - Beschleunigung\n",
    "Es kann kein 3D-Modus initialisiert werden.\nEs kann sein, daß Ihre Grafikkarte bei 32Bit Farbtiefe "
    "kein 3D beschleunigen kann.\nBitte schalten Sie Ihre Farbtiefe auf 16Bit herunter\n",
    "Es kann kein 3D-Modus initialisiert werden.\nBitte starten Sie ohne 3D-Beschleunigung",
};
}  // namespace

const char* GetMessageText(int index) {
    if (index < 0)
        index = 0;
    // Together the two limits keep the result non-null: -1 gives the empty entry 0 and 40 gives
    // entry 32. Neither holds a placeholder, so an out-of-range number is formatted without
    // reading arguments.
    if (index >= kMessageCount)
        index = kMessageCount - 1;
    return kMessages[index];
}
