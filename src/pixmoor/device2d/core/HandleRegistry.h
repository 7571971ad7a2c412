#pragma once
// The library's five registries of live objects and the small reporters of the texture
// lock and z-object calls. The registries hold pointers only and never free objects.
#include "pixmoor/device2d/core/HandleList.h"

extern CNamedHandleList g_GlobalFontList;       // "GlobalFontList"
extern CNamedHandleList g_GlobalTextureList;    // "GlobalTextureList"
extern CNamedHandleList g_GlobalDODObjectList;  // "GlobalDODObjectList"
extern CNamedHandleList g_GlobalZObjectList;    // "GlobalZObjectList"
extern CNamedHandleList g_GlobalLightsList;     // "GlobalLightsList"

void AddFontHandle(const void* font);
void RemoveFontHandle(const void* font);

void AddTextureHandle(const void* texture);
void RemoveTextureHandle(const void* texture);
bool IsTextureHandle(const void* texture);

void AddObjectHandle(const void* object);
void RemoveObjectHandle(const void* object);
void ClearObjectHandles();
bool IsObjectHandle(const void* object);

void AddZObjectHandle(const void* zobject);
void RemoveZObjectHandle(const void* zobject);
void ClearZObjectHandles();
bool IsZObjectHandle(const void* zobject);

void AddLightHandle(const void* light);
void RemoveLightHandle(const void* light);

// Each shows one message-table text through dod_MessageBox. The texture reporters take the
// texture's resource description (its GetResourceInfo text); any length is safe.
void ReportZObjectNotFound();
void ReportZObjectChainConflict();
void ReportZObjectDistanceConflict();
void ReportLockUncached(const char* textureDescription);
void ReportUnlockUncached(const char* textureDescription);
void ReportUnlockZeroCount(const char* textureDescription);
