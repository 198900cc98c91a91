#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

class FPaths
{
public:
	/**
	 * The engine directory, with a trailing slash: the executable's folder plus GForeignEngineDir when
	 * that holds a "Binaries" folder, otherwise "../../../Engine/". Defined in the launch library,
	 * because it reads a global of the game's primary module.
	 */
	static FString EngineDir();

	/** The folder of the running executable, with a trailing slash. */
	static FString ExecutableDir();
};
