#pragma once

#include "CoreTypes.h"

// Defined by the game's primary module (IMPLEMENT_PRIMARY_GAME_MODULE), never by the engine. Only the
// launch library and code built into the game executable may refer to them: test programs that link
// no primary module do not have them.

/** The project name: at most 63 characters and a terminating zero. */
extern TCHAR GInternalProjectName[64];

/** The engine directory relative to the executable's folder, forward slashes, trailing slash. */
extern const TCHAR* GForeignEngineDir;

/** The engine directory on the machine that built the game, absolute, backslashes. */
extern const TCHAR* GLiveCodingEngineDir;

/** The game's project file on the machine that built the game, absolute. */
extern const TCHAR* GLiveCodingProject;

class FApp
{
public:
	static const TCHAR* GetProjectName()
	{
		return GInternalProjectName;
	}

	/** Copies at most 63 characters and fills the rest with zeros, so element 64 always holds one. */
	static void SetProjectName(const TCHAR* InProjectName)
	{
		constexpr int32 Capacity = 64;
		int32 Index = 0;
		if (InProjectName != nullptr)
		{
			for (; Index < Capacity - 1 && InProjectName[Index] != 0; ++Index)
			{
				GInternalProjectName[Index] = InProjectName[Index];
			}
		}
		for (; Index < Capacity; ++Index)
		{
			GInternalProjectName[Index] = 0;
		}
	}
};
