#include "pixmoor/scene3d/ObjectFile.h"

// The object file format is not read yet: every file counts as unreadable.
WorldObject* ReadObjectFile(CResourceStream&) { return nullptr; }
