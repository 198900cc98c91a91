#include "Kestrova.h"

#include "Modules/ModuleManager.h"

// The module's name must differ from every other statically linked module's, "HIDInput" included.
IMPLEMENT_PRIMARY_GAME_MODULE(FPrimaryGameModule, Kestrova, "Kestrova");
