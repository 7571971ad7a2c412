/*
 * Wraps five global handle lists in one-line calls that register, drop and test pointers, and
 * turns texture and z-object errors into message boxes. A test compares pointer values in the hash
 * index and does not read the object behind them, so an object has to leave its registry before
 * its memory is released, or a later test would still accept the old address.
 */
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

// Nothing filters duplicates: an object added twice needs two removals before it leaves the list.
void AddFontHandle(const void* font) { g_GlobalFontList.Add(font); }
void RemoveFontHandle(const void* font) { g_GlobalFontList.Remove(font); }

void AddTextureHandle(const void* texture) { g_GlobalTextureList.Add(texture); }
void RemoveTextureHandle(const void* texture) { g_GlobalTextureList.Remove(texture); }
bool IsTextureHandle(const void* texture) { return g_GlobalTextureList.Contains(texture); }

void AddObjectHandle(const void* object) { g_GlobalDODObjectList.Add(object); }
int32_t RemoveObjectHandle(const void* object) { return g_GlobalDODObjectList.Remove(object) ? 1 : 0; }
void ClearObjectHandles() { g_GlobalDODObjectList.RemoveAll(); }
bool IsObjectHandle(const void* object) { return g_GlobalDODObjectList.Contains(object); }

void AddZObjectHandle(const void* zobject) { g_GlobalZObjectList.Add(zobject); }
int32_t RemoveZObjectHandle(const void* zobject) { return g_GlobalZObjectList.Remove(zobject) ? 1 : 0; }
void ClearZObjectHandles() { g_GlobalZObjectList.RemoveAll(); }
bool IsZObjectHandle(const void* zobject) { return g_GlobalZObjectList.Contains(zobject); }

void AddLightHandle(const void* light) { g_GlobalLightsList.Add(light); }
int32_t RemoveLightHandle(const void* light) { return g_GlobalLightsList.Remove(light) ? 1 : 0; }
bool IsLightHandle(const void* light) { return g_GlobalLightsList.Contains(light); }

// Messages 23 to 25 hold no placeholders, so these calls pass no further arguments.
int ReportZObjectNotFound() { return ShowLibraryMessage(25); }
int ReportZObjectChainConflict() { return ShowLibraryMessage(24); }
int ReportZObjectDistanceConflict() { return ShowLibraryMessage(23); }

namespace {
// The description is cut to the reporter's 1024-byte buffer before it is formatted.
void ReportTexture(int messageIndex, const char* textureDescription) {
    char description[1024];
    // Copied through "%s" so that percent signs in the description stay plain text; null becomes
    // an empty text. At most 1023 characters are kept, and ShowLibraryMessage may cut again, since
    // its own 1024-byte buffer must also hold the message's fixed words.
    std::snprintf(description, sizeof description, "%s", textureDescription ? textureDescription : "");
    ShowLibraryMessage(messageIndex, description);
}
}  // namespace

void ReportLockUncached(const char* textureDescription) { ReportTexture(22, textureDescription); }
void ReportUnlockUncached(const char* textureDescription) { ReportTexture(21, textureDescription); }
void ReportUnlockZeroCount(const char* textureDescription) { ReportTexture(20, textureDescription); }
