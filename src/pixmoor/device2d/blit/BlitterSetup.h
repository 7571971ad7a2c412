#pragma once
// Set-up of the blitter banks: each points its bank's entry points at the plain, MMX or SSE
// versions according to g_CpuFeatures. Run by InitBlitters in this order.
void SetupPlainBlitters();
void SetupStretchBlitters();
void SetupFilteredBlitters();
void SetupSpareBlitters();  // an empty bank
void SetupRectFillers();
