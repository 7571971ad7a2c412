#pragma once
// The object file reader: builds a new object, in a new allocation group, from an open
// stream. Null when the file cannot be read; nothing stays allocated then.
#include "pixmoor/scene3d/ObjectMemory.h"

class CResourceStream;

WorldObject* ReadObjectFile(CResourceStream& stream);
