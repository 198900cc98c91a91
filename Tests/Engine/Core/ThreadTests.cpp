/*
 * Checks the life cycle of engine threads, the replaceable test clock and sleeping.
 * FRecordingRunnable logs each callback under a mutex, so a test can compare the whole order of
 * Init, Run, Stop and Exit after the thread is gone. Tests that need a fixed order call
 * WaitUntilRunning before they stop the thread, since otherwise Stop could be logged ahead of Run.
 * The creation hooks and the test clock are static state, so the tests that set them put them back
 * before they end.
 */
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CoreMinimal.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "HAL/RunnableThread.h"

namespace
{
	// Records what ran, where, and in which order; Run blocks until Stop.
	class FRecordingRunnable : public FRunnable
	{
	public:
		explicit FRecordingRunnable(bool bInInitResult = true) : bInitResult(bInInitResult) {}

		// Runs on the new thread and notes its system name and id for the test to compare. The
		// returned value decides whether Run follows.
		bool Init() override
		{
			char Name[32] = {};
			pthread_getname_np(pthread_self(), Name, sizeof(Name));
			std::lock_guard<std::mutex> Lock(Mutex);
			ThreadName = Name;
			InitThread = std::this_thread::get_id();
			Events.push_back("Init");
			return bInitResult;
		}

		uint32 Run() override
		{
			std::unique_lock<std::mutex> Lock(Mutex);
			Events.push_back("Run");
			bRunning = true;
			// One condition variable serves both directions: this wakes WaitUntilRunning, while
			// Stop wakes Run. Each waiter checks its own flag, so a wake-up meant for the other
			// does no harm.
			StopSignal.notify_all();
			// The wait releases the mutex, which lets Stop and GetEvents take it. If Stop came
			// first, the flag is already set and Run returns at once.
			StopSignal.wait(Lock, [this] { return bStopping; });
			return 0;
		}

		void Stop() override
		{
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				Events.push_back("Stop");
				StopThread = std::this_thread::get_id();
				bStopping = true;
			}
			// Notifying after the inner scope has released the mutex lets the woken thread take it
			// straight away.
			StopSignal.notify_all();
		}

		void Exit() override
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			Events.push_back("Exit");
		}

		void WaitUntilRunning()
		{
			std::unique_lock<std::mutex> Lock(Mutex);
			StopSignal.wait(Lock, [this] { return bRunning; });
		}

		// Returns a copy made under the lock, so the caller can read it while the thread goes on
		// logging.
		std::vector<std::string> GetEvents()
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return Events;
		}

		std::mutex Mutex;
		std::condition_variable StopSignal;
		// Set once and not cleared, so an object of this class serves a single run.
		bool bStopping = false;
		bool bRunning = false;
		const bool bInitResult;
		std::vector<std::string> Events;
		std::string ThreadName;
		std::thread::id InitThread;
		std::thread::id StopThread;
	};
}

TEST(RunnableThreadTest, CreateReturnsAfterInitAndDestructionStopsThenWaits)
{
	// Counts are compared with this starting value, as other threads may exist in the process.
	const int32 LiveBefore = FRunnableThread::GetNumLiveThreads();
	FRecordingRunnable Runnable;
	FRunnableThread* Thread = FRunnableThread::Create(&Runnable, TEXT("HIDInputPollThread"));
	ASSERT_NE(Thread, nullptr);

	// No waiting: Init has already run on the new thread.
	std::vector<std::string> Events = Runnable.GetEvents();
	ASSERT_FALSE(Events.empty());
	// Only the first event is certain here, because Run may or may not have started by now.
	EXPECT_EQ(Events[0], "Init");
	EXPECT_NE(Runnable.InitThread, std::this_thread::get_id());
	// Linux keeps at most 15 characters of a thread name, so the system sees a cut version while
	// the thread object returns the full one.
	EXPECT_EQ(Runnable.ThreadName, "HIDInputPollThr");
	EXPECT_EQ(Thread->GetThreadName().GetStdString(), L"HIDInputPollThread");
	EXPECT_NE(Thread->GetThreadID(), 0u);
	// The system call gives the id of the calling thread, which must differ from that of the new
	// one.
	EXPECT_NE(Thread->GetThreadID(), static_cast<uint32>(syscall(SYS_gettid)));
	EXPECT_EQ(Thread->GetThreadPriority(), TPri_Normal);
	EXPECT_EQ(FRunnableThread::GetNumLiveThreads(), LiveBefore + 1);

	// Without this wait the destructor could call Stop before Run had logged itself, and the order
	// below would not be fixed.
	Runnable.WaitUntilRunning();
	delete Thread;

	// The thread has ended by the time the destructor returns; Stop came from this thread.
	EXPECT_EQ(Runnable.GetEvents(), (std::vector<std::string>{"Init", "Run", "Stop", "Exit"}));
	EXPECT_EQ(Runnable.StopThread, std::this_thread::get_id());
	EXPECT_EQ(FRunnableThread::GetNumLiveThreads(), LiveBefore);
}

TEST(RunnableThreadTest, FailedInitSkipsRunButStillExits)
{
	FRecordingRunnable Runnable(false);
	FRunnableThread* Thread = FRunnableThread::Create(&Runnable, TEXT("InitFails"));
	ASSERT_NE(Thread, nullptr);
	// Waiting first makes sure Exit is logged before the destructor adds its Stop.
	Thread->WaitForCompletion();
	EXPECT_EQ(Runnable.GetEvents(), (std::vector<std::string>{"Init", "Exit"}));
	delete Thread;
	// The destructor calls Stop even though the thread has already ended, so Stop comes last here.
	EXPECT_EQ(Runnable.GetEvents(), (std::vector<std::string>{"Init", "Exit", "Stop"}));
}

TEST(RunnableThreadTest, KillStopsOnceAndIsSafeToRepeat)
{
	FRecordingRunnable Runnable;
	FRunnableThread* Thread = FRunnableThread::Create(&Runnable, TEXT("Killed"), 64 * 1024, TPri_AboveNormal);
	ASSERT_NE(Thread, nullptr);
	Runnable.WaitUntilRunning();
	EXPECT_TRUE(Thread->Kill(true));
	EXPECT_TRUE(Thread->Kill(true));
	delete Thread;
	// Two calls to Kill and the destructor together produce a single Stop.
	EXPECT_EQ(Runnable.GetEvents(), (std::vector<std::string>{"Init", "Run", "Stop", "Exit"}));
}

TEST(RunnableThreadTest, FailureHookStartsNothingAndObserverSeesRequests)
{
	struct FRequest
	{
		std::wstring Name;
		uint32 StackSize;
		EThreadPriority Priority;
		uint64 Affinity;
	};
	std::vector<FRequest> Requests;
	// The observer refers to the local Requests, so it has to be removed before this test returns.
	FRunnableThread::SetCreateObserverForTesting([&Requests](const FString& Name, uint32 StackSize, EThreadPriority Pri, uint64 Affinity) {
		Requests.push_back(FRequest{Name.GetStdString(), StackSize, Pri, Affinity});
	});
	FRunnableThread::SetCreateFailureForTesting(true);

	const int32 LiveBefore = FRunnableThread::GetNumLiveThreads();
	FRecordingRunnable Runnable;
	// The size, priority and affinity all differ from the defaults, so an argument that was
	// dropped on the way would show.
	FRunnableThread* Thread = FRunnableThread::Create(&Runnable, TEXT("NeverStarts"), 128 * 1024, TPri_Lowest, 0x3);
	EXPECT_EQ(Thread, nullptr);
	EXPECT_TRUE(Runnable.GetEvents().empty());
	EXPECT_EQ(FRunnableThread::GetNumLiveThreads(), LiveBefore);

	FRunnableThread::SetCreateFailureForTesting(false);
	FRecordingRunnable Second;
	FRunnableThread* Started = FRunnableThread::Create(&Second, TEXT("Starts"));
	ASSERT_NE(Started, nullptr);
	// No wait is needed: if Stop arrives before Run, Run sees the flag and returns.
	delete Started;
	FRunnableThread::SetCreateObserverForTesting(nullptr);

	// The refused request is reported to the observer as well as the successful one.
	ASSERT_EQ(Requests.size(), 2u);
	EXPECT_EQ(Requests[0].Name, L"NeverStarts");
	EXPECT_EQ(Requests[0].StackSize, 128u * 1024u);
	EXPECT_EQ(Requests[0].Priority, TPri_Lowest);
	EXPECT_EQ(Requests[0].Affinity, 0x3u);
	EXPECT_EQ(Requests[1].Name, L"Starts");
	// The second call left out the optional arguments, so these are their default values.
	EXPECT_EQ(Requests[1].StackSize, 0u);
	EXPECT_EQ(Requests[1].Affinity, FPlatformAffinity::GetNoAffinityMask());
}

TEST(PlatformTimeTest, TestClockIsExactAndSharedUntilCleared)
{
	const double Real = FPlatformTime::Seconds();
	EXPECT_GT(Real, 0.0);
	EXPECT_GE(FPlatformTime::Seconds(), Real);

	FPlatformTime::SetTestClock(5.0);
	EXPECT_TRUE(FPlatformTime::IsTestClockSet());
	EXPECT_EQ(FPlatformTime::Seconds(), 5.0);
	FPlatformTime::AdvanceTestClock(0.25);
	// 5.0, 0.25 and their sum are exact in binary, so plain equality works.
	EXPECT_EQ(FPlatformTime::Seconds(), 5.25);
	double SeenElsewhere = 0.0;
	// The test clock holds for the whole process and not just for the thread that set it. Joining
	// first makes the result ready to read.
	std::thread([&SeenElsewhere] { SeenElsewhere = FPlatformTime::Seconds(); }).join();
	EXPECT_EQ(SeenElsewhere, 5.25);

	FPlatformTime::ClearTestClock();
	EXPECT_FALSE(FPlatformTime::IsTestClockSet());
	EXPECT_GE(FPlatformTime::Seconds(), Real);

	// Advancing with no test clock starts from the real one.
	const double Before = FPlatformTime::Seconds();
	FPlatformTime::AdvanceTestClock(1000.0);
	EXPECT_GE(FPlatformTime::Seconds(), Before + 1000.0);
	// Left in place, the shifted clock would carry over into later tests in this process.
	FPlatformTime::ClearTestClock();
}

TEST(PlatformProcessTest, SleepReturnsAndYieldsForZero)
{
	// Only that it returns and moves the clock forward; durations are for benchmarks.
	const double Before = FPlatformTime::Seconds();
	FPlatformProcess::Sleep(0.0f);
	FPlatformProcess::Sleep(0.001f);
	EXPECT_GT(FPlatformTime::Seconds(), Before);
	EXPECT_TRUE(FPlatformProcess::SupportsMultithreading());
}
