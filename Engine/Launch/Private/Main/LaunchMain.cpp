// The game executable's entry point. Compiled into the executable itself, so that the game target's
// compile definitions (KESTROVA_PROJECT_DIR) apply to it.
#include "CoreTypes.h"
#include "HostMain.h"

#ifndef KESTROVA_PROJECT_DIR
#define KESTROVA_PROJECT_DIR "."
#endif

int main(int argc, char** argv)
{
	return GuardedMain(argc, argv, TEXT(KESTROVA_PROJECT_DIR));
}
