#include "common/LzPacker.h"

#include <new>

const char* LzStatusText(LzStatus status) {
    switch (status) {
    case LzStatus::Ok: return "no error";
    case LzStatus::OutOfMemory: return "out of memory for the packer's tables";
    case LzStatus::TooLarge: return "image larger than the packer accepts";
    case LzStatus::DestinationTooSmall: return "destination too small";
    case LzStatus::ShortInput: return "packed image cut short";
    case LzStatus::DistanceBeforeStart: return "back-reference before the start of the image";
    case LzStatus::PastSize: return "packed data runs past the size in its header";
    case LzStatus::StoredSizeMismatch: return "stored image length disagrees with its header";
    }
    return "unknown packer error";
}

LzStatus LzUnpackedSize(const uint8_t*, size_t, uint32_t* size) {
    *size = 0;
    return LzStatus::ShortInput;
}

LzStatus CLzPacker::Pack(const uint8_t*, uint8_t*, uint32_t, size_t, uint32_t* packedSize) {
    *packedSize = 0;
    return LzStatus::OutOfMemory;
}

LzStatus CLzPacker::Unpack(const uint8_t*, size_t, uint8_t*, size_t, uint32_t* produced) {
    *produced = 0;
    return LzStatus::ShortInput;
}

void* CLzPacker::AllocateTables(size_t bytes) { return ::operator new(bytes, std::nothrow); }

void CLzPacker::FreeTables(void* tables) { ::operator delete(tables); }
