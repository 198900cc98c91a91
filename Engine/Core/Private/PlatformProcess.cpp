#include "HAL/PlatformProcess.h"

#include <chrono>
#include <thread>

void FPlatformProcess::Sleep(float Seconds)
{
	// Not a number yields too; beyond a day is a day: the clock's integer ticks must hold the wait.
	if (!(Seconds > 0.0f))
	{
		std::this_thread::yield();
		return;
	}
	constexpr float MaxSeconds = 86400.0f;
	std::this_thread::sleep_for(std::chrono::duration<double>(Seconds < MaxSeconds ? Seconds : MaxSeconds));
}
