#pragma once

#include "CoreTypes.h"

struct FPlatformProcess
{
	// Sleeps the calling thread; 0 or less yields.
	static void Sleep(float Seconds);
	static void SleepNoStats(float Seconds) { Sleep(Seconds); }
	static bool SupportsMultithreading() { return true; }
};
