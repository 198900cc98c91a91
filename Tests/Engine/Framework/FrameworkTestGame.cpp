// This test program's primary game module, declared the way a game declares its own.
#include "Modules/ModuleManager.h"

IMPLEMENT_PRIMARY_GAME_MODULE(FDefaultGameModuleImpl, FrameworkTestGame, "FrameworkTestGame");
