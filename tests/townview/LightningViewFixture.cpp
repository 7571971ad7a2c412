/*
 * Holds the one definition of the graphics library path that the fixture starts.
 */
#include "LightningViewFixture.h"

namespace lvtest {

const char* const kGraphicsLibrary = KV_GAME_DIR "/libpixmoor.so";

}  // namespace lvtest
