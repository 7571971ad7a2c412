/*
 * Declares the flat C interface by which a program drives the library, from start-up through
 * clipping, textures, screens, 2D drawing and text to the 3D scene. Objects cross it as pointers,
 * integer ids or pointer-sized handles, while much of what a call works on, such as the clip or
 * the font, is library state and no argument. Order therefore matters: set the state, then draw. A
 * new export needs a declaration and a list entry; the compile check in DodExports.cpp catches a
 * listed name without a declaration, but not a declaration left out of the list.
 */
#pragma once
// Every export of libpixmoor.so. The programs load the library by file name and bind these
// names with dlsym, so each is extern "C" and visible; everything else stays hidden.
// DOD_EXPORT_LIST is the one list of names; DodExports.cpp turns it into a table.
#include "pixmoor/device2d/core/DodTypes.h"
#include "pixmoor/device2d/core/SceneExportNames.h"
#include "pixmoor/device2d/core/SceneRecords.h"
#include "pixmoor/device2d/core/TextureRecords.h"

#include <cstdint>

// The C linkage keeps the symbol equal to the function name, which dlsym needs, and the attribute
// keeps it visible in a build that hides symbols by default. C linkage also rules out overloads,
// hence variants with suffixes such as _r and _4i. The symbol holds no parameter types, so after a
// signature change an old program still binds the name and then passes the wrong arguments.
#define DOD_API extern "C" __attribute__((visibility("default")))

// Forward declarations are enough because these types appear here just as pointers. A program can
// hold and pass such a pointer without the class definition, but must give it back through the
// library's free calls and not delete it, since deleting an incomplete class type skips its
// destructor.
class CClipRegion;
class CGameFont;
class CMemoryTexture;
class CVideoPrimarySurface;
// A caller that wants to make one of these two records, to pass its address, has to include the
// header that defines it.
struct CharInfoRecord;
struct FontInfoRecord;

// ---- library, device and services ----
DOD_API int32_t dod_InitHardware();
// Separate from dod_InitHardware because a C symbol cannot have two parameter lists; a program
// binds the one whose arguments it passes.
DOD_API int32_t dod_InitHardware_vid(int32_t, int32_t);
// The spelling is part of the interface: programs look up this exact string, so correcting it
// would make the lookup fail. The same holds for dod_RecalcHirarchy and the Sorttable names.
DOD_API int32_t dod_ShotDown();
DOD_API int32_t dod_CleanUp();
// Both the argument and the result are untyped, so the compiler accepts a pointer to anything; the
// caller has to pass the kind of container the library expects.
DOD_API void* dod_SetArchive(void* container);
// No size goes with the buffer, so the caller has to provide enough room for the whole text.
DOD_API void dod_GetDllInfo(char* buffer);
// The double pointer lets the call hand back an address instead of filling an array of the
// caller's. AdapterRecord is also the type of the list in Adapters.h, whose records belong to the
// library, so a caller must not free such records itself.
DOD_API int32_t dod_GetAdapterInfos(AdapterRecord** adapters);
// FormatDirectDrawError passes a buffer from its own stack, so the text must not be kept by
// address after the call returns.
DOD_API int32_t dod_MessageBox(const char* text);
DOD_API int32_t dod_EnableMessageBoxes(int32_t flag);
// The record is untyped, so nothing checks that its size and layout are the ones the library
// writes; both sides have to be built with the same definition.
DOD_API void dod_GetState(void* record);

// ---- clip rectangles and clippers ----
DOD_API void dod_SetClipRect_r(const DodRect* rect);
// Takes four edges, not a position and a size. ClipLineToCurrentClip treats right and bottom as
// one past the last pixel, so 20 columns starting at x = 5 are left 5 and right 25, with column 24
// the last one drawn. dod_FillSolidRect, by contrast, takes 5 and 20.
DOD_API void dod_SetClipRect_4i(int32_t left, int32_t top, int32_t right, int32_t bottom);
// Same parameters as dod_SetClipRect_4i. Both names have to stay, as a program may bind either
// one.
DOD_API void dod_SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
DOD_API void dod_GetClipRect_r(DodRect* rect);
// Four separate addresses, in the same edge order as the setter; swapping two of them compiles
// without a warning.
DOD_API void dod_GetClipRect_4i(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
// At start-up the mode is 0 and the clip rectangle is zero, so a program that wants other clipping
// has to set it first.
DOD_API int32_t dod_Set2dClippingMode(int32_t mode);
DOD_API int32_t dod_Get2dClippingMode();
DOD_API int32_t dod_IsRectInClippingRegion_r(const DodRect* rect);
// Same parameters as the _r form, and a name of its own in the export list.
DOD_API int32_t dod_IsRectInClippingRegion(const DodRect* rect);
DOD_API int32_t dod_IsRectInClippingRegion_4i(int32_t left, int32_t top, int32_t right, int32_t bottom);
// A clipper made here counts as live for IsLiveClipper until it is freed. The default clipper is
// live as well, although no program made it.
DOD_API CClipRegion* dod_CreateClipper();
DOD_API CClipRegion* dod_GetRectClipper();
DOD_API void dod_FreeClipper(CClipRegion* clipper);
// Takes the same pointer type as dod_FreeClipper, so the compiler cannot tell which of the two
// create calls a clipper came from. The caller has to keep the pairs together.
DOD_API void dod_FreeRectClipper(CClipRegion* clipper);
// The start-up code makes the default clipper active, so there is one to work on before the first
// call of this function.
DOD_API CClipRegion* dod_SetActiveClipper(CClipRegion* clipper);
// No clipper is passed here, nor to the subtract, reset and copy calls below, so the one they work
// on comes from the library's state. To edit another clipper, make it active first.
DOD_API void dod_AddClipRect_r(const DodRect* rect);
DOD_API void dod_AddClipRect_4i(int32_t left, int32_t top, int32_t right, int32_t bottom);
DOD_API void dod_SubClipRect_r(const DodRect* rect);
DOD_API void dod_SubClipRect_4i(int32_t left, int32_t top, int32_t right, int32_t bottom);
DOD_API void dod_ResetClipper();
// The argument is the source and is const; the clipper that receives the copy is not named in the
// call.
DOD_API void dod_CopyClipper(const CClipRegion* source);
DOD_API void dod_GetActiveClipperInfo(ClipperInfo* info);

// ---- textures ----
DOD_API intptr_t dod_SetRenderSource(intptr_t handle);
// Handles are intptr_t, wide enough for a small number or for a pointer. Storing one in an int32_t
// would cut off the upper half of a 64-bit pointer, so callers should keep the full type, for the
// result too.
DOD_API intptr_t dod_SetRenderDest(intptr_t handle);
DOD_API intptr_t dod_GetRenderSource();
DOD_API intptr_t dod_GetRenderDest();
DOD_API void dod_CreateTextureStart();
DOD_API void dod_CreateTextureFinish();
// Leads from an integer id to the texture pointer that the calls taking a CMemoryTexture need.
DOD_API CMemoryTexture* dod_GetTexture(int32_t id);
DOD_API void dod_SetMaxMipMapCount(intptr_t handle, int32_t count);
DOD_API int32_t dod_SetTextureDetail(int32_t detail);
DOD_API void dod_GetTextureInfo(CMemoryTexture* texture, TextureInfoRecord* info);
DOD_API int32_t dod_LoadTextureImage(const char* packName);
// Uses the pack name, as the load call does. The load returns a number and no pointer, so the
// program has to remember the name to free the pack later.
DOD_API void dod_FreeTextureImage(const char* packName);
DOD_API CMemoryTexture* dod_LoadTextureFromMem(const TextureMemRecord* record);
// Here id comes before flags, while dod_CreateTexture takes flags before id. Both are 32-bit
// integers, so a mix-up compiles: for id 7 and no flags the ends of the calls are 7, 0 here and 0,
// 7 there.
DOD_API CMemoryTexture* dod_LoadTexture(const char* fileName, int32_t id, uint32_t flags);
DOD_API int32_t dod_ReLoadTexture();
// Takes no handle, unlike dod_GetColorKey, so the key is not set on a texture the caller names.
DOD_API uint32_t dod_SetColorKey(uint32_t key);
DOD_API uint32_t dod_GetColorKey(intptr_t handle);
DOD_API CMemoryTexture* dod_LoadMemoryTexture(const char* fileName, uint32_t flags);
DOD_API CMemoryTexture* dod_ReLoadMemoryTexture(CMemoryTexture* texture, const char* fileName);
// Frees by id, while the next two calls free by pointer. An id cast to a pointer would compile in
// C and then be used as an address.
DOD_API void dod_FreeHardwareTexture(int32_t id);
DOD_API void dod_FreeMemoryTexture(CMemoryTexture* texture);
DOD_API void dod_FreeTexture(CMemoryTexture* texture);
DOD_API int32_t dod_FreeAllTextures();
DOD_API int32_t dod_CreateHardwareTexture();
// Has no id parameter, so the returned pointer is what the program has to keep in order to use and
// free the texture.
DOD_API CMemoryTexture* dod_CreateMemoryTexture(int32_t width, int32_t height, uint32_t flags);
DOD_API CMemoryTexture* dod_CreateTexture(int32_t width, int32_t height, uint32_t flags, int32_t id);
DOD_API void dod_ReportUnfreedTextures(const char* fileName);
DOD_API void dod_PrefetchTexture(CMemoryTexture* texture);
DOD_API uint32_t dod_ChangeTextureFlags(CMemoryTexture* texture, uint32_t flags);
// No count goes with the entries, so the array must be as long as the library reads for this
// texture.
DOD_API int32_t dod_ChangePalette(CMemoryTexture* texture, const uint32_t* entries);
// The result has to be tested before the record is used, since a failed lock can be told by the
// return value alone.
DOD_API int32_t dod_LockTexture(intptr_t handle, TextureLockRecord* record, int32_t mode);
// Takes the handle and not the record, so the program has to keep the handle for as long as the
// texture is locked.
DOD_API void dod_UnlockTexture(intptr_t handle);
// The format comes before the file name, as in dod_GrabScreen.
DOD_API int32_t dod_SaveTexture(intptr_t handle, int32_t format, const char* fileName);

// ---- render state shared with the 3D side ----
DOD_API uint32_t dod_SetConstantColor(uint32_t color);
DOD_API uint32_t dod_GetConstantColor();
// The constant colour has a getter beside it, the blend mode has none, so a program that needs the
// mode later should remember what it set.
DOD_API uint32_t dod_SetBlendMode(uint32_t mode);

// ---- screens, presenting, screenshots ----
DOD_API CVideoPrimarySurface* dod_InitScreen(void* window, int32_t fullScreen, const char* adapterString,
                                             ScreenMode* mode);
// The mode is const here but not in dod_InitScreen, which is therefore free to change the caller's
// record. Code that reuses the record after dod_InitScreen should not assume that it still holds
// the requested values.
DOD_API int32_t dod_SwitchScreenMode(const ScreenMode* mode);
DOD_API int32_t dod_SwitchActiveScreen(CVideoPrimarySurface* screen);
// Names no screen, so it works on the active one; to destroy another, switch to it first.
DOD_API int32_t dod_DestroyActiveScreen();
DOD_API int32_t dod_OffscreenToFront();
DOD_API int32_t dod_OffscreenToFront_RC();
DOD_API int32_t dod_SwapBuffer(uint32_t presentFlags);
DOD_API int32_t dod_Flip();
DOD_API int32_t dod_GetCursorData(int32_t* cursor);
DOD_API int32_t dod_GrabScreen(int32_t format, const char* fileName);
DOD_API void dod_CheckWindowSize();
DOD_API void dod_Wait();

// ---- 2D drawing ----
DOD_API int32_t dod_DrawBitmapRect(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t width,
                                   int32_t height);
// Has one size for the source and one for the destination, where dod_DrawBitmapRect has a single
// size for both and so cannot scale. Drawing a 16x16 cell at twice its size to (100, 50) ends in
// 100, 50, 16, 16, 32, 32. No texture is passed; source and destination come from the library's
// state.
DOD_API int32_t dod_StretchBitmapRect(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t sourceWidth,
                                      int32_t sourceHeight, int32_t destWidth, int32_t destHeight);
// The alpha map is a pointer-sized handle and comes first, which shifts the six coordinates by one
// place against dod_DrawBitmapRect.
DOD_API int32_t dod_DrawBitmapRectWithAlphaMask(intptr_t alphaMap, int32_t sx, int32_t sy, int32_t dx,
                                                int32_t dy, int32_t width, int32_t height);
DOD_API int32_t dod_Blt(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t width, int32_t height,
                        uint32_t blitFlags);
// Flags are the whole argument list, so the rectangles that dod_Blt takes as parameters have to
// come from elsewhere.
DOD_API int32_t dod_Blt_RC(uint32_t blitFlags);
DOD_API void dod_DrawBackdrop(int32_t value);
// Takes two end points, not a start and a size, and takes them as float, as ClipLineToCurrentClip
// does.
DOD_API void dod_DrawLine(float x1, float y1, float x2, float y2);
// Takes a position and a size but no colour, so the colour has to be set beforehand.
DOD_API void dod_FillSolidRect(int32_t x, int32_t y, int32_t width, int32_t height);
DOD_API void dod_DrawShadedRect();

// ---- fonts and text ----
DOD_API CGameFont* dod_MemoryFont_CreateFixed(const char* characters, CMemoryTexture* texture,
                                              int32_t cellWidth, int32_t cellHeight, int32_t advance);
// The fifth argument is extra spacing here but the advance in dod_MemoryFont_CreateFixed, so
// changing from one call to the other needs new values and not just one more argument.
DOD_API CGameFont* dod_MemoryFont_CreateProportional(const char* characters, CMemoryTexture* texture,
                                                     int32_t cellWidth, int32_t cellHeight,
                                                     int32_t extraSpacing, int32_t spaceWidth);
// Same parameters as the proportional form, so the compiler does not notice when one is called in
// place of the other.
DOD_API CGameFont* dod_MemoryFont_CreateKerning(const char* characters, CMemoryTexture* texture,
                                                int32_t cellWidth, int32_t cellHeight, int32_t extraSpacing,
                                                int32_t spaceWidth);
DOD_API CGameFont* dod_CreateFont(const char* fileName, CMemoryTexture* texture);
DOD_API void dod_FreeFont(CGameFont* font);
// The measuring and drawing calls below take no font, so they depend on the one set here.
DOD_API CGameFont* dod_SetFont(CGameFont* font);
DOD_API int32_t dod_SetTextMode(int32_t mode);
DOD_API int32_t dod_StrLen(const char* text);
DOD_API int32_t dod_DrawText(int32_t x, int32_t y, const char* text);
// The rectangle stands between the position and the text, so the text is the fourth argument and
// not the third as in dod_DrawText.
DOD_API int32_t dod_DrawText_Rect(int32_t x, int32_t y, const DodRect* rect, const char* text);
DOD_API int32_t dod_SaveFntDat(const char* fileName);
DOD_API int32_t dod_GetFontInf(FontInfoRecord* info);
// The record is the one argument, so a wish for a certain character can reach the library just
// through it or through earlier state. It must hold defined values before the call.
DOD_API int32_t dod_GetCharInfo(CharInfoRecord* info);
DOD_API int32_t dod_SetCharInfo(const CharInfoRecord* info);
// The scale is state, not an argument of dod_DrawHardwareText, so it has to be set before the text
// it is meant for.
DOD_API void dod_SetHardwareTextScale(float scaleX, float scaleY);
DOD_API void dod_DrawHardwareText(int32_t x, int32_t y, const char* text);

// ---- 3D scene: meshes, vertex buffers and polygons ----
DOD_API void dod_DrawQuorlMesh(QuorlMesh* mesh, const uint32_t* textureIds);
// The capacity tells the library how much room the destination has, so it must describe the real
// array.
DOD_API int32_t dod_GetLocalTextureList(const QuorlMesh* mesh, uint32_t* destination, int32_t capacity);
DOD_API void dod_FreeQuorlMesh(QuorlMesh* mesh);
DOD_API QuorlMesh* dod_LoadQuorlMesh(const char* fileName);
DOD_API int32_t dod_DrawMesh(void* unused);
// No vertices are passed here or to dod_DrawTriangleListVB; they have to be set before, by one of
// the two vertex buffer calls. The byte pointer does not show the layout of a triangle, so count
// cannot be checked against it.
DOD_API int32_t dod_DrawIndexedTriangleListVB(const uint8_t* triangles, int32_t count);
DOD_API int32_t dod_DrawTriangleListVB(int32_t count);
DOD_API int32_t dod_SetVertexBuffer_COLUV(const Vertex3D_COLUV* vertices, int32_t count,
                                          const BoundingBox* box);
// Each of the three arrays is followed by its own count. The counts share one type, so exchanging
// two of them compiles.
DOD_API int32_t dod_SetIndexedVertexBuffer(const Vertex3D_COL* positions, int32_t positionCount,
                                           const float* values, int32_t valueCount,
                                           const IndexedVertex* vertices, int32_t vertexCount,
                                           const BoundingBox* box);
DOD_API int32_t dod_IsBBoxVisible(const BoundingBox* box);
DOD_API int32_t dod_3dLine(const Vertex3D* a, const Vertex3D* b);
DOD_API int32_t dod_3dLine_COL(const Vertex3D_COL* a, const Vertex3D_COL* b);
// The suffix of the polygon calls names the vertex type they take. Through a pointer from dlsym
// nothing checks this, and a wrong pair makes the library step through the array with the wrong
// record size.
DOD_API int32_t dod_3dPoly(const Vertex3D* vertices, int32_t count);
DOD_API int32_t dod_3dPoly_COL(const Vertex3D_COL* vertices, int32_t count);
DOD_API int32_t dod_3dPoly_COLUV(const Vertex3D_COLUV* vertices, int32_t count);
DOD_API int32_t dod_3dPoly_UV(const Vertex3D_UV* vertices, int32_t count);
// The count follows the index array. The indices are 32 bits wide, so an array of 16-bit indices
// must be widened first; read as it is, two neighbours would merge into one: 1 and 2 become 131073
// on a little-endian machine.
DOD_API int32_t dod_3dPoly_indexed_dw(const Vertex3D* vertices, const uint32_t* indices, int32_t count);
DOD_API int32_t dod_3dPoly_COL_indexed_dw(const Vertex3D_COL* vertices, const uint32_t* indices,
                                          int32_t count);
DOD_API int32_t dod_3dPoly_COLUV_indexed_dw(const Vertex3D_COLUV* vertices, const uint32_t* indices,
                                            int32_t count);
DOD_API int32_t dod_3dPoly_UV_indexed_dw(const Vertex3D_UV* vertices, const uint32_t* indices, int32_t count);
// The 2dPoly calls repeat the eight parameter lists of the 3dPoly calls, vertex types included, so
// exchanging a 2d name for its 3d twin compiles.
DOD_API int32_t dod_2dPoly(const Vertex3D* vertices, int32_t count);
DOD_API int32_t dod_2dPoly_COL(const Vertex3D_COL* vertices, int32_t count);
DOD_API int32_t dod_2dPoly_COLUV(const Vertex3D_COLUV* vertices, int32_t count);
DOD_API int32_t dod_2dPoly_UV(const Vertex3D_UV* vertices, int32_t count);
DOD_API int32_t dod_2dPoly_indexed_dw(const Vertex3D* vertices, const uint32_t* indices, int32_t count);
DOD_API int32_t dod_2dPoly_COL_indexed_dw(const Vertex3D_COL* vertices, const uint32_t* indices,
                                          int32_t count);
DOD_API int32_t dod_2dPoly_COLUV_indexed_dw(const Vertex3D_COLUV* vertices, const uint32_t* indices,
                                            int32_t count);
DOD_API int32_t dod_2dPoly_UV_indexed_dw(const Vertex3D_UV* vertices, const uint32_t* indices, int32_t count);
// No count goes with the output array, so its room has to suit the object.
DOD_API void dod_RotatePointBuffer(WorldObject* object, RotatedPoint* out, int32_t third);

// ---- 3D scene: transforms, worlds, objects, lights, fog, depth and projection ----
DOD_API void dod_3dTrans_FromObject(const WorldObject* object);
DOD_API void dod_3dTrans_LoadIdentityMatrix();
// A bare float pointer says nothing of length or row order; the caller has to supply a full matrix
// in the library's layout.
DOD_API void dod_3dTrans_LoadMatrix(const float* matrix);
DOD_API void dod_3dTrans_SetPivotPoint(float x, float y, float z);
DOD_API void dod_3dTrans_SetTranslation(float x, float y, float z);
DOD_API void dod_3dTrans_SetLightMatrix(const float* matrix);
// Child and parent have the same type and stand side by side, so exchanging them compiles and asks
// for the reverse link.
DOD_API WorldObject* dod_AddChildObject(WorldObject* child, WorldObject* parent, float x, float y, float z,
                                        int32_t list, float radius);
// The returned record is what the colour, direction, position and remove calls take, so a program
// that wants to change the light later has to keep it.
DOD_API LightRecord* dod_AddDirectionalLight(float dx, float dy, float dz, uint32_t colour, uint32_t param);
// Makes the object itself, so the parent comes first; the arguments from there on match
// dod_AddChildObject.
DOD_API WorldObject* dod_AddNullObject(WorldObject* parent, float x, float y, float z, int32_t list,
                                       float radius);
DOD_API LightRecord* dod_AddPointLight(float x, float y, float z, uint32_t colour, uint32_t param,
                                       float strength);
// The ZObject comes first and the object second, as in dod_RemoveZObject. The types differ, so a
// swap does not compile.
DOD_API int32_t dod_AddZObjectToObject(ZObject* zobject, WorldObject* object);
// One pointer-sized result of three meanings: the chain's new successor of the removed level
// (null when it was the last), the number of stale links of the object (nothing removed), or
// the message box's answer when the z-object is not in the chain.
DOD_API intptr_t dod_RemoveZObject(ZObject* zobject, WorldObject* object);
DOD_API void dod_Begin3D();
DOD_API int32_t dod_CleanupSorttable();
DOD_API int32_t dod_ClearBuffer(int32_t flags, uint32_t colour, float depth);
DOD_API WorldObject* dod_CloneObject(WorldObject* object);
// A world has the same type as an object, so the compiler cannot stop one from being passed for
// the other. The program has to keep worlds for dod_FreeWorld and objects for dod_FreeObject.
DOD_API WorldObject* dod_CreateWorld();
DOD_API WorldObject* dod_SetActiveWorld(WorldObject* world);
DOD_API int32_t dod_FreeWorld(WorldObject* world);
DOD_API uint32_t dod_DisableSortFlags(uint32_t bits);
// The statistics pointer is not const, so the record can be written by the call and should not be
// shared with other data.
DOD_API int32_t dod_DrawScene(SceneStatistics* statistics);
DOD_API void dod_DrawSingleObject(WorldObject* object);
DOD_API int32_t dod_EnableFog(int32_t on);
DOD_API uint32_t dod_EnableSortFlags(uint32_t bits);
// The switch is 8 bits wide, while dod_EnableFog takes 32. A wider value is cut to its low byte,
// so 256 arrives as 0; pass 0 or 1.
DOD_API uint8_t dod_EnableBackfaceCulling(uint8_t on);
DOD_API void dod_Finish3D();
DOD_API ProjectionData* dod_GetProjectionData(ProjectionData* out);
DOD_API int32_t dod_InitSorttable(int32_t bits, int32_t bufferBytes);
// The distance is a double, while the other distances in this interface, such as radius, are
// float. A function pointer type for it has to say double, because the two are passed in different
// formats.
DOD_API WorldObject* dod_LoadObject(const char* fileName, uint32_t userValue, double maxDistance);
DOD_API int32_t dod_FreeObject(WorldObject* object);
DOD_API int32_t dod_FreeZObject(ZObject* zobject);
DOD_API void dod_FreeAllObjects();
DOD_API ZObject* dod_LoadZObject(const char* fileName, uint32_t userValue, double maxDistance);
DOD_API void dod_RecalcHirarchy();
DOD_API int32_t dod_RemoveChildObject(WorldObject* object);
DOD_API int32_t dod_RemoveLight(LightRecord* light);
DOD_API float dod_SetConstantZVal(float z);
DOD_API void dod_SetFogColor(uint32_t colour);
DOD_API uint32_t dod_SetFogExp(float density);
DOD_API uint32_t dod_SetFogExp2(float density);
// Takes a start and an end, where the two exponential forms take one density.
DOD_API uint32_t dod_SetFogLinear(float start, float end);
DOD_API LightRecord* dod_SetLightColor(LightRecord* light, uint32_t colour);
// Takes no light record, so the ambient colour belongs to no single light.
DOD_API uint32_t dod_SetLightColorAmbient(uint32_t colour);
DOD_API int32_t dod_SetLightDirection(LightRecord* light, float dx, float dy, float dz);
DOD_API int32_t dod_SetLightPosition(LightRecord* light, float x, float y, float z);
DOD_API void dod_SetPolygonDrawMode(int32_t mode);
DOD_API int32_t dod_Set3DOrigin(int32_t x, int32_t y);
DOD_API float dod_SetSortScaleValue(float scale);
DOD_API int32_t dod_SetYAxis(int32_t mode);
DOD_API uint8_t dod_SetZBufferMode(uint8_t mode);
DOD_API int32_t dod_SetZWrite(int32_t on);
DOD_API int32_t dod_SetZoomFactor(float zoomX, float zoomY, float zoomZ);
// Takes four edges as integers, then the two depths as floats. It stands by itself in the export
// list, after the names that DOD_SCENE_EXPORT_LIST adds, and so is the last entry of the table.
DOD_API int32_t dod_SetScreenDimensions(int32_t left, int32_t top, int32_t right, int32_t bottom, float nearZ,
                                        float farZ);

// Names of all exports, in one fixed order (the order missing names are reported in).
#define DOD_EXPORT_LIST(X)                                                                                   \
    X(dod_InitHardware)                                                                                      \
    X(dod_InitHardware_vid)                                                                                  \
    X(dod_ShotDown)                                                                                          \
    X(dod_CleanUp)                                                                                           \
    X(dod_SetArchive)                                                                                        \
    X(dod_GetDllInfo)                                                                                        \
    X(dod_GetAdapterInfos)                                                                                   \
    X(dod_MessageBox)                                                                                        \
    X(dod_EnableMessageBoxes)                                                                                \
    X(dod_GetState)                                                                                          \
    X(dod_SetClipRect_r)                                                                                     \
    X(dod_SetClipRect_4i)                                                                                    \
    X(dod_SetClipRect)                                                                                       \
    X(dod_GetClipRect_r)                                                                                     \
    X(dod_GetClipRect_4i)                                                                                    \
    X(dod_Set2dClippingMode)                                                                                 \
    X(dod_Get2dClippingMode)                                                                                 \
    X(dod_IsRectInClippingRegion_r)                                                                          \
    X(dod_IsRectInClippingRegion)                                                                            \
    X(dod_IsRectInClippingRegion_4i)                                                                         \
    X(dod_CreateClipper)                                                                                     \
    X(dod_GetRectClipper)                                                                                    \
    X(dod_FreeClipper)                                                                                       \
    X(dod_FreeRectClipper)                                                                                   \
    X(dod_SetActiveClipper)                                                                                  \
    X(dod_AddClipRect_r)                                                                                     \
    X(dod_AddClipRect_4i)                                                                                    \
    X(dod_SubClipRect_r)                                                                                     \
    X(dod_SubClipRect_4i)                                                                                    \
    X(dod_ResetClipper)                                                                                      \
    X(dod_CopyClipper)                                                                                       \
    X(dod_GetActiveClipperInfo)                                                                              \
    X(dod_SetRenderSource)                                                                                   \
    X(dod_SetRenderDest)                                                                                     \
    X(dod_GetRenderSource)                                                                                   \
    X(dod_GetRenderDest)                                                                                     \
    X(dod_CreateTextureStart)                                                                                \
    X(dod_CreateTextureFinish)                                                                               \
    X(dod_GetTexture)                                                                                        \
    X(dod_SetMaxMipMapCount)                                                                                 \
    X(dod_SetTextureDetail)                                                                                  \
    X(dod_GetTextureInfo)                                                                                    \
    X(dod_LoadTextureImage)                                                                                  \
    X(dod_FreeTextureImage)                                                                                  \
    X(dod_LoadTextureFromMem)                                                                                \
    X(dod_LoadTexture)                                                                                       \
    X(dod_ReLoadTexture)                                                                                     \
    X(dod_SetColorKey)                                                                                       \
    X(dod_GetColorKey)                                                                                       \
    X(dod_LoadMemoryTexture)                                                                                 \
    X(dod_ReLoadMemoryTexture)                                                                               \
    X(dod_FreeHardwareTexture)                                                                               \
    X(dod_FreeMemoryTexture)                                                                                 \
    X(dod_FreeTexture)                                                                                       \
    X(dod_FreeAllTextures)                                                                                   \
    X(dod_CreateHardwareTexture)                                                                             \
    X(dod_CreateMemoryTexture)                                                                               \
    X(dod_CreateTexture)                                                                                     \
    X(dod_ReportUnfreedTextures)                                                                             \
    X(dod_PrefetchTexture)                                                                                   \
    X(dod_ChangeTextureFlags)                                                                                \
    X(dod_ChangePalette)                                                                                     \
    X(dod_LockTexture)                                                                                       \
    X(dod_UnlockTexture)                                                                                     \
    X(dod_SaveTexture)                                                                                       \
    X(dod_SetConstantColor)                                                                                  \
    X(dod_GetConstantColor)                                                                                  \
    X(dod_SetBlendMode)                                                                                      \
    X(dod_InitScreen)                                                                                        \
    X(dod_SwitchScreenMode)                                                                                  \
    X(dod_SwitchActiveScreen)                                                                                \
    X(dod_DestroyActiveScreen)                                                                               \
    X(dod_OffscreenToFront)                                                                                  \
    X(dod_OffscreenToFront_RC)                                                                               \
    X(dod_SwapBuffer)                                                                                        \
    X(dod_Flip)                                                                                              \
    X(dod_GetCursorData)                                                                                     \
    X(dod_GrabScreen)                                                                                        \
    X(dod_CheckWindowSize)                                                                                   \
    X(dod_Wait)                                                                                              \
    X(dod_DrawBitmapRect)                                                                                    \
    X(dod_StretchBitmapRect)                                                                                 \
    X(dod_DrawBitmapRectWithAlphaMask)                                                                       \
    X(dod_Blt)                                                                                               \
    X(dod_Blt_RC)                                                                                            \
    X(dod_DrawBackdrop)                                                                                      \
    X(dod_DrawLine)                                                                                          \
    X(dod_FillSolidRect)                                                                                     \
    X(dod_DrawShadedRect)                                                                                    \
    X(dod_MemoryFont_CreateFixed)                                                                            \
    X(dod_MemoryFont_CreateProportional)                                                                     \
    X(dod_MemoryFont_CreateKerning)                                                                          \
    X(dod_CreateFont)                                                                                        \
    X(dod_FreeFont)                                                                                          \
    X(dod_SetFont)                                                                                           \
    X(dod_SetTextMode)                                                                                       \
    X(dod_StrLen)                                                                                            \
    X(dod_DrawText)                                                                                          \
    X(dod_DrawText_Rect)                                                                                     \
    X(dod_SaveFntDat)                                                                                        \
    X(dod_GetFontInf)                                                                                        \
    X(dod_GetCharInfo)                                                                                       \
    X(dod_SetCharInfo)                                                                                       \
    X(dod_SetHardwareTextScale)                                                                              \
    X(dod_DrawHardwareText)                                                                                  \
    DOD_SCENE_EXPORT_LIST(X)                                                                                 \
    X(dod_SetScreenDimensions)

// The names are string literals in list order; a loop over them has to stop at g_DodExportCount,
// since no null entry ends the table.
extern const char* const g_DodExportNames[];
extern const int g_DodExportCount;
