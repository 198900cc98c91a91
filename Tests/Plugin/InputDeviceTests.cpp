// The input device: creation, the tick's scan timing and event drain, the handler, shut-down,
// and a Joy-Con pair end to end through real poll threads.
#include "DeviceTestFixtures.h"

using namespace DeviceTest;
using VirtualHid::Bus;
using VirtualHid::FDeviceDesc;
using VirtualHid::FDeviceId;

namespace
{
	class InputDeviceTest : public FDeviceTestBase
	{
	};
}

TEST_F(InputDeviceTest, CreationScansAtOnceAndFirstTickScansAgainWithoutReopening)
{
	const FDeviceId Left = Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-left"));
	// Observation has to start before creation, or the thread requested by the creation scan would
	// be missed.
	ObserveThreadRequests();

	Device = CreateDevice();

	ASSERT_TRUE(Device.IsValid());
	// The creation scan leaves the time at zero, so the first tick finds any positive clock past
	// it and scans.
	EXPECT_EQ(Device->NextScanTime, 0.0);
	ASSERT_EQ(Device->Adapters.Num(), 1);
	// The address is kept to show later that the second scan left this adapter in place instead of
	// building a new one for the same path.
	FHIDAdapter* const LeftAdapter = Device->Adapters[0].Get();
	// This baseline is taken once set-up is over. An unchanged count after the tick means the
	// known Joy-Con was not set up a second time.
	const size_t SetUpOutputs = Bus().SubcommandOutputs(Left).size();
	EXPECT_GT(SetUpOutputs, 0u);
	EXPECT_EQ(ThreadRequests.size(), 1u);

	// Plugged in after creation: only a scan in the first tick can find it.
	const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("/dev/hidraw-right"));
	Device->Tick(0.016f);

	ASSERT_EQ(Device->Adapters.Num(), 2);
	EXPECT_EQ(Device->Adapters[0].Get(), LeftAdapter);
	EXPECT_EQ(Bus().OpenHandles(Left), 1);
	EXPECT_EQ(Bus().OpenHandles(Right), 1);
	EXPECT_EQ(Bus().SubcommandOutputs(Left).size(), SetUpOutputs);
	EXPECT_EQ(ThreadRequests.size(), 2u);
	EXPECT_GT(Device->NextScanTime, 0.0);
}

TEST_F(InputDeviceTest, TicksScanOnlyOnceTheClockHasPassedNextScanTime)
{
	// With the clock held at 100, the first tick scans because 100 is greater than 0, and sets the
	// next scan to 101.
	FPlatformTime::SetTestClock(100.0);
	Device = CreateDevice();
	Device->Tick(0.016f);
	EXPECT_EQ(Device->NextScanTime, 101.0);

	Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-left"));
	struct FStep
	{
		double Clock;
		int32 AdaptersAfter;
		double NextScanTimeAfter;
	};
	// The new time is the tick's own clock plus one second, not the old deadline plus one: the
	// scan at 101.25 gives 102.25, where the old deadline would give 102. The last step at 102.0
	// therefore does not scan.
	const FStep Steps[] = {
		{100.5, 0, 101.0},
		{101.0, 0, 101.0}, // not strictly greater
		{101.25, 1, 102.25},
		{102.0, 1, 102.25},
	};
	for (const FStep& Step : Steps)
	{
		SCOPED_TRACE(Step.Clock);
		FPlatformTime::SetTestClock(Step.Clock);
		Device->Tick(0.016f);
		EXPECT_EQ(Device->Adapters.Num(), Step.AdaptersAfter);
		EXPECT_EQ(Device->NextScanTime, Step.NextScanTimeAfter);
	}
}

TEST_F(InputDeviceTest, ScanLongerThanOneSecondIsFollowedByScanOnNextTick)
{
	FPlatformTime::SetTestClock(200.0);
	// The device is created before the Joy-Con is added, so the slow set-up happens within the
	// tick and not during creation.
	Device = CreateDevice();
	Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-left"));
	// The new Joy-Con's set-up takes 1.5 s of engine time.
	ObserveThreadRequests([]() { FPlatformTime::AdvanceTestClock(1.5); });

	Device->Tick(0.016f);
	ASSERT_EQ(Device->Adapters.Num(), 1);
	// The deadline comes from the clock as it was before the scan, 200 + 1, although the scan
	// itself ended at 201.5.
	EXPECT_EQ(Device->NextScanTime, 201.0);
	EXPECT_EQ(FPlatformTime::Seconds(), 201.5);

	Device->Tick(0.016f);
	// 201.5 is already past 201, so this tick scans at once. It finds nothing new, the clock stays
	// put, and the deadline becomes 202.5.
	EXPECT_EQ(Device->NextScanTime, 202.5);
}

TEST_F(InputDeviceTest, EventsQueuedDuringCreationRunInFirstTick)
{
	const FDeviceId Left = Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-left"));
	// The button is down before the adapter opens, so the first report read already carries it and
	// is compared with an empty previous state.
	Bus().SetButtons(Left, 0x0002);
	// No poll thread: whatever is queued comes from the set-up's own reads on this thread.
	FRunnableThread::SetCreateFailureForTesting(true);

	Device = CreateDevice();

	// Creation may queue events but must not run them; the handler hears of them from the tick.
	EXPECT_TRUE(Handler->Events.empty());
	ASSERT_FALSE(GGameThreadEvents.IsEmpty());

	Device->Tick(0.016f);

	const std::vector<FRecordedEvent> Buttons = Handler->ButtonEvents();
	// One press, however many reports set-up read, because later reports repeat the same word.
	// Motion has no such limit, so its count below is a minimum.
	ASSERT_EQ(Buttons.size(), 1u);
	EXPECT_EQ(Buttons[0].Kind, EEventKind::Pressed);
	EXPECT_EQ(Buttons[0].Key, "Gamepad_DPad_Up");
	EXPECT_EQ(Buttons[0].ControllerId, 1);
	EXPECT_GE(Handler->CountMotion(1), 1);
	EXPECT_TRUE(GGameThreadEvents.IsEmpty());
}

TEST_F(InputDeviceTest, TickRunsEventsLinkedWhileItDrains)
{
	Device = CreateDevice();
	// The closures hold this by reference, which works because the tick runs them all before the
	// function returns.
	std::vector<int32> Ran;
	GGameThreadEvents.Enqueue([&Ran]()
		{
			Ran.push_back(1);
			GGameThreadEvents.Enqueue([&Ran]()
				{
					Ran.push_back(3);
					GGameThreadEvents.Enqueue([&Ran]() { Ran.push_back(4); });
				});
		});
	GGameThreadEvents.Enqueue([&Ran]() { Ran.push_back(2); });

	// The queue is first in, first out. It starts as 1, 2; running 1 appends 3 behind 2, and
	// running 3 appends 4. One tick goes on until the queue is empty, not just through what was
	// there at its start.
	Device->Tick(0.016f);

	EXPECT_EQ(Ran, (std::vector<int32>{1, 2, 3, 4}));
	EXPECT_TRUE(GGameThreadEvents.IsEmpty());
}

TEST_F(InputDeviceTest, SetMessageHandlerRedirectsEventsAndReleasesTheOldHandler)
{
	Device = CreateDevice();
	const TSharedPtr<FRecordingMessageHandler> Second = MakeShared<FRecordingMessageHandler>();
	// One reference is the fixture's, the other the device's.
	EXPECT_EQ(Handler.GetSharedReferenceCount(), 2);

	Device->SetMessageHandler(TSharedRef<FGenericApplicationMessageHandler>(Second.ToSharedRef()));
	// Setting the same handler again must neither add a reference nor lose the one the device has,
	// so Second stays at two.
	Device->SetMessageHandler(TSharedRef<FGenericApplicationMessageHandler>(Second.ToSharedRef()));

	EXPECT_EQ(Handler.GetSharedReferenceCount(), 1);
	EXPECT_EQ(Second.GetSharedReferenceCount(), 2);
	FJoyconState Pressed;
	Pressed.Buttons = 0x0001;
	// The closure looks up the handler when it runs, so it reaches Second through the global
	// device.
	GGameThreadEvents.Enqueue([Pressed]() { DispatchJoyconEvent(Pressed, FJoyconState(), true); });
	Device->Tick(0.016f);
	EXPECT_TRUE(Handler->Events.empty());
	EXPECT_TRUE(Second->HasButton(EEventKind::Pressed, "Gamepad_FaceButton_Bottom", 0));
}

TEST_F(InputDeviceTest, EngineRequestsOtherThanTickChangeNothing)
{
	const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("/dev/hidraw-right"));
	Device = CreateDevice();
	// The poll thread sends rumble reports only; a subcommand would come from one of these calls.
	const size_t SubcommandsBefore = Bus().SubcommandOutputs(Right).size();
	struct FNullOutput : FOutputDevice
	{
		void Serialize(const TCHAR*, ELogVerbosity::Type, const FName&) override {}
	} Ar;
	FForceFeedbackValues Values;
	// A full-strength value, so that passing it on to the Joy-Con would have something to send.
	Values.LeftLarge = 1.f;

	Device->SendControllerEvents();
	Device->SetChannelValue(0, FForceFeedbackChannelType::LEFT_LARGE, 1.f);
	Device->SetChannelValues(0, Values);
	// Exec returns false for each of these, the empty command included, which tells the engine
	// that the device did not handle it.
	for (const TCHAR* Command : {TEXT("SendBoop"), TEXT("RescanHID"), TEXT("")})
	{
		EXPECT_FALSE(Device->Exec(nullptr, Command, Ar));
	}

	// The answer is false even though one Joy-Con is attached and has an adapter.
	EXPECT_FALSE(Device->IsGamepadAttached());
	EXPECT_EQ(Device->GetHapticDevice(), nullptr);
	EXPECT_TRUE(Device->SupportsForceFeedback(0));
	// No tick runs in this test, so whatever the poll thread queues stays in the queue.
	EXPECT_TRUE(Handler->Events.empty());
	EXPECT_EQ(Bus().SubcommandOutputs(Right).size(), SubcommandsBefore);
	EXPECT_EQ(Device->Adapters.Num(), 1);
}

TEST_F(InputDeviceTest, DestructionJoinsEveryPollThreadBeforeItsHandleClosesThenExitsHidapiOnce)
{
	const FDeviceId First = Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-first"));
	const FDeviceId Second = Bus().AddDevice(FDeviceDesc::JoyconRight("/dev/hidraw-second"));
	Device = CreateDevice();
	ASSERT_EQ(Device->Adapters.Num(), 2);
	// Waiting until both threads are inside a read sets up the hardest moment for shutting down: a
	// handle closed before its thread is joined would be recorded with a read in flight.
	ASSERT_TRUE(Bus().WaitForReadInFlight(First));
	ASSERT_TRUE(Bus().WaitForReadInFlight(Second));
	EXPECT_EQ(Bus().ExitCalls(), 0);

	Device.Reset();
	// The global holds a second reference, so the destructor runs here and not at the line before.
	GHIDInputDevice.Reset();

	const std::vector<VirtualHid::FCloseEvent> Closes = Bus().CloseEvents();
	ASSERT_EQ(Closes.size(), 2u);
	// Handles close in the order in which the adapters were added.
	EXPECT_EQ(Closes[0].Device, First);
	EXPECT_EQ(Closes[1].Device, Second);
	for (const VirtualHid::FCloseEvent& Close : Closes)
	{
		EXPECT_FALSE(Close.bReadInFlight) << "a handle closed while its poll thread was still reading";
	}
	EXPECT_EQ(Bus().OpenHandles(), 0);
	EXPECT_EQ(FRunnableThread::GetNumLiveThreads(), BaselineThreads);
	EXPECT_EQ(Bus().ExitCalls(), 1);
	EXPECT_EQ(Handler.GetSharedReferenceCount(), 1);
}

TEST_F(InputDeviceTest, DestroyingDeviceWithoutAdaptersStillExitsHidapiOnce)
{
	Device = CreateDevice();
	Device.Reset();
	EXPECT_EQ(Bus().ExitCalls(), 0); // the global still holds it
	GHIDInputDevice.Reset();
	EXPECT_EQ(Bus().ExitCalls(), 1);
}

TEST_F(InputDeviceTest, NewCreationTakesTheGlobalsPlace)
{
	const TSharedPtr<FHIDInputDevice> Earlier = CreateDevice();
	Device = CreateDevice();

	EXPECT_NE(Earlier.Get(), Device.Get());
	EXPECT_EQ(GHIDInputDevice.Get(), Device.Get());
	// The global has let go of the earlier device, leaving this local as its one owner. That
	// device is still alive, which is why no exit call has been made yet.
	EXPECT_EQ(Earlier.GetSharedReferenceCount(), 1);
	EXPECT_EQ(Bus().ExitCalls(), 0);
}

TEST_F(InputDeviceTest, JoyconPairButtonsReachTheEngineThroughPollThreadsAndTicks)
{
	const FDeviceId Left = Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-left"));
	const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("/dev/hidraw-right"));
	Device = CreateDevice();
	ASSERT_EQ(Device->Adapters.Num(), 2);

	struct FStep
	{
		FDeviceId Joycon;
		bool bPress;
		uint16 Mask;
		EEventKind Kind;
		const char* Key;
		int32 ControllerId;
	};
	// Each combination of kind, key and controller occurs once, so an event recorded for an
	// earlier step cannot satisfy a later wait.
	const FStep Steps[] = {
		{Right, true, 0x0008, EEventKind::Pressed, "Gamepad_FaceButton_Left", 0},
		{Left, true, 0x0800, EEventKind::Pressed, "Gamepad_LeftThumbstick", 1},
		{Right, false, 0x0008, EEventKind::Released, "Gamepad_FaceButton_Left", 0},
		{Left, false, 0x0800, EEventKind::Released, "Gamepad_LeftThumbstick", 1},
	};
	for (const FStep& Step : Steps)
	{
		SCOPED_TRACE(Step.Key);
		if (Step.bPress)
		{
			Bus().Press(Step.Joycon, Step.Mask);
		}
		else
		{
			Bus().Release(Step.Joycon, Step.Mask);
		}
		// Each step is seen at the handler before the next one starts. Without that wait the two
		// poll threads could queue their events in either order, and the comparison by index below
		// would depend on timing.
		ASSERT_TRUE(TickUntil(*Device, [&]() { return Handler->HasButton(Step.Kind, Step.Key, Step.ControllerId); }));
	}

	const std::vector<FRecordedEvent> Buttons = Handler->ButtonEvents();
	// Reports that repeat a held button must add nothing, so four changes give exactly four
	// events.
	ASSERT_EQ(Buttons.size(), 4u);
	for (size_t Index = 0; Index < Buttons.size(); ++Index)
	{
		EXPECT_EQ(Buttons[Index].Kind, Steps[Index].Kind);
		EXPECT_EQ(Buttons[Index].Key, Steps[Index].Key);
		EXPECT_EQ(Buttons[Index].ControllerId, Steps[Index].ControllerId);
		EXPECT_FALSE(Buttons[Index].bIsRepeat);
	}
	// How many reports the threads read depends on timing, so motion is checked for presence and
	// not for a number.
	EXPECT_GT(Handler->CountMotion(0), 0);
	EXPECT_GT(Handler->CountMotion(1), 0);
}
