#include "HIDInputPollRunnable.h"

#include "HIDAdapter.h"

FHIDInputPollRunnable::FHIDInputPollRunnable(FHIDAdapter* InAdapter)
	: Adapter(InAdapter)
{
}

FHIDInputPollRunnable::~FHIDInputPollRunnable()
{
	// Destroying the thread object calls Stop and waits for the loop to end; only then may the
	// queued commands (which hold plain adapter pointers) be destroyed, unrun, with the queue.
	Thread.Reset();
}

uint32 FHIDInputPollRunnable::Run()
{
	while (bRunning.load(std::memory_order_acquire))
	{
		FHIDInputClosure Command;
		while (Commands.Dequeue(Command))
		{
			Command();
			Command = nullptr;
		}
		Adapter->Update();
	}
	return 0;
}

void FHIDInputPollRunnable::Stop()
{
	bRunning.store(false, std::memory_order_release);
}

void FHIDInputPollRunnable::Exit()
{
	bRunning.store(false, std::memory_order_release);
}
