// The poll thread of one adapter, and the closure queues that cross threads.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Queue.h"
#include "HAL/Runnable.h"
#include "HAL/RunnableThread.h"

#include <atomic>

class FHIDAdapter;

// A closure crossing threads: owns copies of what it captured, destroyed after it ran
// (or unrun, with its queue).
using FHIDInputClosure = TFunction<void()>;

// Filled by the game thread, drained by one poll thread.
using FHIDInputCommandQueue = TQueue<FHIDInputClosure, EQueueMode::Spsc>;

// Filled by every poll thread (and by the game thread during set-up), drained by the game thread.
using FHIDInputEventQueue = TQueue<FHIDInputClosure, EQueueMode::Mpsc>;

class FHIDInputPollRunnable : public FRunnable
{
public:
	explicit FHIDInputPollRunnable(FHIDAdapter* InAdapter);
	virtual ~FHIDInputPollRunnable() override;

	FHIDInputPollRunnable(const FHIDInputPollRunnable&) = delete;
	FHIDInputPollRunnable& operator=(const FHIDInputPollRunnable&) = delete;

	virtual uint32 Run() override;
	virtual void Stop() override;
	virtual void Exit() override;

	TUniquePtr<FRunnableThread> Thread; // game thread only; destroying it stops and joins
	std::atomic<bool> bRunning{false};  // cleared by whoever stops the runnable, read by the poll thread
	FHIDAdapter* Adapter = nullptr;     // not owned: the adapter owns this runnable
	FHIDInputCommandQueue Commands;     // produced on the game thread, consumed on the poll thread
};
