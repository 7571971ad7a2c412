#pragma once
// A parchment that keeps only what the game screen's set-up gives it: the file and section it
// was loaded from and its size. The dialogs whose contents come later start from it.
#include <cstdint>
#include <string>

#include "2DLib/ParchmentBase.h"

class CSimpleParchment : public CDialogBG {
public:
    explicit CSimpleParchment(const char* className);
    ~CSimpleParchment() override;
    // Keeps the file and section; true.
    bool LoadFromIni(const char* file, int32_t section) override;
    bool SaveToIni(const char* file, int32_t section) override;
    // Nothing is drawn yet, so nothing is cut out.
    void ExcludeFromClip() override;

    const std::string& LoadedFile() const { return m_file; }
    int32_t LoadedSection() const { return m_section; }
    // How often the window was asked to open.
    int32_t OpenCount() const { return m_openCount; }

protected:
    void CountOpen() { ++m_openCount; }
    void ForgetFile() {
        m_file.clear();
        m_section = -1;
    }

private:
    std::string m_file;
    int32_t m_section = -1;
    int32_t m_openCount = 0;
};
