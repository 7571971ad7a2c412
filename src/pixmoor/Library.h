#pragma once
// The library frame: start-up and shutdown of every global object in a fixed order, and
// the small system exports.
#include <cstdint>

// The archive container every file access of the library goes through; null means plain
// files on disk.
extern void* g_ArchiveContainer;

// The CPU feature word from the processor, less the bits gl.cfg switches off.
void InitCpuFeatures();

// True between a start-up and the following shutdown.
bool IsLibraryStarted();

constexpr const char* kDllInfoText = "V3E Vizive";
