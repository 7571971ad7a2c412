#pragma once
// The push button of the 2D layer. It shows one of four state drawables (disabled, neutral,
// pressed, hover), may move along a motion, draws a caption in one of the six fonts and
// reports clicks through a latch that its owner polls once per frame. Normal buttons click once
// per press and release, check buttons toggle the flag of their bound value, permanent buttons
// repeat while held. Loaded from a section "Button<n>" or copied from a template button.
#include "2DLib/Drawable.h"
#include "2DLib/TextLayout.h"

#include <cstdint>
#include <memory>
#include <string>

class C2DAnimation;
class C2DMotion;

// Button types.
constexpr int32_t kButtonNormal = 0;
constexpr int32_t kButtonCheck = 1;
constexpr int32_t kButtonPermanent = 2;

// Caption alignments are the text layout's (kAlignLeft, kAlignRight, kAlignCentre), which are
// also the font's text modes.

// The alignment a layout value names: "left", "right" or "center" in any letter case; anything
// else centres.
int32_t ParseAlign(const char* value);
// The button type a "Type" value names: the first of "normal", "check", "permanent" found
// inside the trimmed, lower-cased value; normal when none is.
int32_t ParseButtonType(const char* value);

class CViperButton : public CDrawable {
public:
    CViperButton();
    explicit CViperButton(const char* className);
    ~CViperButton() override;

    // ---- the drawable's operations the button overrides ----
    std::string GetClassName() const override;
    // Always true; a button whose motion does not load stays hidden, 1 x 1 and without state
    // drawables, sounds and tooltips.
    bool LoadFromIni(const char* file, int32_t section) override;
    // Writes nothing; true.
    bool SaveToIni(const char* file, int32_t section) override;
    void OnMouse(const Point3& point, int32_t code) override;
    // Starts the state's drawable once, then as the drawable does.
    bool SetState(int32_t state) override;
    // Disabling also drops a pending click and a press in progress.
    bool SetEnabled(bool enabled) override;
    // The position plus the motion's offset at the game clock.
    void GetPosition(Point3* position) const override;
    void Render(intptr_t target) override;
    void Draw(intptr_t target, Point3 origin) override;
    void AddDirtyToClip(Point3 origin) override;

    // ---- the button's own operations ----
    // Frees the state drawables and the motion, unbinds the value and sets every field to its
    // starting value.
    virtual void Reset();
    // 0 disabled, 2 for a checked check button, else the display state.
    virtual int32_t GetDrawState() const;
    // The bound value's flag; false without one.
    virtual bool IsChecked() const;
    // The previous flag; without a bound value false and no change.
    virtual bool SetChecked(bool checked);
    virtual std::string GetCheckText() const;
    // False (caption kept) when the id has no text.
    virtual bool SetCheckTextId(int32_t id);
    virtual void SetCheckText(const std::string& text);

    void SetText(const std::string& text);
    // False (caption kept) when the id has no text.
    bool SetTextId(int32_t id);
    const std::string& GetText() const { return m_caption; }
    // Types 0..2; 3 and above are ignored.
    void SetType(int32_t type);
    int32_t GetType() const { return m_type; }
    // The click query owners poll every frame: a completed click once, or while a permanent
    // button is held, at the press, after the start delay and then every delay.
    bool WasClicked();
    // A deep copy into another button: what this button has of state drawables and motion is
    // copied, the rest of the target's is left empty.
    void CopyTo(CViperButton* target) const;

    int32_t GetAlign() const { return m_align; }
    int32_t GetFontIndex() const { return m_fontIndex; }
    void SetFontIndex(int32_t index) { m_fontIndex = index; }
    uint32_t GetTextColour() const { return m_textColour; }
    uint32_t GetHighlightColour() const { return m_highlightColour; }
    uint32_t GetDisabledColour() const { return m_disabledColour; }
    void SetTextColours(uint32_t neutral, uint32_t highlight, uint32_t disabled);
    Point3 GetTextOffset() const { return m_textOffset; }
    int32_t GetRepeatDelay() const { return m_repeatDelay; }
    int32_t GetStartDelay() const { return m_startDelay; }
    // The drawable of a state 0..3; null when the state has none.
    C2DAnimation* GetStateDrawable(int32_t state) const;
    C2DMotion* GetMotion() const { return m_motion.get(); }
    bool IsClickLatched() const { return m_clickLatch; }
    bool IsPressStarted() const { return m_pressStarted; }

protected:
    // The caption in the draw state's colour at the alignment's place, the text moved by an
    // extra offset.
    void DrawCaption(intptr_t target, const Point3& at, int32_t drawState, int32_t dx, int32_t dy) const;
    // The state drawable to show for the draw state: its own, or the neutral one.
    C2DAnimation* DrawableFor(int32_t drawState) const;
    // The button's screen rectangle at the origin.
    DodRect ScreenRect(const Point3& at) const;

    std::unique_ptr<C2DAnimation> m_stateDrawables[4];
    std::unique_ptr<C2DMotion> m_motion;
    std::string m_caption;
    std::string m_checkCaption;
    int32_t m_align = kAlignCentre;
    int32_t m_fontIndex = 0;
    int32_t m_type = kButtonNormal;
    bool m_clickLatch = false;
    bool m_pressStarted = false;
    uint32_t m_textColour = 0xFF000000u;
    uint32_t m_highlightColour = 0xFF000000u;
    uint32_t m_disabledColour = 0xFF000000u;
    Point3 m_textOffset{};
    uint32_t m_nextRepeatTime = 0;
    int32_t m_repeatDelay = 0;
    int32_t m_startDelay = 0;
    int32_t m_repeatCount = 0;
};

// A button whose caption moves by a small offset while it is pressed.
class CTextButton : public CViperButton {
public:
    CTextButton();
    ~CTextButton() override;
    // Always asks the clip region, and shows its state drawable also when disabled.
    void Draw(intptr_t target, Point3 origin) override;
    // As the button's, but the disabled colour, the press in progress and the repeat fields
    // stay; the caption offset becomes 1, 1, 1.
    void Reset() override;
    using CViperButton::CopyTo;
    void CopyTo(CTextButton* target) const;
    Point3 GetPressedOffset() const { return m_pressedOffset; }

private:
    Point3 m_pressedOffset{1, 1, 1};
};

// The draggable thumb of the game's scroll bars: while dragged it stays on its vertical track.
class CScrollButton : public CViperButton {
public:
    CScrollButton();
    ~CScrollButton() override;
    std::string GetClassName() const override;
    void OnMouse(const Point3& point, int32_t code) override;
    void Reset() override;
    // The track runs the length down from the button's current position.
    void SetTrack(int32_t length);
    int32_t GetTrackLength() const { return m_trackLength; }
    // Pixels the pointer must move before the screen starts a drag.
    void SetDragThreshold(uint8_t pixels) { m_dragThreshold = pixels; }
    Point3 GetTrackStart() const { return m_trackStart; }
    // The button's copy and the track length (not its start).
    using CViperButton::CopyTo;
    void CopyTo(CScrollButton* target) const;

private:
    int32_t m_trackLength = 0;
    Point3 m_trackStart{};
};

// The six template buttons the game screen loads and windows copy.
constexpr int32_t kSharedButtonCount = 6;
extern CViperButton g_SharedButtons[kSharedButtonCount];
