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
// Remove answers 1 when the value was held (one entry removed), else 0.
int32_t RemoveObjectHandle(const void* object);
void ClearObjectHandles();
bool IsObjectHandle(const void* object);

void AddZObjectHandle(const void* zobject);
int32_t RemoveZObjectHandle(const void* zobject);
void ClearZObjectHandles();
bool IsZObjectHandle(const void* zobject);

void AddLightHandle(const void* light);
int32_t RemoveLightHandle(const void* light);
bool IsLightHandle(const void* light);

// Each shows one message-table text through dod_MessageBox; the z-object reporters answer
// the message box's result. The texture reporters take the texture's resource description
// (its GetResourceInfo text); any length is safe.
int ReportZObjectNotFound();
int ReportZObjectChainConflict();
int ReportZObjectDistanceConflict();
void ReportLockUncached(const char* textureDescription);
void ReportUnlockUncached(const char* textureDescription);
void ReportUnlockZeroCount(const char* textureDescription);
