// Poll threads: commands run before the next update and in order, commands that never get a
// thread die unrun, and an adapter's destruction waits for the read under way before it closes.
#include "PluginTestFixtures.h"

#include "DeviceTestFixtures.h"
#include "HIDInputDevice.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace LinkTest;
using VirtualHid::FDeviceId;

namespace
{
	// An adapter whose poll step records itself and then waits until the test allows it to end.
	class FGatedAdapter : public FHIDAdapter
	{
	public:
		using FHIDAdapter::FHIDAdapter;

		// Takes the next number, records it, then blocks until Allowed reaches that number. With
		// Allowed at 0 the first update hangs; Allow(1) releases it and the second one hangs in
		// turn. Waiting gives up the mutex, so Record and Allow can get in meanwhile.
		virtual void Update() override
		{
			std::unique_lock<std::mutex> Lock(Mutex);
			// A local copy, because the wait must compare this update's own number and not the
			// running total.
			const int32 Mine = ++Updates;
			Trace.push_back("update " + std::to_string(Mine));
			Changed.notify_all();
			Changed.wait(Lock, [&]() { return Mine <= Allowed; });
		}

		// Called from queued commands on the poll thread. It appends to the same trace as Update
		// under the same lock, so the trace shows the true order of commands and updates.
		void Record(const std::string& What)
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			Trace.push_back(What);
			Changed.notify_all();
		}

		// Count is an absolute ceiling and not an increment; the largest int32 lets every update
		// pass.
		void Allow(int32 Count)
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			Allowed = Count;
			Changed.notify_all();
		}

		// Counts updates that have begun, not ended, so a true result can mean the thread is still
		// held inside update Count. False means the wait timed out.
		bool WaitForUpdates(int32 Count)
		{
			std::unique_lock<std::mutex> Lock(Mutex);
			return Changed.wait_for(Lock, VirtualHid::DefaultWaitTimeout, [&]() { return Updates >= Count; });
		}

		std::vector<std::string> TraceCopy()
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return Trace;
		}

	private:
		// Guards Trace, Updates and Allowed, which the test thread and the poll thread share.
		// Changed is signalled after each change to them.
		std::mutex Mutex;
		std::condition_variable Changed;
		std::vector<std::string> Trace;
		int32 Updates = 0;
		int32 Allowed = 0;
	};

	// Counts its live copies, so that closures destroyed unrun (or twice) show.
	struct FCountedToken
	{
		// Atomic, since copies may be made and destroyed on different threads.
		static inline std::atomic<int32> Live{0};
		FCountedToken() { ++Live; }
		FCountedToken(const FCountedToken&) { ++Live; }
		// A moved-from token is still destroyed later, so a move has to add one just as a copy
		// does.
		FCountedToken(FCountedToken&&) { ++Live; }
		// Assignment creates no object and leaves the count alone.
		FCountedToken& operator=(const FCountedToken&) = default;
		~FCountedToken() { --Live; }
	};

	// Starts a poll thread the way discovery does: flag first, then the named thread.
	TSharedPtr<FHIDInputPollRunnable> StartPolling(FHIDAdapter& Adapter, bool bSetRunning = true)
	{
		// The runnable keeps a plain pointer to the adapter, so the adapter has to outlive it.
		TSharedPtr<FHIDInputPollRunnable> Runnable = MakeShared<FHIDInputPollRunnable>(&Adapter);
		// Set before the thread exists: a thread that starts with the flag clear ends without a
		// single update, which is what bSetRunning = false is for.
		Runnable->bRunning = bSetRunning;
		// When thread creation fails Thread stays invalid, and the caller gets a runnable that
		// never polls.
		Runnable->Thread.Reset(FRunnableThread::Create(Runnable.Get(), TEXT("HIDInputPollThread")));
		return Runnable;
	}

	class PollRunnableTest : public FJoyconLinkTest
	{
	protected:
		void TearDown() override
		{
			// The failure switch is static, so leaving it on would stop later tests from getting
			// poll threads.
			FRunnableThread::SetCreateFailureForTesting(false);
			FJoyconLinkTest::TearDown();
		}

		// The adapter isn't added to the fixture's list; the test's own reference decides its
		// lifetime and has to go before TearDown checks for open handles.
		TSharedPtr<FGatedAdapter> MakeGatedAdapter()
		{
			const FDeviceId Device = AddDevice(VirtualHid::FDeviceDesc::ForeignDevice(0x1234, 0x5678, "/dev/hidraw-gated"));
			return MakeFromEntry<FGatedAdapter>(Device, [](const hid_device_info* Entry) { return MakeShared<FGatedAdapter>(Entry); });
		}
	};
}

TEST_F(PollRunnableTest, ConstructionLeavesTheRunnableIdle)
{
	const TSharedPtr<FGatedAdapter> Adapter = MakeGatedAdapter();
	FHIDInputPollRunnable Runnable(Adapter.Get());
	EXPECT_EQ(Runnable.Adapter, Adapter.Get());
	EXPECT_FALSE(Runnable.bRunning.load());
	EXPECT_FALSE(Runnable.Thread.IsValid());
	EXPECT_TRUE(Runnable.Commands.IsEmpty());
}

// Holds the poll thread inside update 1, queues two commands and lets just that update end. The
// trace then shows both commands, in queue order, before update 2.
TEST_F(PollRunnableTest, CommandsQueuedDuringAnUpdateRunInOrderRightAfterIt)
{
	const TSharedPtr<FGatedAdapter> Adapter = MakeGatedAdapter();
	TSharedPtr<FHIDInputPollRunnable> Runnable = StartPolling(*Adapter);
	ASSERT_TRUE(Runnable->Thread.IsValid());
	ASSERT_TRUE(Adapter->WaitForUpdates(1));

	// The poll thread is inside its first update.
	FGatedAdapter* Target = Adapter.Get();
	// The commands capture a plain pointer, which holds as long as the adapter outlives the
	// runnable and its queue.
	Runnable->Commands.Enqueue([Target]() { Target->Record("first"); });
	Runnable->Commands.Enqueue([Target]() { Target->Record("second"); });
	Adapter->Allow(1);
	// Update 2 is held at the gate once it has begun, so the trace can't grow while it is
	// compared.
	ASSERT_TRUE(Adapter->WaitForUpdates(2));

	EXPECT_EQ(Adapter->TraceCopy(), (std::vector<std::string>{"update 1", "first", "second", "update 2"}));

	// Let it run freely so that the stop request is seen after the update under way.
	Adapter->Allow(std::numeric_limits<int32>::max());
	Runnable.Reset();
	EXPECT_EQ(FRunnableThread::GetNumLiveThreads(), BaselineThreads);
}

namespace
{
	// Three ways for queued commands to end up without a polling thread: no thread was asked for,
	// creating it failed, or it ran but found bRunning clear.
	enum class EThreadFate
	{
		NeverCreated,
		CreationFailed,
		StartedWithFlagClear,
	};

	class PollRunnableUnrunTest : public PollRunnableTest, public ::testing::WithParamInterface<EThreadFate>
	{
	};
}

// Queues three commands that nothing will run and follows the tokens they capture. Destroying the
// runnable must free each capture once, without calling the command.
TEST_P(PollRunnableUnrunTest, CommandsWithoutAPollingThreadAreDestroyedUnrun)
{
	const TSharedPtr<FGatedAdapter> Adapter = MakeGatedAdapter();
	// Opens the gate in advance, so that an unexpected update would show in the trace instead of
	// hanging the test.
	Adapter->Allow(std::numeric_limits<int32>::max());
	std::atomic<int32> Ran{0};
	{
		TSharedPtr<FHIDInputPollRunnable> Runnable;
		switch (GetParam())
		{
		case EThreadFate::NeverCreated:
			Runnable = MakeShared<FHIDInputPollRunnable>(Adapter.Get());
			break;
		case EThreadFate::CreationFailed:
			FRunnableThread::SetCreateFailureForTesting(true);
			Runnable = StartPolling(*Adapter);
			EXPECT_FALSE(Runnable->Thread.IsValid());
			break;
		case EThreadFate::StartedWithFlagClear:
			Runnable = StartPolling(*Adapter, false);
			EXPECT_TRUE(Runnable->Thread.IsValid());
			break;
		}
		const FCountedToken Token;
		for (int32 Index = 0; Index < 3; ++Index)
		{
			// Each closure holds its own copy of Token. Temporaries made while queuing are gone
			// again, which leaves 1 local plus 3 queued, hence the 4 below.
			Runnable->Commands.Enqueue([Token, &Ran]() { ++Ran; });
		}
		EXPECT_EQ(FCountedToken::Live.load(), 4);
		Runnable.Reset();
		EXPECT_EQ(FCountedToken::Live.load(), 1) << "each queued command destroyed once, with its runnable";
	}
	EXPECT_EQ(FCountedToken::Live.load(), 0);
	EXPECT_EQ(Ran.load(), 0);
	EXPECT_TRUE(Adapter->TraceCopy().empty()) << "no update ran";
	EXPECT_EQ(FRunnableThread::GetNumLiveThreads(), BaselineThreads);
}

INSTANTIATE_TEST_SUITE_P(Fates, PollRunnableUnrunTest,
	::testing::Values(EThreadFate::NeverCreated, EThreadFate::CreationFailed, EThreadFate::StartedWithFlagClear));

TEST_F(PollRunnableTest, RumbleCommandAfterABoopReplacesTheGreetingInTheSameCycle)
{
	FDeviceId Device;
	const TSharedPtr<FJoyconAdapter> Right = AddAndOpen(true, &Device);
	FJoyconAdapter* Target = Right.Get();
	// Assembled by hand because both commands must be in the queue before the thread starts;
	// StartPolling would let the first cycle run without them.
	TSharedPtr<FHIDInputPollRunnable> Runnable = MakeShared<FHIDInputPollRunnable>(Target);
	FRumbleSequence Sequence;
	Sequence.Steps.Add(FRumbleStep{200, 2, 5.f});
	Runnable->Commands.Enqueue([Target]() { Target->Boop(); });
	Runnable->Commands.Enqueue([Target, Sequence]() { Target->RumbleSequence = Sequence; });
	Runnable->bRunning = true;
	Runnable->Thread.Reset(FRunnableThread::Create(Runnable.Get(), TEXT("HIDInputPollThread")));
	// Once the local reference is dropped the adapter holds the poller, so destroying the adapter
	// also stops the thread.
	Right->Poller = Runnable;
	Runnable.Reset();

	ASSERT_TRUE(Bus().WaitForOutputs(Device, 1));
	// The three LogInit lines come from the boop and prove that it ran, so the missing greeting is
	// not a boop that was skipped.
	ASSERT_TRUE(Log.WaitForCount(TEXT("LogInit"), nullptr, 3));
	// The step {200, 2} on the wire: 200 is C8 in byte 5, and slot 2 puts 01 in byte 8.
	EXPECT_EQ(OutputsHex(Device, 0x10).front(), "10 00 00 00 01 C8 00 00 01 00");
	EXPECT_EQ(Bus().RumbleOutputs(Device).size(), 1u) << "the greeting never played";
}

TEST_F(PollRunnableTest, DestroyingAnAdapterLetsTheReadUnderWayEndBeforeTheHandleCloses)
{
	FDeviceId Device;
	TSharedPtr<FJoyconAdapter> Right = AddAndOpen(true, &Device);
	Right->Poller = StartPolling(*Right);
	// Makes sure that destruction starts while the thread is inside a read; otherwise the test
	// could pass without meeting the case.
	ASSERT_TRUE(Bus().WaitForReadInFlight(Device));

	// The fixture's reference has to go first, or the reset below would not destroy the adapter.
	ForgetAdapter(Right);
	Right.Reset();

	const std::vector<VirtualHid::FCloseEvent> Closes = Bus().CloseEvents();
	ASSERT_EQ(Closes.size(), 1u);
	EXPECT_FALSE(Closes[0].bReadInFlight) << "the handle closed under a read in flight";
	EXPECT_FALSE(Bus().ReadInFlight(Device));
	EXPECT_EQ(FRunnableThread::GetNumLiveThreads(), BaselineThreads);
}

// Buffers five reports before polling starts, then plays the game thread until all five motion
// events have arrived. Acceleration rises with each report and the button alternates, so a lost or
// swapped event shows in either list.
TEST_F(PollRunnableTest, PollThreadEventsReachTheGameThreadInOrder)
{
	using DeviceTest::EEventKind;
	const TSharedPtr<DeviceTest::FRecordingMessageHandler> Handler = MakeShared<DeviceTest::FRecordingMessageHandler>();
	GHIDInputDevice = MakeShared<FHIDInputDevice>(Handler.ToSharedRef());
	FDeviceId Device;
	const TSharedPtr<FJoyconAdapter> Left = AddAndOpen(false, &Device);
	for (int32 N = 1; N <= 5; ++N)
	{
		std::vector<uint8> Report = Hex("30 00 8E 00 00 00 00 00 00 00 00 00 00");
		Report[5] = static_cast<uint8>(N & 1); // DPad down on odd reports
		Report.resize(49, 0x00);
		// Accel X in bytes 13-14. 4096 reads back as 9.8, so report N gives 9.8 * N; the largest
		// raw value, 20480, still fits in 16 signed bits.
		PutInt16LE(Report.data() + 13, 4096 * N);
		Bus().InjectReport(Device, Report);
	}
	Left->Poller = StartPolling(*Left);

	const auto Deadline = std::chrono::steady_clock::now() + VirtualHid::DefaultWaitTimeout;
	while (Handler->CountMotion(1) < 5 && std::chrono::steady_clock::now() < Deadline)
	{
		// The poll thread only queues closures; the handler sees nothing until this thread runs
		// them. The deadline keeps a lost event from looping forever.
		RunQueuedEvents();
		std::this_thread::yield();
	}
	ASSERT_EQ(Handler->CountMotion(1), 5);

	std::vector<float> AccelX;
	std::vector<std::string> Buttons;
	for (const DeviceTest::FRecordedEvent& Event : Handler->Events)
	{
		EXPECT_EQ(Event.ControllerId, 1);
		if (Event.Kind == EEventKind::Motion)
		{
			AccelX.push_back(Event.Acceleration.X);
		}
		else
		{
			Buttons.push_back((Event.Kind == EEventKind::Pressed ? "+" : "-") + Event.Key);
		}
	}
	ASSERT_EQ(AccelX.size(), 5u);
	for (size_t Index = 0; Index < AccelX.size(); ++Index)
	{
		EXPECT_NEAR(AccelX[Index], 9.8f * static_cast<float>(Index + 1), 1e-4f) << "event " << Index;
	}
	// Reports 1 to 5 carry down, up, down, up, down. Only changes raise button events, which makes
	// three presses and two releases.
	EXPECT_EQ(Buttons, (std::vector<std::string>{"+Gamepad_DPad_Down", "-Gamepad_DPad_Down", "+Gamepad_DPad_Down",
		"-Gamepad_DPad_Down", "+Gamepad_DPad_Down"}));
}
