#pragma once
// The library's numbered message texts, shown through dod_MessageBox.

// Text of message `index`; indexes below 0 give entry 0, above 32 give entry 32.
const char* GetMessageText(int index);

constexpr int kMessageCount = 33;
