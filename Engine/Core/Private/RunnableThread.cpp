/*
 * Runs an FRunnable on a pthread and handles its start, stop and join. Create starts the thread
 * and blocks until Init has returned on it; the thread then calls Run if Init succeeded, and Exit
 * in either case. Kill asks the runnable to stop and can wait for the thread, and the destructor
 * does a waiting Kill, so the runnable must still exist then. Two test hooks can watch creations
 * or make them fail.
 */
#include "HAL/RunnableThread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <string>

namespace
{
	std::atomic<bool> GCreateFailureForTesting{false};
	std::atomic<int32> GNumLiveThreads{0};

	using FCreateObserver = TFunction<void(const FString&, uint32, EThreadPriority, uint64)>;

	struct FObserverState
	{
		std::mutex Mutex;
		FCreateObserver Observer;
	};

	FObserverState& ObserverState()
	{
		static FObserverState* State = new FObserverState();
		return *State;
	}
}

void FRunnableThread::SetCreateFailureForTesting(bool bFail)
{
	GCreateFailureForTesting.store(bFail);
}

void FRunnableThread::SetCreateObserverForTesting(FCreateObserver Observer)
{
	FObserverState& State = ObserverState();
	std::lock_guard<std::mutex> Lock(State.Mutex);
	State.Observer = MoveTemp(Observer);
}

int32 FRunnableThread::GetNumLiveThreads()
{
	return GNumLiveThreads.load();
}

FRunnableThread::FRunnableThread(FRunnable* InRunnable, const TCHAR* InThreadName, uint32 InStackSize, EThreadPriority InPriority, uint64 InAffinityMask)
	: Runnable(InRunnable)
	, ThreadName(InThreadName)
	, StackSize(InStackSize)
	, AffinityMask(InAffinityMask)
	, ThreadPriority(InPriority)
{
}

FRunnableThread* FRunnableThread::Create(FRunnable* InRunnable, const TCHAR* ThreadName, uint32 InStackSize, EThreadPriority InThreadPri, uint64 InThreadAffinityMask)
{
	checkf(InRunnable != nullptr, TEXT("FRunnableThread::Create needs a runnable"));

	// Copied under the lock but called outside it, so an observer can replace itself without
	// deadlocking.
	FCreateObserver Observer;
	{
		FObserverState& State = ObserverState();
		std::lock_guard<std::mutex> Lock(State.Mutex);
		Observer = State.Observer;
	}
	if (Observer)
	{
		Observer(FString(ThreadName), InStackSize, InThreadPri, InThreadAffinityMask);
	}

	// Tested after the observer has run, so a test sees the request even when creation is made to
	// fail.
	if (GCreateFailureForTesting.load())
	{
		return nullptr;
	}

	FRunnableThread* NewThread = new FRunnableThread(InRunnable, ThreadName, InStackSize, InThreadPri, InThreadAffinityMask);

	pthread_attr_t Attributes;
	pthread_attr_init(&Attributes);
	// Zero means the platform's default size. Otherwise 65536 is raised to 524288, while 1048576
	// is kept.
	if (InStackSize != 0)
	{
		// Small requests are raised to 512 KiB: formatting and sanitizer builds need the headroom.
		// A size the platform refuses leaves its default.
		constexpr size_t MinStackSize = 512 * 1024;
		const size_t Wanted = static_cast<size_t>(InStackSize) < MinStackSize ? MinStackSize : static_cast<size_t>(InStackSize);
		pthread_attr_setstacksize(&Attributes, Wanted);
	}

	// Counted before the thread starts so the count never dips below the threads still running.
	GNumLiveThreads.fetch_add(1);
	const int Result = pthread_create(&NewThread->Thread, &Attributes, &FRunnableThread::ThreadEntry, NewThread);
	pthread_attr_destroy(&Attributes);
	if (Result != 0)
	{
		GNumLiveThreads.fetch_sub(1);
		// Nothing ran: the destructor must not call Stop or join.
		NewThread->bStopRequested.store(true);
		NewThread->bJoined = true;
		delete NewThread;
		return nullptr;
	}
	NewThread->bStarted = true;

	std::unique_lock<std::mutex> Lock(NewThread->InitMutex);
	// The predicate covers a notification sent before the wait begins as well as a spurious
	// wake-up. A failed Init also ends the wait, and Create still returns the thread object.
	NewThread->InitDone.wait(Lock, [NewThread] { return NewThread->bInitFinished; });
	return NewThread;
}

FRunnableThread::~FRunnableThread()
{
	Kill(true);
}

void* FRunnableThread::ThreadEntry(void* Self)
{
	static_cast<FRunnableThread*>(Self)->ThreadMain();
	return nullptr;
}

void FRunnableThread::ThreadMain()
{
	// The OS keeps at most 15 characters of a thread name.
	const std::string Name = UE::Core::WideToUtf8(*ThreadName).substr(0, 15);
	pthread_setname_np(pthread_self(), Name.c_str());
	// Written before Init is reported as finished, so the creator can read it once Create returns.
	ThreadID = static_cast<uint32>(syscall(SYS_gettid));

	const bool bInitOk = Runnable->Init();
	{
		std::lock_guard<std::mutex> Lock(InitMutex);
		bInitFinished = true;
	}
	InitDone.notify_all();

	if (bInitOk)
	{
		Runnable->Run();
	}
	Runnable->Exit();
	// Comes last, so a thread that is still in Exit counts as live.
	GNumLiveThreads.fetch_sub(1);
}

bool FRunnableThread::Kill(bool bShouldWait)
{
	// The exchange lets one caller through, so Stop is called at most once even if Kill is
	// repeated or comes from several threads. Stop runs on the killing thread, possibly while Run
	// is still busy on its own.
	if (!bStopRequested.exchange(true))
	{
		Runnable->Stop();
	}
	if (bShouldWait)
	{
		Join();
	}
	return true;
}

void FRunnableThread::WaitForCompletion()
{
	Join();
}

void FRunnableThread::Join()
{
	// Held during the join: a second caller waits here and then finds bJoined set, because a
	// pthread may be joined only once.
	std::lock_guard<std::mutex> Lock(JoinMutex);
	if (bJoined || !bStarted)
	{
		return;
	}
	// A thread can't join itself, so the runnable must not call WaitForCompletion or Kill(true) on
	// its own thread.
	checkf(!pthread_equal(pthread_self(), Thread), TEXT("Thread %s waited for itself"), *ThreadName);
	pthread_join(Thread, nullptr);
	bJoined = true;
}
