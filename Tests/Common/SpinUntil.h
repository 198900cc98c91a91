// Test helper: waits for another thread's progress where the virtual bus has no wait of its own.
#pragma once

#include "VirtualJoycon.h"

#include <chrono>
#include <thread>

// True once Condition holds; false when the time-out passes first.
template <typename ConditionType>
bool SpinUntil(ConditionType&& Condition, VirtualHid::FMilliseconds Timeout = VirtualHid::DefaultWaitTimeout)
{
	const auto Deadline = std::chrono::steady_clock::now() + Timeout;
	while (!Condition())
	{
		if (std::chrono::steady_clock::now() > Deadline)
		{
			return false;
		}
		std::this_thread::yield();
	}
	return true;
}
