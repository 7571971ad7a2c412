/*
 * Joins KV_GAME_DIR and the library's file name into one literal.
 */
#include "DrawFixture.h"

const char* GraphicsLibraryPath() { return KV_GAME_DIR "/libpixmoor.so"; }
