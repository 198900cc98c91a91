// Test helper: an unplugged Joy-Con's poll thread sees its read fail a moment after the unplug, and
// a rescan lets an adapter go only once that has happened.
#pragma once

#include "HIDAdapter.h"
#include "VirtualJoycon.h"

#include <chrono>
#include <thread>

// True once the adapter's handle has reported a read error; false when the time-out passes first.
inline bool WaitForHandleFailure(const FHIDAdapter& Adapter, VirtualHid::FMilliseconds Timeout = VirtualHid::DefaultWaitTimeout)
{
	const auto Deadline = std::chrono::steady_clock::now() + Timeout;
	while (!Adapter.HasDeviceFailed())
	{
		if (std::chrono::steady_clock::now() > Deadline)
		{
			return false;
		}
		std::this_thread::yield();
	}
	return true;
}
