// Test helper: runs the event closures the poll threads queued, as the input device's tick does.
#pragma once

#include "HIDInputGlobals.h"

// Runs every queued event closure, oldest first, including those linked meanwhile; returns how many ran.
inline int32 RunQueuedGameThreadEvents()
{
	int32 Count = 0;
	FHIDInputClosure Event;
	while (GGameThreadEvents.Dequeue(Event))
	{
		Event();
		Event = nullptr;
		++Count;
	}
	return Count;
}
