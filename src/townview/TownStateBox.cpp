/*
 * Turns one town state into a warning picture and a tooltip, both looked up in a single constant
 * table. SetTownState stores the state and sizes the box from the matching frame; Draw and the
 * tooltip later repeat the lookup from the stored state. The picture set is only borrowed, and a
 * state or frame that cannot be found gives an empty box that draws nothing.
 */
#include "townview/TownStateBox.h"

#include "2DLib/AnimButton.h"
#include "2DLib/PackedTexture.h"
#include "pixmoor/device2d/core/DodExports.h"

namespace {

struct StateSign {
    int32_t state;
    int32_t frame;
    const char* text;
};
constexpr StateSign kStateSigns[] = {
    {kTownStatePlague, 10, "There is an outbreak of the plague in the city"},
    {kTownStateSiege, 8, "The town is under siege"},
    {kTownStatePirates, 9, "The town is being attacked by pirates"},
    {kTownStateFamine, 6, "There is famine in the town"},
    {kTownStateFire, 11, "Fire in the town"},
};

// Matches the whole value, not single bits: 16 finds the siege sign, but 8 + 16 = 24 finds none.
// Callers must pass one flag at a time.
const StateSign* FindSign(int32_t state) {
    for (const StateSign& sign : kStateSigns)
        if (sign.state == state)
            return &sign;
    return nullptr;
}

}  // namespace

CTownStateBox::CTownStateBox(const CPackedTexture* signs) : CDrawable("CTownStateBox"), m_signs(signs) {
    Reset();
}

CTownStateBox::~CTownStateBox() = default;

std::string CTownStateBox::GetClassName() const { return "CTownStateBox"; }

bool CTownStateBox::LoadFromIni(const char*, int32_t) { return true; }

bool CTownStateBox::SaveToIni(const char*, int32_t) { return false; }

// No table entry has the value -1, so after this the box has no frame and an empty tooltip. The
// picture set stays assigned.
void CTownStateBox::Reset() {
    CDrawable::Reset();
    m_state = -1;
}

int32_t CTownStateBox::FrameOf(int32_t state) {
    const StateSign* sign = FindSign(state);
    return sign ? sign->frame : -1;
}

const char* CTownStateBox::TextOf(int32_t state) {
    const StateSign* sign = FindSign(state);
    return sign ? sign->text : "";
}

// The state is kept even when no frame is found, so the tooltip still works without pictures.
// SetSigns does not resize the box; call this again after changing the set.
void CTownStateBox::SetTownState(int32_t state) {
    m_state = state;
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    const int32_t frame = FrameOf(state);
    // A state without a sign, or a sign the picture set lacks, leaves an empty box.
    if (frame < 0 || !m_signs || !m_signs->GetFrame(frame, &image, &rect) || !image)
        SetSize(0, 0, 0);
    else
        SetSize(rect.width, rect.height, 0);
}

bool CTownStateBox::HasFrame() const {
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    const int32_t frame = FrameOf(m_state);
    return frame >= 0 && m_signs && m_signs->GetFrame(frame, &image, &rect) && image;
}

void CTownStateBox::Draw(intptr_t target, Point3 origin) {
    DodRect area{};
    if (!HasFrame() || !VisibleAreaAt(*this, origin, &area))
        return;
    CMemoryTexture* image = nullptr;
    TexRect rect{};
    m_signs->GetFrame(FrameOf(m_state), &image, &rect);
    // Each setter returns the previous value, which is put back in reverse order below so that
    // later drawing is unaffected.
    const intptr_t oldDest = dod_SetRenderDest(target);
    const intptr_t oldSource = dod_SetRenderSource(reinterpret_cast<intptr_t>(image));
    const uint32_t oldColour = dod_SetConstantColor(0xFFFFFFFFu);
    dod_DrawBitmapRect(rect.x, rect.y, area.left, area.top, rect.width, rect.height);
    dod_SetConstantColor(oldColour);
    dod_SetRenderSource(oldSource);
    dod_SetRenderDest(oldDest);
}

// A state without a sign clears the string instead of leaving the old text.
void CTownStateBox::GetCurrentTooltipText(std::string* text) const {
    if (text)
        *text = TextOf(m_state);
}
