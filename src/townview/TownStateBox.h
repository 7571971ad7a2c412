#pragma once
// A small picture on the game screen that warns of a state of the shown town: plague, siege,
// pirate attack, famine or fire. It shows that state's frame of the sea chart's state signs and
// names the state in its tooltip. The town view owns five of them, one per state.
#include <cstdint>
#include <string>

#include "2DLib/Drawable.h"

class CPackedTexture;

// Town flags that have a box.
constexpr int32_t kTownStatePlague = 8;
constexpr int32_t kTownStateSiege = 16;
constexpr int32_t kTownStatePirates = 0x800;
constexpr int32_t kTownStateFamine = 0x1000;
constexpr int32_t kTownStateFire = 0x8000;

class CTownStateBox : public CDrawable {
public:
    // The state signs come from the sea chart's picture set (null: every box is 0 x 0).
    explicit CTownStateBox(const CPackedTexture* signs = nullptr);
    ~CTownStateBox() override;
    std::string GetClassName() const override;
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void Draw(intptr_t target, Point3 origin) override;
    void GetCurrentTooltipText(std::string* text) const override;

    void Reset();
    void SetSigns(const CPackedTexture* signs) { m_signs = signs; }
    // Stores the town state and sizes the box to its frame; 0 x 0 without one. (The drawable's
    // own SetState/GetState keep the button states that showing and hovering set.)
    void SetTownState(int32_t state);
    int32_t GetTownState() const { return m_state; }

    // The sign frame of a state, -1 for a state without a box.
    static int32_t FrameOf(int32_t state);
    // The tooltip of a state; "" for a state without a box.
    static const char* TextOf(int32_t state);

private:
    // Whether the state's frame exists in the sign set.
    bool HasFrame() const;

    const CPackedTexture* m_signs = nullptr;
    int32_t m_state = -1;
};
