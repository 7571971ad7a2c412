// Headless simulation driver: sets up whatever world exists, steps it and prints a
// one-line summary per game day.
#include <cstdio>

#include "world/World.h"

int main() {
    std::printf("kvdriver: world tick %u\n", g_World.GetTick());
    return 0;
}
