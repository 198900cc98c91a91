#pragma once

#include "CoreTypes.h"

/**
 * The game executable's body: parses the host's options, runs the engine loop at about 60 frames a
 * second with standard input as the console, and shuts the engine down. Returns the exit status.
 * DefaultProjectDir is where the project descriptor lies unless "--project <dir>" says otherwise.
 */
int32 GuardedMain(int32 ArgC, char* ArgV[], const TCHAR* DefaultProjectDir);
