/*
 * Supplies the time in seconds from a steady clock, or from a settable test clock while one is in
 * force. One atomic double holds the test time and, as NaN, the fact that none is set, so the two
 * can't get out of step.
 */
#include "HAL/PlatformTime.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>

namespace
{
	// NaN while no test clock is set. Constant-initialised, so usable during static init.
	std::atomic<double> GTestClockSeconds{std::numeric_limits<double>::quiet_NaN()};

	double RealSeconds()
	{
		// +1: the clock never reads 0 or less.
		const auto Now = std::chrono::steady_clock::now().time_since_epoch();
		return std::chrono::duration<double>(Now).count() + 1.0;
	}
}

double FPlatformTime::Seconds()
{
	const double Test = GTestClockSeconds.load(std::memory_order_acquire);
	return std::isnan(Test) ? RealSeconds() : Test;
}

void FPlatformTime::SetTestClock(double InSeconds)
{
	// Passing NaN has the same effect as ClearTestClock.
	GTestClockSeconds.store(InSeconds, std::memory_order_release);
}

void FPlatformTime::AdvanceTestClock(double DeltaSeconds)
{
	double Current = GTestClockSeconds.load(std::memory_order_acquire);
	double Next;
	// A failed exchange reloads Current, so a retry adds the delta to the latest value and no
	// concurrent advance is lost. The exchange compares bits, so it can succeed on NaN although
	// NaN != NaN. Without a test clock, an advance of 5 at real time 100 sets the clock to 105,
	// where it stays.
	do
	{
		const double Base = std::isnan(Current) ? RealSeconds() : Current;
		Next = Base + DeltaSeconds;
	} while (!GTestClockSeconds.compare_exchange_weak(Current, Next, std::memory_order_acq_rel, std::memory_order_acquire));
}

void FPlatformTime::ClearTestClock()
{
	GTestClockSeconds.store(std::numeric_limits<double>::quiet_NaN(), std::memory_order_release);
}

bool FPlatformTime::IsTestClockSet()
{
	return !std::isnan(GTestClockSeconds.load(std::memory_order_acquire));
}
