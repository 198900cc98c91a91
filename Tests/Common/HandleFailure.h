// Test helper: an unplugged Joy-Con's poll thread sees its read fail a moment after the unplug, and
// a rescan lets an adapter go only once that has happened.
#pragma once

#include "HIDAdapter.h"
#include "SpinUntil.h"

// True once the adapter's handle has reported a read error; false when the time-out passes first.
inline bool WaitForHandleFailure(const FHIDAdapter& Adapter, VirtualHid::FMilliseconds Timeout = VirtualHid::DefaultWaitTimeout)
{
	return SpinUntil([&Adapter]() { return Adapter.HasDeviceFailed(); }, Timeout);
}
