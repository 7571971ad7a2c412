#pragma once
// The event announcement parchment: the great moments of the local player's game (a rank, a
// ship, a wedding, a disaster, the end of the game) on a parchment in the middle of the town
// view, with the kind's film (or its still picture), a heading, a text and the kind's sound.
// With films off most kinds become a ticker line instead. While it is shown in a single-player
// game world time stands still; announcements that come while a parchment is open or a sea
// battle is shown wait in its queue, and the game screen shows them one per frame.
#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "2DLib/ParchmentBase.h"
#include "2DLib/TextLayout.h"
#include "2DLib/ViperButton.h"
#include "common/Views.h"
#include "platform/Video.h"

class CPackedTexture;
class CMemoryTexture;

// Announcement kinds 0..26; 15, 16, 25 and 26 end the game.
constexpr int32_t kAnnouncementKinds = 27;
bool IsGameEndAnnouncement(int32_t kind);

// Draws the texture's first rectangle at (x, y) into the render destination, whole when the
// hole (in the picture's own pixels, right and bottom exclusive) is empty, else as four strips
// around it: the rows above and below, and left and right of it between its top and bottom.
void DrawTextureAroundRect(const CPackedTexture* texture, const DodRect& hole, int32_t x, int32_t y);

class CVideoParchment : public CParchmentBase, public IVideoParchmentView {
public:
    struct Queued {
        uint32_t kind = 0;
        uint16_t id1 = 0;
        uint16_t id2 = 0;
        std::string title;
        std::string text;
    };

    CVideoParchment();
    // Stops an open film and frees its frame texture; leaves the open parchments.
    ~CVideoParchment() override;
    std::string GetClassName() const override;

    // [Video] of the file ("Anims", "BGID", "RahmenID", "PergamentID", "Name%i", "Schluss%i";
    // the textures are looked up in the registry, where list 31000 is loaded) and [Videos] of
    // "scripts/sound.ini" ("Video%i", "Volume"). True.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    void OnKey(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void Draw(intptr_t target, Point3 origin) override;
    // The drawable's behaviour only until the whole rectangle has been drawn once.
    void AddDirtyToClip(Point3 origin) override;
    // The film's next frame, then the buttons.
    void Tick() override;
    void Close() override;
    void ExcludeFromClip() override;

    // The world's call (flag 0).
    bool Exists() const override { return true; }
    void Open() override { Open(0); }
    // Shows the parchment, or marks it waiting when a parchment is open, a sea battle is shown,
    // or (flag 0) in a hot-seat game. The queue passes 1.
    void Open(int32_t flag);
    void Announce(int kind, uint16_t id1, uint16_t id2, const char* title, const char* text) override;
    // The first waiting announcement, unless none waits or a parchment is open.
    void ShowNextQueued();

    bool IsWaiting() const { return m_waiting; }
    int32_t GetKind() const { return m_kind; }
    const std::deque<Queued>& GetQueue() const { return m_queue; }
    bool IsFilmRunning() const { return m_filmRunning; }
    CMemoryTexture* GetFrameTexture() const { return m_frameTexture; }
    const std::string& GetFilmName(int32_t kind) const;
    int32_t GetStillPicture(int32_t kind) const;
    CViperButton& GetContinueButton() { return m_continueButton; }
    CViperButton& GetQuitButton() { return m_quitButton; }
    CViperButton& GetCloseButton() { return m_closeButton; }
    // The heading's top below the picture for a kind.
    static int32_t HeadingOffset(int32_t kind);

private:
    void StartFilm();
    void StopFilm();
    // The game screen's end parameters of the shown announcement.
    void SetEndParameters() const;
    // The film's rectangle on screen, redrawn with each new frame.
    void InvalidateFilmRect() const;
    // The picture drawn now (film frame or still), its image and size; false without one.
    bool CurrentPicture(CMemoryTexture** image, TexRect* rect) const;
    // The eight pieces round the parchment at (x, y).
    void DrawFrame(int32_t x, int32_t y) const;

    CPackedTexture* m_background = nullptr;
    CPackedTexture* m_frameSet = nullptr;
    CPackedTexture* m_textBackground = nullptr;
    CTextBlock m_text;
    CViperButton m_continueButton;
    CViperButton m_quitButton;
    CViperButton m_closeButton;
    int32_t m_filmCount = 0;
    std::string m_title;
    std::string m_message;
    bool m_filmRunning = false;
    kvplat::VideoFilm* m_film = nullptr;
    kvplat::VideoInfo m_filmInfo;
    CMemoryTexture* m_frameTexture = nullptr;
    // Always 27 entries: a file with fewer leaves the rest empty.
    std::array<std::string, kAnnouncementKinds> m_filmNames;
    std::array<int32_t, kAnnouncementKinds> m_stillPictures{};
    int32_t m_kind = -1;
    std::deque<Queued> m_queue;
    uint16_t m_pictureTop = 17;
    uint16_t m_firstId = 0;
    uint16_t m_secondId = 0;
    uint8_t m_soundVolume = 60;
    bool m_waiting = false;
    bool m_decided = false;
    std::array<std::string, kAnnouncementKinds> m_sounds;
};

// Made by the game screen's set-up, null between games.
extern CVideoParchment* g_VideoParchment;
