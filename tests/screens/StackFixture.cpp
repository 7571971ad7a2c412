/*
 * Joins folder and file name at compile time, so KV_GAME_DIR must be a string literal.
 */
#include "StackFixture.h"

const char* GameLibraryPath() { return KV_GAME_DIR "/libpixmoor.so"; }
