/*
 * Remembers the file and section it is loaded from, storing a null file name as empty text, and
 * always declines to save.
 */
#include "dialogs/SimpleParchment.h"

CSimpleParchment::CSimpleParchment(const char* className) : CDialogBG(className) {}

CSimpleParchment::~CSimpleParchment() = default;

bool CSimpleParchment::LoadFromIni(const char* file, int32_t section) {
    m_file = file ? file : "";
    m_section = section;
    return true;
}

bool CSimpleParchment::SaveToIni(const char*, int32_t) { return false; }

void CSimpleParchment::ExcludeFromClip() {}
