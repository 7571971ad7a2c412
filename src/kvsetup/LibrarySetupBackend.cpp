/*
 * Each call loads the graphics library, uses it and unloads it again, so nothing of it stays
 * loaded while the dialog asks its questions. The adapter texts are therefore copied into strings
 * before the unload.
 */
#include "kvsetup/LibrarySetupBackend.h"

#include "2DLib/GraphicsBinding.h"
#include "kvsetup/ModeTest.h"
#include "platform/KeyState.h"
#include "platform/WindowMessages.h"

#include <cstdlib>
#include <cstring>

std::vector<std::string> LibrarySetupBackend::ListAdapters() {
    std::vector<std::string> texts;
    if (!LoadGraphicsDll("pixmoor.dll", DodSetupEntryTable, kDodSetupEntryCount))
        return texts;
    if (dod_InitHardware_vid(0, 0)) {
        AdapterRecord* records = nullptr;
        const int32_t count = dod_GetAdapterInfos(&records);
        // strnlen stops at the array's size, so a text that fills its field without a terminator
        // is not read past.
        for (int32_t i = 0; records && i < count; ++i)
            texts.emplace_back(records[i].text, strnlen(records[i].text, sizeof records[i].text));
    }
    UnloadGraphicsDll();
    return texts;
}

int32_t LibrarySetupBackend::RunModeTest(const std::string& adapter, int32_t width, int32_t height,
                                         int32_t bits) {
    bool quit = false;
    int32_t result = 2;
    {
        // The inner block destroys the context before the exit below, because std::exit runs no
        // destructors of local objects.
        ModeTestContext context(adapter);
        result = context.RunTestWindow(width, height, bits);
        quit = context.m_quitAsked;
    }
    // Interrupted during the show: everything is unloaded, nothing is saved.
    if (quit)
        std::exit(130);
    return result;
}

bool LibrarySetupBackend::IsEscapeDown() {
    kvplat::WindowMessage message;
    while (kvplat::PeekWindowMessage(&message, kvplat::PM_REMOVE)) {
    }
    return kvplat::IsAsyncKeyDown(kvplat::VK_ESCAPE);
}
