// Letter and chronicle texts of the info side menu: the selected letter or the chronicle is
// composed and shown in the message parchment. The words come from LetterComposer.
#include "2DLib/DialogParchment.h"
#include "2DLib/TextPictures.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "gamescreen/InfoMenu.h"
#include "gamescreen/LetterComposer.h"
#include "gamescreen/LocationPicture.h"
#include "gamescreen/NavMap.h"
#include "session/GameSession.h"
#include "world/MessageList.h"
#include "world/World.h"

namespace {

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

LetterContext ContextFor(const LetterListEntry& row) {
    LetterContext context;
    context.player = static_cast<uint16_t>(LocalPlayer());
    context.tick = g_World.GetTick();
    // The length is limited to the field's 12 bytes, so the date needs no NUL to end it.
    context.rowDate.assign(row.date, strnlen(row.date, sizeof row.date));
    return context;
}

// Points the parameters at the composed text and captions, which outlive the call that shows
// them.
void ShowInParchment(ParchmentParams params, const std::string& text,
                     const std::vector<std::string>& captions) {
    std::vector<const char*> captionTexts;
    for (const std::string& caption : captions)
        captionTexts.push_back(caption.c_str());
    params.text = text.c_str();
    params.buttonCount = static_cast<uint16_t>(captionTexts.size());
    // With no captions the parameters carry a null pointer and a count of 0, and the parchment
    // gets no answer buttons.
    params.captions = captionTexts.empty() ? nullptr : captionTexts.data();
    CParchmentBase::CloseTop();
    if (g_DialogParchment)
        g_DialogParchment->Show(params);
}

}  // namespace

bool CInfoMenu::ComposeLetterText(uint16_t letterIndex, const LetterListEntry& row, std::string* text,
                                  ParchmentParams* params, std::vector<std::string>* captions) {
    // Uses the picture that ComposeLetter has already built and makes none itself. When it returns
    // false the three outputs are untouched; otherwise the text is appended to the caller's
    // string, while parameters and captions are replaced.
    const CMessage* letter = g_Letters.GetLetter(letterIndex);
    if (!letter)
        return false;
    LetterContext context = ContextFor(row);
    if (letter->m_kind == kLetterMap)
        context.picture = TextPictureCode(m_locationPicture);
    ComposedLetter composed;
    if (!::ComposeLetterText(*letter, context, composed))
        return false;
    *text += composed.text;
    *params = composed.params;
    *captions = std::move(composed.captions);
    return true;
}

// Shows the selected row's letter. Both a fresh selection and the timed repeat in Tick come
// through here.
void CInfoMenu::ComposeLetter() {
    CViperButton& deleteButton = GetButton(kInfoDeleteBtn);
    if (!m_list || m_selectedRow >= m_rowCount) {
        CParchmentBase::CloseTop();
        deleteButton.SetEnabled(false);
        return;
    }
    // A row that points past the letter store: the list is out of date.
    for (uint16_t row = 0; row <= m_selectedRow; ++row) {
        if (m_list[row].letter >= g_Letters.GetCount()) {
            CParchmentBase::CloseTop();
            deleteButton.SetEnabled(false);
            // The selection is dropped because the old indexes no longer name letters reliably;
            // SelectClass does not call back into this method.
            SelectClass(m_letterClass, false);
            return;
        }
    }
    deleteButton.SetEnabled(true);
    // Reset before composing, so that an early return below does not leave a tick that has passed
    // and make Tick compose again on each pass.
    m_recomposeTick = kNeverRecompose;
    LetterListEntry& row = m_list[m_selectedRow];
    // Changes the row's copy at once for the drawing; the flag in the store is left to the command
    // posted below.
    row.unread = 0;
    const uint16_t letterIndex = row.letter;
    const CMessage& letter = g_Letters.m_records[letterIndex];

    LetterContext context = ContextFor(row);
    if (letter.m_kind == kLetterMap) {
        // The member holds one picture, so the previous one is freed before its pointer is
        // overwritten.
        FreeLocationPicture();
        m_locationPicture = BuildLocationPicture(letter);
        context.picture = TextPictureCode(m_locationPicture);
    }
    ComposedLetter composed;
    // The leading colons select the free function, which the member of the same name would
    // otherwise hide.
    if (!::ComposeLetterText(letter, context, composed))
        return;
    if (composed.centreChart && g_NavMap && g_NavMap->IsShown())
        g_NavMap->CenterOn(composed.chartX, composed.chartY);

    static_cast<void>(
        g_GameSession.PostCommand(GameCommand(CMD_MARK_LETTER_READ, LocalPlayer(), letterIndex)));
    ShowInParchment(composed.params, composed.text, composed.captions);
    m_recomposeTick = composed.recomposeTick;
    // A letter with captions waits for an answer, which Tick reads once the parchment has closed.
    m_answerLetter = composed.captions.empty() ? -1 : letterIndex;
}

bool CInfoMenu::ComposeChronicleText(std::string* text) {
    std::string composed;
    if (!::ComposeChronicleText(composed))
        return false;
    *text += composed;
    return true;
}

void CInfoMenu::ComposeChronicle() {
    std::string text;
    if (!::ComposeChronicleText(text))
        return;
    // This has to precede the parchment: closing the info menu closes the parchment too, and would
    // take the chronicle with it. An empty chronicle has returned by now and leaves the menu open.
    CMenuBase::SwitchTo(nullptr, 0);
    ParchmentParams params;
    params.framed = 1;
    params.aspect = 1.375f;
    ShowInParchment(params, text, {});
}
