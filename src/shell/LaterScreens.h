#pragma once
// The front-end screens the main menu makes after the others: missions, campaigns, game end
// (with the screens they reach).
#include "shell/GameEndScreen.h"
#include "shell/LoadGameScreen.h"
#include "shell/MissionScreen.h"
#include "shell/NetworkSetupScreen.h"
#include "shell/NewGameScreen.h"
