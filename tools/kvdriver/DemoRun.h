#pragma once
// Runs the world the way the game does, headless: a fresh local single-player session, time
// started at fast speed, frames of 20 ms whose commands step the world. The driver, the
// determinism tests and the benchmarks share it.
#include <cstdint>
#include <functional>
#include <string>

// Called after each finished game day (1-based) with the commands executed during it.
using DemoDayCallback = std::function<void(uint32_t day, uint32_t commands)>;

// Called at the start of each game day of the run (1-based), before that day's first frame:
// what it posts runs on that day, ahead of the day's time steps.
using DemoDayStart = std::function<void(uint32_t day)>;

// Called after each frame of 20 ms; the run ends early (as a finished run) when it returns
// false.
using DemoFrameCallback = std::function<bool()>;

// Runs whatever world is set up for the given number of days from its current day. False
// when the start command cannot be queued or world time stops moving.
bool RunDemoDays(uint32_t days, const DemoDayCallback& onDay = {}, const DemoDayStart& onDayStart = {},
                 const DemoFrameCallback& onFrame = {});

// Saving and resuming. A saved game holds neither the command queue nor the simulation's
// generator nor the world's feast schedule, so a run saves only between frames when nothing
// but the next time step waits in the queue, and both the run that saved and the run that
// loaded start the rest alike: the generator reseeded, the feast schedule drawn again and a
// fresh session with the driver's own tick lengths (a load turns a fast tick of 25 ms into 2).

// Steps frames of the running session until its queue holds nothing but the next time step.
// False when that point does not come.
bool RunDemoToQuietPoint();
// Runs to the quiet point, saves the world as the single-player game of that name in the
// current game folder and resumes. False with the reason when the save fails.
bool SaveDemoGame(const std::string& name, std::string* error);
// Loads the single-player game of that name from the current game folder, turns the towns'
// extra-record lists back (a load reverses them) and resumes as the run that saved it did.
bool LoadDemoGame(const std::string& name, std::string* error);
