#pragma once
// Buffers on 32-byte boundaries for the vertex and node work buffers and the 3D geometry
// blocks. Each allocation has 64 bytes of slack; the 32 bytes before the buffer hold the
// allocated block's address and the caller's size.
#include <cstdint>

// Null for a size below 0 or one whose slack would overflow.
void* AllocAligned(int64_t size);
// Null is allowed.
void FreeAligned(void* buffer);
// The size given when the buffer was made.
int64_t AlignedSize(const void* buffer);
