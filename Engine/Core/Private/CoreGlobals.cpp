#include "CoreGlobals.h"

// init_priority: the engine's categories are built before every default-priority static object of
// the program, the modules' among them, and so destroyed after all of them. A module's static
// objects, and the threads they stop and join as they go, may log on these to the end.
#define KESTROVA_ENGINE_LOG_CATEGORY_PRIORITY 2000

#define DEFINE_ENGINE_LOG_CATEGORY(CategoryName) \
	FLogCategory##CategoryName CategoryName __attribute__((init_priority(KESTROVA_ENGINE_LOG_CATEGORY_PRIORITY)));

DEFINE_ENGINE_LOG_CATEGORY(LogInit);
DEFINE_ENGINE_LOG_CATEGORY(LogExit);
DEFINE_ENGINE_LOG_CATEGORY(LogLoad);
DEFINE_ENGINE_LOG_CATEGORY(LogTemp);
DEFINE_ENGINE_LOG_CATEGORY(LogModuleManager);
DEFINE_ENGINE_LOG_CATEGORY(LogConsoleManager);
DEFINE_ENGINE_LOG_CATEGORY(LogConsoleResponse);
