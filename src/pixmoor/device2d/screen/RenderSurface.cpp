/*
 * Draws pictures, lines and filled rectangles on the render target by turning them into quads for
 * the drawing hooks. MakeCurrent ties the object to the current render target and must succeed
 * before SaveToDisk has a surface to read. The drawing methods share one pattern: they work out
 * the area touched, start the clip rectangles with BeginClipRects, and submit one piece for each
 * rectangle until NextClipRect ends the loop. All of them take their depth from the shared
 * QuadVertices entry, while clearing, scenes and fog colour pass straight to the hooks or the
 * device.
 */
#include "pixmoor/device2d/screen/RenderSurface.h"

#include "pixmoor/device2d/clip/Clipping.h"
#include "pixmoor/device2d/core/DodExports.h"
#include "pixmoor/device2d/core/DrawHooks.h"
#include "pixmoor/device2d/core/GlConfig.h"
#include "pixmoor/device2d/core/Projection.h"
#include "pixmoor/device2d/core/RenderState.h"
#include "pixmoor/device2d/screen/VideoPrimarySurface.h"
#include "pixmoor/device2d/texture/HardwareTexture.h"
#include "pixmoor/device2d/texture/TextureCache.h"
#include "pixmoor/device2d/texture/VideoTextureList.h"

#include <algorithm>

int32_t g_DeviceResetWord = 0;

namespace {

// Multiplies by a 16.16 fixed-point factor, where 0x10000 is 1. The product is formed in 64 bits
// so that it cannot overflow 32, and the shift rounds down: 101 times 0x18000 (1.5) gives 151.
int32_t Scaled(int64_t p, int32_t factor) { return int32_t((p * factor) >> 16); }

// The pieces go to the hooks with the texture of the current render source bound.
void SubmitQuad(const QuadVertex* corners) {
    BindTextureHook(GetCurrentTextureId());
    SubmitQuadHook(corners);
}

// One quad from its corner positions and texture coordinates.
void MakeQuad(QuadVertex* q, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              float z) {
    // The corners run round the rectangle from (x0, y0), each with the matching texture corner;
    // another order would cross the quad's edges.
    q[0] = {x0, y0, z, u0, v0};
    q[1] = {x1, y0, z, u1, v0};
    q[2] = {x1, y1, z, u1, v1};
    q[3] = {x0, y1, z, u0, v1};
}

}  // namespace

// Clears the pixel pointer and pitch before the base class destructor runs, so that it finds no
// pixel memory here.
CVideoOffscreenTexture::~CVideoOffscreenTexture() {
    m_Pixels = nullptr;
    m_Pitch = 0;
}

int32_t CVideoOffscreenTexture::SaveImage(int32_t format, const char* fileName) {
    return SaveToDisk(format, fileName);
}

void CVideoOffscreenTexture::SetAlphaTestType(int32_t type) {
    if (type != m_LastAlphaTest)
        m_LastAlphaTest = type;
}

int32_t CVideoOffscreenTexture::MakeCurrent() {
    // A missing target or a failed description leaves the viewport, m_Surface and the drawing
    // state untouched.
    if (!g_SurfaceSet.renderTarget || !DescribeSurface(g_SurfaceSet.renderTarget, this))
        return 0;
    // Without a 3D device there is no device to create or reset here.
    g_DeviceResetWord = 0;
    m_Viewport.Activate();
    m_Surface = g_SurfaceSet.renderTarget;
    // The defaults are set only the first time this surface becomes current. Later calls must not
    // repeat them, or they would wipe out the state the application has chosen since.
    if (m_FirstUse) {
        dod_SetRenderSource(0);
        dod_SetRenderDest(-1);
        dod_SetPolygonDrawMode(0);
        dod_SetBlendMode(1);
        dod_SetConstantColor(0xFFFFFFFFu);
        dod_EnableBackfaceCulling(1);
        dod_SetConstantZVal(m_DepthHigh);
        dod_SetZBufferMode(1);
        dod_SetZWrite(0);
        dod_EnableFog(0);
        dod_SetActiveClipper(nullptr);
        static constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        dod_3dTrans_LoadMatrix(kIdentity);
        dod_3dTrans_SetPivotPoint(0, 0, 0);
        dod_3dTrans_SetTranslation(0, 0, 0);
        dod_3dTrans_SetLightMatrix(kIdentity);
        m_FirstUse = 0;
    }
    return 1;
}

// Returns 0 for success and -1 for any failure. It needs a surface from MakeCurrent and an owner
// with a live window, whose client size limits the picture.
int32_t CVideoOffscreenTexture::SaveToDisk(int32_t format, const char* fileName) {
    if (!m_Surface)
        return -1;
    int32_t clientWidth = 0, clientHeight = 0;
    kvplat::DisplayWindow* window = m_Owner ? m_Owner->LiveWindow() : nullptr;
    if (!window || !kvplat::GetClientSize(window, &clientWidth, &clientHeight))
        return -1;
    kvplat::SurfaceDesc d;
    if (kvplat::LockSurface(m_Surface, &d) != kvplat::DISP_OK)
        return -1;
    // The surface is locked from here on, so failures below leave `result` at -1 and fall through
    // to the unlock instead of returning early.
    int32_t result = -1;
    uint8_t bytes = 0;
    const int32_t code = ClassifySurfaceFormat(d, &bytes);
    // The client area's size, but never more than the back buffer holds.
    const int32_t width = std::min(clientWidth, d.width), height = std::min(clientHeight, d.height);
    if (code && width > 0 && height > 0) {
        kvplat::VexImage image;
        kvplat::VexInit(&image);
        // The image borrows the locked pixels without copying them, so it is valid only until the
        // unlock.
        image.src = kvplat::VexGfxDef{d.pixels, nullptr, width, height, bytes, code, d.pitch};
        if (kvplat::VexSaveBitmap(&image, format, fileName))
            result = 0;
        // Emptied first, so that VexFree is not handed the surface's own pixels.
        image.src = kvplat::VexGfxDef{};
        kvplat::VexFree(&image);
    }
    // A failed unlock turns the result into -1 even when the file has been written.
    if (kvplat::UnlockSurface(m_Surface) != kvplat::DISP_OK)
        result = -1;
    return result;
}

// Draws the source rectangle of the current render source, stretched to the destination rectangle.
// Only a missing source gives 0; a picture that is clipped away or of the wrong kind still gives
// 1.
int32_t CVideoOffscreenTexture::DrawBitmapRect(int32_t sx, int32_t sy, int32_t dx, int32_t dy, int32_t sw,
                                               int32_t sh, int32_t dw, int32_t dh) {
    CMemoryTexture* source = CurrentDrawState().renderSource;
    if (!source)
        return 0;
    // Only hardware textures are drawn here. The cast below relies on this test.
    if (source->m_Kind != TEXKIND_HARDWARE)
        return 1;
    // The far edges are added in 64 bits and capped, so a position near INT32_MAX does not wrap
    // round to a negative edge.
    const DodRect area{dx, dy, int32_t(std::min<int64_t>(INT32_MAX, int64_t(dx) + dw)),
                       int32_t(std::min<int64_t>(INT32_MAX, int64_t(dy) + dh))};
    if (!BeginClipRects(&area))
        return 1;
    const auto* hw = static_cast<const CHardwareTextureBase*>(source);
    const float texel = g_GlSettings.TexelCenter;
    // Texels become texture coordinates. With sx 16, sw 32, a TexelCenter of 0.5 and a scale of
    // 1/256, u runs from 16.5/256 to 48.5/256: the offset shifts both ends and leaves the width
    // alone.
    const float u0 = (float(sx) + texel) * hw->m_UScale, v0 = (float(sy) + texel) * hw->m_VScale;
    const float u1 = u0 + float(sw) * hw->m_UScale, v1 = v0 + float(sh) * hw->m_VScale;
    const int32_t fx = g_BlitScaled ? g_BlitScaleX : 0x10000;
    const int32_t fy = g_BlitScaled ? g_BlitScaleY : 0x10000;
    const float x0 = float(Scaled(dx, fx)), y0 = float(Scaled(dy, fy));
    // The far edge is scaled as a position, not as a scaled width, so that neighbouring pictures
    // meet. At 1.5, a picture at 1 of width 1 covers 1 to 3, and the next one, at 2, starts at 3.
    const float x1 = float(Scaled(int64_t(dx) + dw, fx)), y1 = float(Scaled(int64_t(dy) + dh, fy));
    const float z = QuadVertices[2].sz;
    QuadVertex quad[4];
    // Without a blitter clip the whole picture goes out as one quad.
    if (!CurrentDrawState().clip.blitterClip) {
        MakeQuad(quad, x0, y0, x1, y1, u0, v0, u1, v1, z);
        SubmitQuad(quad);
        return 1;
    }
    do {
        // Each clip rectangle limited to this surface; the texture coordinates shrink by the
        // same fraction as the positions.
        DodRect c = CurrentDrawState().clip.currentClip;
        c.left = std::max(c.left, 0);
        c.top = std::max(c.top, 0);
        c.right = std::min<int32_t>(c.right, m_Width);
        c.bottom = std::min<int32_t>(c.bottom, m_Height);
        const float cx0 = std::max(x0, float(c.left)), cy0 = std::max(y0, float(c.top));
        const float cx1 = std::min(x1, float(c.right)), cy1 = std::min(y1, float(c.bottom));
        // In a do-while loop `continue` goes to the condition, so NextClipRect still moves on.
        // Empty pictures stop here too, before the functions below divide by their width or
        // height.
        if (cx0 >= cx1 || cy0 >= cy1 || x1 <= x0 || y1 <= y0)
            continue;
        // For a picture from x 100 to 200 with u from 0 to 1, a piece cut at 150 gets u 0.5 there.
        auto u = [&](float x) { return u0 + (u1 - u0) * (x - x0) / (x1 - x0); };
        auto v = [&](float y) { return v0 + (v1 - v0) * (y - y0) / (y1 - y0); };
        MakeQuad(quad, cx0, cy0, cx1, cy1, u(cx0), v(cy0), u(cx1), v(cy1), z);
        SubmitQuad(quad);
    } while (NextClipRect());
    return 1;
}

void CVideoOffscreenTexture::DrawBitmapRectAlphaMap(intptr_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                    int32_t, int32_t, int32_t) {}

void CVideoOffscreenTexture::DrawLine(float x1, float y1, float x2, float y2) {
    // The 1 is added because right and bottom lie outside a rectangle: a level line at y 10 needs
    // 10 to 11, or its area would be empty.
    const DodRect area{int32_t(std::min(x1, x2)), int32_t(std::min(y1, y2)), int32_t(std::max(x1, x2)) + 1,
                       int32_t(std::max(y1, y2)) + 1};
    if (!BeginClipRects(&area))
        return;
    const float z = QuadVertices[2].sz;
    do {
        // Each clip rectangle starts again from the whole line, since clipping shortens these
        // copies and the next rectangle may need the part cut off.
        float ax = x1, ay = y1, bx = x2, by = y2;
        if (CurrentDrawState().clip.mode != CLIP_NONE && !ClipLineToCurrentClip(ax, ay, bx, by))
            continue;
        // A line piece is a quad of no width.
        const QuadVertex piece[4] = {
            {ax, ay, z, 0, 0}, {bx, by, z, 0, 0}, {bx, by, z, 0, 0}, {ax, ay, z, 0, 0}};
        // The -1 stands where SubmitQuad passes a texture id; lines and solid fills use no
        // picture.
        BindTextureHook(-1);
        SubmitClippedQuadHook(piece);
    } while (NextClipRect());
}

void CVideoOffscreenTexture::FillSolidRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    const DodRect area{x, y, int32_t(std::min<int64_t>(INT32_MAX, int64_t(x) + width)),
                       int32_t(std::min<int64_t>(INT32_MAX, int64_t(y) + height))};
    if (!BeginClipRects(&area))
        return;
    const float z = QuadVertices[2].sz;
    do {
        // Starts from the full area each time, for the same reason as in DrawLine. With clipping
        // off, currentClip is not consulted.
        DodRect r = area;
        if (CurrentDrawState().clip.mode != CLIP_NONE)
            r = IntersectRects(r, CurrentDrawState().clip.currentClip);
        if (RectIsEmpty(r))
            continue;
        QuadVertex quad[4];
        MakeQuad(quad, float(r.left), float(r.top), float(r.right), float(r.bottom), 0, 0, 0, 0, z);
        BindTextureHook(-1);
        SubmitQuadHook(quad);
    } while (NextClipRect());
}

// There is no clip loop here, unlike in the drawing methods: the request goes to the hook as it
// is.
void CVideoOffscreenTexture::Clear(uint32_t flags, uint32_t color, float z) {
    ClearBufferHook(int32_t(flags), color, z);
}

int32_t CVideoOffscreenTexture::BeginScene() { return DeviceBeginScene(); }

void CVideoOffscreenTexture::EndScene() {
    --m_SceneNesting;
    DeviceEndScene();
}

void CVideoOffscreenTexture::SetFogColour(uint32_t colour) { DeviceSetFogColour(colour); }
