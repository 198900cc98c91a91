#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "GenericPlatform/GenericPlatformAffinity.h"
#include "HAL/PlatformAffinity.h"
#include "HAL/Runnable.h"
#include "Templates/Function.h"

// An OS thread running one FRunnable. Owned by whoever created it (usually the runnable's owner);
// destroying it stops the runnable and waits for the thread to end.
class FRunnableThread
{
public:
	// Starts a thread named ThreadName that runs InRunnable. Returns once Init() has run on the new
	// thread, or null when no thread could be made (then nothing of the runnable has run).
	// StackSize 0 means the platform default. Priority and affinity are recorded only.
	static FRunnableThread* Create(FRunnable* InRunnable, const TCHAR* ThreadName, uint32 InStackSize = 0,
		EThreadPriority InThreadPri = TPri_Normal, uint64 InThreadAffinityMask = FPlatformAffinity::GetNoAffinityMask());

	virtual ~FRunnableThread();

	FRunnableThread(const FRunnableThread&) = delete;
	FRunnableThread& operator=(const FRunnableThread&) = delete;

	// Calls the runnable's Stop() from the calling thread (once), then waits for the thread to end
	// when bShouldWait. Safe to call again. Must not be called from the thread itself with bShouldWait.
	virtual bool Kill(bool bShouldWait = true);
	// Waits for the thread to end without asking it to stop.
	virtual void WaitForCompletion();
	virtual void SetThreadPriority(EThreadPriority NewPriority) { ThreadPriority.store(NewPriority, std::memory_order_relaxed); }

	const FString& GetThreadName() const { return ThreadName; }
	uint32 GetThreadID() const { return ThreadID; }
	EThreadPriority GetThreadPriority() const { return ThreadPriority.load(std::memory_order_relaxed); }
	uint64 GetThreadAffinityMask() const { return AffinityMask; }
	uint32 GetStackSize() const { return StackSize; }

	// Test hooks (the stand-in's, for tests only).
	// While set, Create returns null without starting anything.
	static void SetCreateFailureForTesting(bool bFail);
	// Called on every Create request, before any thread starts (null to remove). Called on the creating thread.
	static void SetCreateObserverForTesting(TFunction<void(const FString& Name, uint32 StackSize, EThreadPriority Pri, uint64 Affinity)> Observer);
	// Threads started and not yet ended.
	static int32 GetNumLiveThreads();

private:
	FRunnableThread(FRunnable* InRunnable, const TCHAR* InThreadName, uint32 InStackSize, EThreadPriority InPriority, uint64 InAffinityMask);

	static void* ThreadEntry(void* Self);
	void ThreadMain();
	void Join();

	FRunnable* const Runnable;
	const FString ThreadName;
	const uint32 StackSize;
	const uint64 AffinityMask;
	std::atomic<EThreadPriority> ThreadPriority;
	uint32 ThreadID = 0; // written by the new thread before Create returns

	pthread_t Thread{};
	bool bStarted = false;

	// Guards the joined/stopped state against concurrent Kill/WaitForCompletion callers.
	std::mutex JoinMutex;
	bool bJoined = false;
	std::atomic<bool> bStopRequested{false};

	// Create waits on this for Init to finish.
	std::mutex InitMutex;
	std::condition_variable InitDone;
	bool bInitFinished = false;
};
