#pragma once

#include "CoreTypes.h"

struct FPlatformProcess
{
	// Sleeps the calling thread; 0 or less (or not a number) yields. A wait is at most a day.
	static void Sleep(float Seconds);
	static void SleepNoStats(float Seconds) { Sleep(Seconds); }
	static bool SupportsMultithreading() { return true; }
};
