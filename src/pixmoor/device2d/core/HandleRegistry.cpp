#include "pixmoor/device2d/core/HandleRegistry.h"

#include "pixmoor/device2d/core/MessageBox.h"
#include "pixmoor/device2d/core/MessageTable.h"

#include <cstdio>

// Constructed at load in this order, destroyed at unload in the reverse order.
CNamedHandleList g_GlobalFontList("GlobalFontList");
CNamedHandleList g_GlobalTextureList("GlobalTextureList");
CNamedHandleList g_GlobalDODObjectList("GlobalDODObjectList");
CNamedHandleList g_GlobalZObjectList("GlobalZObjectList");
CNamedHandleList g_GlobalLightsList("GlobalLightsList");

void AddFontHandle(const void* font) { g_GlobalFontList.Add(font); }
void RemoveFontHandle(const void* font) { g_GlobalFontList.Remove(font); }

void AddTextureHandle(const void* texture) { g_GlobalTextureList.Add(texture); }
void RemoveTextureHandle(const void* texture) { g_GlobalTextureList.Remove(texture); }
bool IsTextureHandle(const void* texture) { return g_GlobalTextureList.Contains(texture); }

void AddObjectHandle(const void* object) { g_GlobalDODObjectList.Add(object); }
void RemoveObjectHandle(const void* object) { g_GlobalDODObjectList.Remove(object); }
void ClearObjectHandles() { g_GlobalDODObjectList.RemoveAll(); }
bool IsObjectHandle(const void* object) { return g_GlobalDODObjectList.Contains(object); }

void AddZObjectHandle(const void* zobject) { g_GlobalZObjectList.Add(zobject); }
void RemoveZObjectHandle(const void* zobject) { g_GlobalZObjectList.Remove(zobject); }
void ClearZObjectHandles() { g_GlobalZObjectList.RemoveAll(); }
bool IsZObjectHandle(const void* zobject) { return g_GlobalZObjectList.Contains(zobject); }

void AddLightHandle(const void* light) { g_GlobalLightsList.Add(light); }
void RemoveLightHandle(const void* light) { g_GlobalLightsList.Remove(light); }

void ReportZObjectNotFound() { ShowLibraryMessage(25); }
void ReportZObjectChainConflict() { ShowLibraryMessage(24); }
void ReportZObjectDistanceConflict() { ShowLibraryMessage(23); }

namespace {
// The description is cut to the reporter's 1024-byte buffer before it is formatted.
void ReportTexture(int messageIndex, const char* textureDescription) {
    char description[1024];
    std::snprintf(description, sizeof description, "%s", textureDescription ? textureDescription : "");
    ShowLibraryMessage(messageIndex, description);
}
}  // namespace

void ReportLockUncached(const char* textureDescription) { ReportTexture(22, textureDescription); }
void ReportUnlockUncached(const char* textureDescription) { ReportTexture(21, textureDescription); }
void ReportUnlockZeroCount(const char* textureDescription) { ReportTexture(20, textureDescription); }
