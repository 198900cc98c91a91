#pragma once

#include "CoreTypes.h"

struct FPlatformTime
{
	// Seconds on a monotonic clock; always greater than 0.0, so 0.0 can mean "never".
	// While a test clock is set, returns exactly its value instead. Any thread may call it.
	static double Seconds();

	// Test hooks (the stand-in's, for tests only): freeze the clock at a value, move it, release it.
	static void SetTestClock(double InSeconds);
	// Advances the test clock; starts it from the real clock when none is set.
	static void AdvanceTestClock(double DeltaSeconds);
	static void ClearTestClock();
	static bool IsTestClockSet();
};
