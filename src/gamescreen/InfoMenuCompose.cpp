// Letter and chronicle texts of the info side menu. For now a letter shows its header and title
// and the chronicle its dates; the texts of every kind come with the letter text table.
#include "2DLib/DialogParchment.h"
#include "common/CommandTypes.h"
#include "common/GameCommand.h"
#include "common/SessionLink.h"
#include "gamescreen/InfoMenu.h"
#include "session/GameSession.h"
#include "world/MessageList.h"
#include "world/World.h"

#include <cstdio>

namespace {

uint32_t LocalPlayer() { return CurrentSession().m_currentPlayer; }

void AppendDate(std::string* text, uint32_t month, uint32_t day, uint32_t year) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%u-%u-%u", month, day, year);
    *text += buffer;
}

}  // namespace

bool CInfoMenu::ComposeLetterText(uint16_t letterIndex, const LetterListEntry& /*row*/, std::string* text,
                                  ParchmentParams* params, std::vector<std::string>* /*captions*/) {
    const CMessage* letter = g_Letters.GetLetter(letterIndex);
    if (!letter || letter->m_kind >= kLetterKindCount || LetterClass(letter->m_kind) == 4)
        return false;
    *text += "\n\\r\\f3_";
    AppendDate(text, (letter->m_month & kLetterMonthMask) + 1u, letter->m_day, letter->m_year);
    *text += "\n\n\\l";
    *text += LetterTitle(letter->m_kind);
    params->aspect = 1.375f;
    return true;
}

void CInfoMenu::ComposeLetter() {
    CViperButton& deleteButton = GetButton(kInfoDeleteBtn);
    if (!m_list || m_selectedRow >= m_rowCount) {
        CParchmentBase::CloseTop();
        deleteButton.SetEnabled(false);
        return;
    }
    for (uint16_t row = 0; row <= m_selectedRow; ++row) {
        if (m_list[row].letter >= g_Letters.GetCount()) {
            CParchmentBase::CloseTop();
            deleteButton.SetEnabled(false);
            SelectClass(m_letterClass, false);
            return;
        }
    }
    deleteButton.SetEnabled(true);
    m_recomposeTick = kNeverRecompose;
    LetterListEntry& row = m_list[m_selectedRow];
    row.unread = 0;
    std::string text;
    ParchmentParams params;
    std::vector<std::string> captions;
    if (!ComposeLetterText(row.letter, row, &text, &params, &captions))
        return;
    static_cast<void>(g_GameSession.PostCommand(GameCommand(CMD_MARK_LETTER_READ, LocalPlayer(), row.letter)));
    std::vector<const char*> captionTexts;
    for (const std::string& caption : captions)
        captionTexts.push_back(caption.c_str());
    params.text = text.c_str();
    params.buttonCount = static_cast<uint16_t>(captionTexts.size());
    params.captions = captionTexts.empty() ? nullptr : captionTexts.data();
    CParchmentBase::CloseTop();
    if (g_DialogParchment)
        g_DialogParchment->Show(params);
    m_answerLetter = params.buttonCount > 0 ? row.letter : -1;
}

bool CInfoMenu::ComposeChronicleText(std::string* text) {
    if (g_Letters.CountLetters(-1) == 0)
        return false;
    *text += "\\c\\f2_chronic of ";
    AppendDate(text, g_World.m_month + 1u, g_World.m_day, g_World.m_year);
    *text += "\n\\l";
    bool first = true;
    uint32_t lastDate = 0;
    for (uint16_t index : g_Letters.Chain(g_Letters.GetChronicleHead())) {
        const CMessage& entry = g_Letters.m_records[index];
        const uint32_t date = entry.m_day | (uint32_t(entry.m_month & 0x1F) << 8) | (uint32_t(entry.m_year) << 16);
        if (first || date != lastDate) {
            if (!first)
                *text += "\n\n";
            *text += "\\c\\f3_";
            AppendDate(text, (entry.m_month & 0x1Fu) + 1u, entry.m_day, entry.m_year);
        }
        first = false;
        lastDate = date;
        *text += "\n\n\\l\\f0_";
        if (entry.m_kind < kLetterKindCount)
            *text += LetterTitle(entry.m_kind);
        *text += "\n\n\\c\\t16220_";
    }
    *text += " ";
    return true;
}

void CInfoMenu::ComposeChronicle() {
    std::string text;
    if (!ComposeChronicleText(&text))
        return;
    CMenuBase::SwitchTo(nullptr, 0);
    CParchmentBase::CloseTop();
    ParchmentParams params;
    params.text = text.c_str();
    params.framed = 1;
    params.aspect = 1.375f;
    if (g_DialogParchment)
        g_DialogParchment->Show(params);
}
