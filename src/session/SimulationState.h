#pragma once
// The one list of the simulation's state: every mutable object of kvsim that the simulation
// reads or writes, with how it goes back to the state the program starts with and which of
// its bytes the digest covers. New game, load and the test fixtures reset through it; the
// headless driver's digest and the lockstep sync value hash through it. A new global of the
// simulation joins the list in the same change (a test scans the sources for globals).
#include <cstdint>
#include <span>

class ByteWriter;

struct SimulationObject {
    const char* name;            // the global's name in the code
    void (*reset)();             // back to its start state
    void (*write)(ByteWriter&);  // the bytes the digest covers, field by field, little-endian
    const char* unhashed;        // fields left out of the digest because they differ between
                                 // machines by design; null when every field is covered
};

// A namespace-scope object of kvsim that is not simulation state, and why.
struct OtherGlobal {
    const char* name;
    const char* why;
};

// In digest order: the simulation random generator first.
std::span<const SimulationObject> SimulationObjects();
std::span<const OtherGlobal> OtherGlobals();

// Every registered object back to its start state, in list order (the world's construction
// draws its first feast town from the freshly seeded generator, as at program start). Of the
// session only the game's settings and turns go back; its queues and connections stay.
void ResetSimulation();
// FNV-1a 64 over the registered objects' bytes in list order.
uint64_t HashSimulation();
// The same over one object (tests).
uint64_t HashSimulationObject(const SimulationObject& object);
