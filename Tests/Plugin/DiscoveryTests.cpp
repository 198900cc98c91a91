// Device discovery: which enumeration entries become adapters, in what order, with what thread,
// and what becomes of adapters whose device has gone.
#include "DeviceTestFixtures.h"
#include "HandleFailure.h"

using namespace DeviceTest;
using VirtualHid::Bus;
using VirtualHid::FDeviceDesc;
using VirtualHid::FDeviceId;

namespace
{
	// Inherits the set-up and tear-down that reset the bus, hooks and globals, and adds helpers
	// for choosing when a scan happens. Tests either build the device with MakeDevice and call
	// RescanDevices themselves, or use CreateDevice when button events must travel the whole way
	// to Handler.
	class DiscoveryTest : public FDeviceTestBase
	{
	protected:
		// A device that has not scanned yet: every scan in the test is the test's own.
		void MakeDevice()
		{
			// Built directly instead of through the module, so GHIDInputDevice stays empty and
			// Device alone is enough to let go of it.
			Device = MakeShared<FHIDInputDevice>(TSharedRef<FGenericApplicationMessageHandler>(Handler.ToSharedRef()));
		}

		// The presses (P) and releases (R) of one key on one controller, in the order they reached the engine.
		std::string KeyHistory(const std::string& Key, int32 ControllerId) const
		{
			// ButtonEvents has already dropped motion events, so anything that is not Pressed must
			// be Released. A button held, lost with its adapter and pressed again by the next one
			// reads "PRP".
			std::string History;
			for (const FRecordedEvent& Event : Handler->ButtonEvents())
			{
				if (Event.Key == Key && Event.ControllerId == ControllerId)
				{
					History += Event.Kind == EEventKind::Pressed ? 'P' : 'R';
				}
			}
			return History;
		}

		// One frame whose tick rescans, whatever the clock says.
		void TickWithRescan()
		{
			// A due time of zero has already passed, so the tick below scans. Setting NextScanTime
			// far ahead does the opposite, as the unplug test with held buttons does.
			Device->NextScanTime = 0.0;
			Device->Tick(0.016f);
		}
	};
}

TEST_F(DiscoveryTest, NoDevicesChangesNothingAndLogsNothing)
{
	FHIDLogCapture Log;
	ObserveThreadRequests();
	MakeDevice();

	// Scanned twice, so that a message or thread request made only on a repeated empty scan would
	// be caught too.
	Device->RescanDevices();
	Device->RescanDevices();

	EXPECT_EQ(Device->Adapters.Num(), 0);
	EXPECT_TRUE(ThreadRequests.empty());
	EXPECT_TRUE(Log.Lines().empty());
}

TEST_F(DiscoveryTest, OnlyNintendoJoyconIdsAreOpened)
{
	// Each entry misses the accepted pair, vendor 0x057E with product 0x2006 or 0x2007, in its own
	// way: the first two have the right vendor but another product, the next two a right product
	// under another vendor, and the last has both numbers in each other's place.
	const FDeviceId Ignored[] = {
		Bus().AddDevice(FDeviceDesc::ForeignDevice(0x057E, 0x2009, "/dev/hidraw-pro")),
		Bus().AddDevice(FDeviceDesc::ForeignDevice(0x057E, 0x2005, "/dev/hidraw-near")),
		Bus().AddDevice(FDeviceDesc::ForeignDevice(0x1234, 0x2006, "/dev/hidraw-other-left")),
		Bus().AddDevice(FDeviceDesc::ForeignDevice(0x0000, 0x2007, "/dev/hidraw-other-right")),
		Bus().AddDevice(FDeviceDesc::ForeignDevice(0x2006, 0x057E, "/dev/hidraw-swapped")),
	};
	FHIDLogCapture Log;
	ObserveThreadRequests();
	MakeDevice();

	Device->RescanDevices();

	EXPECT_EQ(Device->Adapters.Num(), 0);
	EXPECT_EQ(Bus().OpenHandles(), 0);
	for (const FDeviceId Id : Ignored)
	{
		// The handle count shows only the end state. Empty outputs also rule out a device that was
		// opened, written to and closed again.
		EXPECT_TRUE(Bus().Outputs(Id).empty());
	}
	EXPECT_TRUE(ThreadRequests.empty());
	EXPECT_TRUE(Log.Lines().empty());
}

TEST_F(DiscoveryTest, EachJoyconGetsAdapterAndPollThreadInEnumerationOrder)
{
	const FDeviceId LeftA = Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-left-a"));
	// Placed between two Joy-Cons so that a skipped entry must leave neither a gap nor a change of
	// order in Adapters.
	Bus().AddDevice(FDeviceDesc::ForeignDevice(0x046D, 0xC52B, "/dev/hidraw-mouse"));
	const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("/dev/hidraw-right"));
	const FDeviceId LeftB = Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-left-b"));
	ObserveThreadRequests();
	MakeDevice();

	Device->RescanDevices();

	// Must stop the test on a wrong count: JoyconAt returns null for an index out of range, and
	// the loop below dereferences its result.
	ASSERT_EQ(Device->Adapters.Num(), 3);
	EXPECT_EQ(DeviceKeys(*Device), (std::vector<std::string>{"/dev/hidraw-left-a", "/dev/hidraw-right", "/dev/hidraw-left-b"}));
	const bool ExpectedRight[] = {false, true, false};
	const uint16 ExpectedProduct[] = {0x2006, 0x2007, 0x2006};
	for (int32 Index = 0; Index < 3; ++Index)
	{
		const FJoyconAdapter* Joycon = JoyconAt(*Device, Index);
		EXPECT_EQ(Joycon->bIsRight, ExpectedRight[Index]);
		EXPECT_EQ(Joycon->ProductId, ExpectedProduct[Index]);
		ASSERT_TRUE(Joycon->Poller.IsValid());
		// The poller refers back to the adapter that owns it, so a mix-up between adapters created
		// in the same scan would show here.
		EXPECT_EQ(Joycon->Poller->Adapter, Joycon);
		EXPECT_TRUE(Joycon->Poller->Thread.IsValid());
		EXPECT_TRUE(Joycon->Poller->bRunning.load());
	}
	for (const FDeviceId Id : {LeftA, Right, LeftB})
	{
		EXPECT_EQ(Bus().OpenHandles(Id), 1);
	}
	ASSERT_EQ(ThreadRequests.size(), 3u);
	for (const FThreadRequest& Request : ThreadRequests)
	{
		EXPECT_EQ(Request.Name, "HIDInputPollThread");
		EXPECT_EQ(Request.StackSize, 0u);
		EXPECT_EQ(Request.Priority, TPri_Normal);
		// A mask with all 64 bits set ties the thread to no particular core.
		EXPECT_EQ(Request.Affinity, 0xFFFFFFFFFFFFFFFFull);
	}
	// Counted against the number taken in SetUp, so threads that were already alive do not matter.
	EXPECT_EQ(FRunnableThread::GetNumLiveThreads(), BaselineThreads + 3);
}

TEST_F(DiscoveryTest, KnownDevicesAreLeftAloneOnLaterScans)
{
	const FDeviceId Left = Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-left"));
	ObserveThreadRequests();
	MakeDevice();
	Device->RescanDevices();
	ASSERT_EQ(Device->Adapters.Num(), 1);
	// The adapter's address and its handle are kept as marks of identity. A rescan that closed and
	// reopened the device would change what they are compared with below.
	FHIDAdapter* const First = Device->Adapters[0].Get();
	hid_device* const FirstHandle = First->Device;
	// Taken after the first scan, when set-up has finished, so any growth later means the left
	// Joy-Con was set up again.
	const size_t SetUpOutputs = Bus().SubcommandOutputs(Left).size();

	const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("/dev/hidraw-right"));
	Device->RescanDevices();
	Device->RescanDevices();

	ASSERT_EQ(Device->Adapters.Num(), 2);
	EXPECT_EQ(Device->Adapters[0].Get(), First);
	EXPECT_EQ(First->Device, FirstHandle);
	EXPECT_EQ(Bus().OpenHandles(Left), 1);
	EXPECT_EQ(Bus().OpenHandles(Right), 1);
	// Set up once: the poll thread sends rumble reports only, never subcommands.
	EXPECT_EQ(Bus().SubcommandOutputs(Left).size(), SetUpOutputs);
	// Three scans but two requests: one for each Joy-Con, made at the scan that first saw it.
	EXPECT_EQ(ThreadRequests.size(), 2u);
}

TEST_F(DiscoveryTest, PathKeysIgnoreOnlyAsciiLetterCase)
{
	// KnownPath is scanned first and OtherPath is added beside it. bKnown says whether both paths
	// give the same key, in which case the second device is taken for the first.
	struct FCase
	{
		const char* KnownPath;
		const char* OtherPath;
		bool bKnown;
	};
	const FCase Cases[] = {
		{"/dev/hidraw-joycon-a", "/DEV/HIDRAW-JOYCON-A", true},
		{"/dev/hidraw-joycon-a", "/dev/hidraw-joycon-b", false},
		// 0x5B/0x7B and 0x40/0x60 differ in the case bit but are not letters.
		{"/dev/hid[0]", "/dev/hid{0]", false},
		{"/dev/hid@0", "/dev/hid`0", false},
		// Bytes of 0x80 or more both read as '?' in a key.
		{"/dev/caf\xC3\xA9", "/dev/caf\xC3\x89", true},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.OtherPath);
		Bus().Reset();
		Device.Reset();
		MakeDevice();
		Bus().AddDevice(FDeviceDesc::JoyconLeft(std::string(Case.KnownPath)));
		Device->RescanDevices();
		ASSERT_EQ(Device->Adapters.Num(), 1);
		FHIDAdapter* const Known = Device->Adapters[0].Get();

		const FDeviceId Other = Bus().AddDevice(FDeviceDesc::JoyconLeft(std::string(Case.OtherPath)));
		Device->RescanDevices();

		EXPECT_EQ(Device->Adapters.Num(), Case.bKnown ? 1 : 2);
		EXPECT_EQ(Device->Adapters[0].Get(), Known);
		EXPECT_EQ(Bus().OpenHandles(Other), Case.bKnown ? 0 : 1);
		// Lets go of the device before the next pass resets the bus, the same order as TearDown,
		// so no poll thread is left using a bus that is being reset.
		Device.Reset();
	}
}

TEST_F(DiscoveryTest, FailedOpenIsRetriedAtEveryScan)
{
	const FDeviceId Working = Bus().AddDevice(FDeviceDesc::JoyconRight("/dev/hidraw-right"));
	const FDeviceId Stubborn = Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-left"));
	// The failing device is listed after the working one, so it must not disturb the adapter
	// already made, and takes index 1 once it opens.
	Bus().SetOpenFails(Stubborn, true);
	FHIDLogCapture Log;
	ObserveThreadRequests();
	MakeDevice();

	for (int32 Scan = 0; Scan < 3; ++Scan)
	{
		Device->RescanDevices();
		ASSERT_EQ(Device->Adapters.Num(), 1);
		EXPECT_EQ(Device->Adapters[0]->DeviceKey, FString(TEXT("/dev/hidraw-right")));
	}
	EXPECT_EQ(Bus().OpenHandles(Working), 1);
	EXPECT_EQ(Bus().OpenHandles(Stubborn), 0);
	EXPECT_TRUE(Bus().Outputs(Stubborn).empty());
	// Three scans gave one request, the working Joy-Con's: a failed open never gets as far as
	// asking for a thread.
	EXPECT_EQ(ThreadRequests.size(), 1u);

	Bus().SetOpenFails(Stubborn, false);
	Device->RescanDevices();

	ASSERT_EQ(Device->Adapters.Num(), 2);
	EXPECT_EQ(Device->Adapters[1]->DeviceKey, FString(TEXT("/dev/hidraw-left")));
	EXPECT_EQ(Bus().OpenHandles(Stubborn), 1);
	EXPECT_EQ(ThreadRequests.size(), 2u);
}

// Takes a snapshot at the moment of each thread request, since the order of set-ups and thread
// starts cannot be read from the state after the scan.
TEST_F(DiscoveryTest, EachPollThreadRunsBeforeTheNextSetUp)
{
	const FDeviceId First = Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-first"));
	const FDeviceId Second = Bus().AddDevice(FDeviceDesc::JoyconRight("/dev/hidraw-second"));
	struct FAtRequest
	{
		size_t FirstOutputs;
		size_t SecondOutputs;
		int32 LiveThreads;
	};
	std::vector<FAtRequest> Seen;
	// Runs on the thread that calls RescanDevices, so Seen needs no lock. The observer holds
	// references to locals of this test until TearDown clears the hooks, so no scan may happen
	// after the body ends.
	ObserveThreadRequests([&]()
		{
			Seen.push_back(FAtRequest{Bus().SubcommandOutputs(First).size(), Bus().SubcommandOutputs(Second).size(),
				FRunnableThread::GetNumLiveThreads()});
		});
	MakeDevice();

	Device->RescanDevices();

	ASSERT_EQ(Seen.size(), 2u);
	// The first thread is asked for after the first set-up and before the second one begins...
	EXPECT_GT(Seen[0].FirstOutputs, 0u);
	EXPECT_EQ(Seen[0].SecondOutputs, 0u);
	// The observer is called before the requested thread counts as live, hence no addition to the
	// baseline here and only one at the second request.
	EXPECT_EQ(Seen[0].LiveThreads, BaselineThreads);
	// ...and is running by the time the second one is asked for, after the second set-up.
	EXPECT_GT(Seen[1].SecondOutputs, 0u);
	EXPECT_EQ(Seen[1].LiveThreads, BaselineThreads + 1);
}

TEST_F(DiscoveryTest, ThreadCreationFailureKeepsAdapterUnpolled)
{
	const FDeviceId Left = Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-left"));
	// The observer still records a request that is made to fail, which is what lets the test count
	// the attempts.
	FRunnableThread::SetCreateFailureForTesting(true);
	ObserveThreadRequests();
	MakeDevice();

	Device->RescanDevices();
	Device->RescanDevices();

	ASSERT_EQ(Device->Adapters.Num(), 1);
	const FHIDAdapter* const Adapter = Device->Adapters[0].Get();
	// The poller object exists but has no thread. The adapter stays in the list with its handle
	// open, so the second scan finds its key known and does not try again.
	ASSERT_TRUE(Adapter->Poller.IsValid());
	EXPECT_FALSE(Adapter->Poller->Thread.IsValid());
	EXPECT_EQ(FRunnableThread::GetNumLiveThreads(), BaselineThreads);
	// Not asked for again by the second scan.
	EXPECT_EQ(ThreadRequests.size(), 1u);
	EXPECT_EQ(Bus().OpenHandles(Left), 1);
	EXPECT_FALSE(Bus().ReadInFlight(Left));
}

// Checks the order of release: the poll thread has to be out of its read before the handle is
// closed, and the other adapter must not be touched.
TEST_F(DiscoveryTest, UnplugReleasesOnlyThatAdapterAfterItsThreadEnds)
{
	const FDeviceId Gone = Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-left"));
	const FDeviceId Staying = Bus().AddDevice(FDeviceDesc::JoyconRight("/dev/hidraw-right"));
	MakeDevice();
	Device->RescanDevices();
	ASSERT_EQ(Device->Adapters.Num(), 2);
	// Sits at index 1 now and must move to index 0 once the left adapter is removed.
	FHIDAdapter* const StayingAdapter = Device->Adapters[1].Get();
	// Its poll thread is running when the device goes.
	ASSERT_TRUE(Bus().WaitForReadInFlight(Gone));

	Bus().Unplug(Gone);
	// Being absent from an enumeration does not by itself remove an adapter, as the
	// failed-enumeration test shows. The poll thread must first have met the read failure, or the
	// scan below could still keep the adapter.
	ASSERT_TRUE(WaitForHandleFailure(*Device->Adapters[0]));
	Device->RescanDevices();

	ASSERT_EQ(Device->Adapters.Num(), 1);
	EXPECT_EQ(Device->Adapters[0].Get(), StayingAdapter);
	EXPECT_EQ(Bus().OpenHandles(Staying), 1);
	const std::vector<VirtualHid::FCloseEvent> Closes = Bus().CloseEvents();
	ASSERT_EQ(Closes.size(), 1u);
	EXPECT_EQ(Closes[0].Device, Gone);
	EXPECT_FALSE(Closes[0].bReadInFlight) << "the handle closed while its poll thread was still reading";
	EXPECT_EQ(FRunnableThread::GetNumLiveThreads(), BaselineThreads + 1);

	// Absent at later scans too: nothing more is closed or opened.
	Device->RescanDevices();
	EXPECT_EQ(Device->Adapters.Num(), 1);
	EXPECT_EQ(Bus().CloseEvents().size(), 1u);
}

TEST_F(DiscoveryTest, ReplugUnderSamePathGetsNewAdapterWhoseButtonsReachTheEngine)
{
	const FDeviceId Left = Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-left"));
	ObserveThreadRequests();
	// Goes through the module, which scans at once, so the adapter exists without a call to
	// RescanDevices and the first thread request is already recorded.
	Device = CreateDevice();
	ASSERT_EQ(Device->Adapters.Num(), 1);

	Bus().Unplug(Left);
	ASSERT_TRUE(WaitForHandleFailure(*Device->Adapters[0]));
	Device->RescanDevices();
	EXPECT_EQ(Device->Adapters.Num(), 0);
	ASSERT_EQ(Bus().CloseEvents().size(), 1u);
	EXPECT_FALSE(Bus().CloseEvents()[0].bReadInFlight);
	EXPECT_EQ(FRunnableThread::GetNumLiveThreads(), BaselineThreads);

	Bus().Replug(Left);
	Device->RescanDevices();
	ASSERT_EQ(Device->Adapters.Num(), 1);
	EXPECT_EQ(Device->Adapters[0]->DeviceKey, FString(TEXT("/dev/hidraw-left")));
	EXPECT_EQ(Bus().OpenHandles(Left), 1);
	EXPECT_EQ(ThreadRequests.size(), 2u);

	Bus().Press(Left, 0x0008);
	// The poll thread picks up the press on its own time and Tick passes it on, so the test ticks
	// until it arrives. The left Joy-Con reports as controller 1 and the right one as controller
	// 0.
	EXPECT_TRUE(TickUntil(*Device, [this]() { return Handler->HasButton(EEventKind::Pressed, "Gamepad_DPad_Left", 1); }));
	Bus().Release(Left, 0x0008);
	EXPECT_TRUE(TickUntil(*Device, [this]() { return Handler->HasButton(EEventKind::Released, "Gamepad_DPad_Left", 1); }));
}

TEST_F(DiscoveryTest, ReplugUnderAnotherPathGetsNewAdapter)
{
	const FDeviceId Left = Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-3"));
	MakeDevice();
	Device->RescanDevices();
	ASSERT_EQ(Device->Adapters.Num(), 1);

	// Gone and back between two scans, under a new path: the old adapter goes, a new one comes.
	Bus().Replug(Left, std::string("/dev/hidraw-7"));
	ASSERT_TRUE(WaitForHandleFailure(*Device->Adapters[0]));
	Device->RescanDevices();

	ASSERT_EQ(Device->Adapters.Num(), 1);
	EXPECT_EQ(Device->Adapters[0]->DeviceKey, FString(TEXT("/dev/hidraw-7")));
	// The bus id stays the same across the new path, so one open handle together with one close
	// event means that the old handle went and a single new one came, both in one scan.
	EXPECT_EQ(Bus().OpenHandles(Left), 1);
	EXPECT_EQ(Bus().CloseEvents().size(), 1u);
	EXPECT_EQ(FRunnableThread::GetNumLiveThreads(), BaselineThreads + 1);
}

TEST_F(DiscoveryTest, AFailedOrPartialEnumerationKeepsEveryWorkingJoycon)
{
	struct FCase
	{
		const char* Name;
		bool bNullEnumeration; // else the left Joy-Con is left out of one enumeration
	};
	const FCase Cases[] = {
		{"null enumeration", true},
		{"a listed Joy-Con missed once", false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Bus().Reset();
		Handler->Events.clear();
		const FDeviceId Left = Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-left"));
		const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("/dev/hidraw-right"));
		// Held from before the device exists, so that a needless removal or new set-up would show
		// as an extra release or press.
		Bus().Press(Left, 0x0001);
		Device = CreateDevice();
		ASSERT_EQ(Device->Adapters.Num(), 2);
		ASSERT_TRUE(TickUntil(*Device, [this]() { return Handler->HasButton(EEventKind::Pressed, "Gamepad_DPad_Down", 1); }));
		// Holding shared references keeps these adapters' addresses from being reused, so equal
		// pointers later really mean the same adapters.
		const TArray<TSharedPtr<FHIDAdapter>> Before = Device->Adapters;
		const size_t LeftSetUp = Bus().SubcommandOutputs(Left).size();
		const size_t RightSetUp = Bus().SubcommandOutputs(Right).size();
		const size_t ButtonEventsBefore = Handler->ButtonEvents().size();

		if (Case.bNullEnumeration)
		{
			// Armed only after the device has made its first scan, so the single failure falls on
			// the next TickWithRescan and the one after it gets a full list.
			Bus().FailEnumerations(1);
		}
		else
		{
			Bus().HideFromEnumerations(Left, 1);
		}
		TickWithRescan();
		// And the scan after it, which lists both again.
		TickWithRescan();
		// Lets a fresh report pass through the poll thread and then dispatches it, so that a stray
		// button event caused by the scans has had its chance to appear before the checks.
		ASSERT_TRUE(Bus().WaitForStreamReportConsumed(Left));
		Device->Tick(0.016f);

		EXPECT_TRUE(Device->Adapters == Before);
		EXPECT_TRUE(Bus().CloseEvents().empty());
		EXPECT_EQ(Bus().OpenHandles(Left), 1);
		EXPECT_EQ(Bus().OpenHandles(Right), 1);
		EXPECT_EQ(Bus().SubcommandOutputs(Left).size(), LeftSetUp) << "set up again";
		EXPECT_EQ(Bus().SubcommandOutputs(Right).size(), RightSetUp) << "set up again";
		EXPECT_EQ(Handler->ButtonEvents().size(), ButtonEventsBefore);
		EXPECT_EQ(KeyHistory("Gamepad_DPad_Down", 1), "P");
		Device.Reset();
		// CreateDevice leaves a second reference in GHIDInputDevice. Both have to go, or the
		// device and its poll threads would live on into the next pass's bus reset.
		GHIDInputDevice.Reset();
	}
}

TEST_F(DiscoveryTest, UnplugWhileHoldingButtonsReleasesThemOnceWithoutMotion)
{
	const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("/dev/hidraw-right"));
	// Two keyed buttons, and 0x0040, which has no key.
	Bus().Press(Right, 0x0448);
	Device = CreateDevice();
	ASSERT_EQ(Device->Adapters.Num(), 1);
	ASSERT_TRUE(TickUntil(*Device, [this]() { return Handler->HasButton(EEventKind::Pressed, "Gamepad_RightThumbstick", 0); }));
	const FHIDAdapter* const Held = Device->Adapters[0].Get();

	Bus().Unplug(Right);
	ASSERT_TRUE(WaitForHandleFailure(*Held));
	// Whatever the poll thread queued before it saw the failure reaches the engine first.
	Device->NextScanTime = FPlatformTime::Seconds() + 3600.0;
	Device->Tick(0.016f);
	const size_t Mark = Handler->Events.size();
	FHIDLogCapture Log;

	TickWithRescan();

	ASSERT_EQ(Device->Adapters.Num(), 0);
	// An exact count stops the test before it reads past the end, and leaves no room for a release
	// of the button without a key.
	ASSERT_EQ(Handler->Events.size(), Mark + 2) << "only the two releases, and no motion event";
	const FRecordedEvent& First = Handler->Events[Mark];
	const FRecordedEvent& Second = Handler->Events[Mark + 1];
	EXPECT_EQ(First.Kind, EEventKind::Released);
	EXPECT_EQ(First.Key, "Gamepad_FaceButton_Left");
	EXPECT_EQ(Second.Kind, EEventKind::Released);
	EXPECT_EQ(Second.Key, "Gamepad_RightThumbstick");
	for (const FRecordedEvent* Event : {&First, &Second})
	{
		EXPECT_EQ(Event->ControllerId, 0);
		EXPECT_FALSE(Event->bIsRepeat);
	}
	const std::vector<FHIDLogLine> Lines = Log.Lines();
	// Two lines go with the two keyed releases. Both print the state with everything let go,
	// 0x0000, and not a step in between with one button still down.
	ASSERT_EQ(Lines.size(), 2u);
	for (const FHIDLogLine& Line : Lines)
	{
		EXPECT_EQ(Line.Verbosity, ELogVerbosity::Warning);
		EXPECT_EQ(Line.Text, "just released Buttons=0x0000 StickX=0 StickY=0");
	}

	// Back, still held: a new adapter presses again, and letting go releases.
	Bus().Replug(Right);
	Bus().Press(Right, 0x0448);
	TickWithRescan();
	ASSERT_EQ(Device->Adapters.Num(), 1);
	// P from the first hold, R from the removal of the old adapter, P from the new one.
	ASSERT_TRUE(TickUntil(*Device, [this]() { return KeyHistory("Gamepad_RightThumbstick", 0) == "PRP"; }));
	Bus().Release(Right, 0x0448);
	// Waits for the length and not the text, so a wrong fourth event shows up in the comparison
	// below instead of as a time-out.
	ASSERT_TRUE(TickUntil(*Device, [this]() { return KeyHistory("Gamepad_RightThumbstick", 0).size() == 4; }));
	EXPECT_EQ(KeyHistory("Gamepad_FaceButton_Left", 0), "PRPR");
	EXPECT_EQ(KeyHistory("Gamepad_RightThumbstick", 0), "PRPR");
}

TEST_F(DiscoveryTest, AReadErrorOfAPresentJoyconReleasesItsButtonsBeforeTheNewAdapterPressesThem)
{
	const FDeviceId Left = Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-left"));
	Bus().Press(Left, 0x0008);
	Device = CreateDevice();
	ASSERT_TRUE(TickUntil(*Device, [this]() { return Handler->HasButton(EEventKind::Pressed, "Gamepad_DPad_Left", 1); }));
	const FHIDAdapter* const Failing = Device->Adapters[0].Get();

	// One read fails; the Joy-Con itself stays, listed under the same path and still held.
	Bus().FailReads(Left, 1);
	ASSERT_TRUE(WaitForHandleFailure(*Failing));
	// A single scan does both halves: it drops the failed adapter and, because the path is still
	// listed, opens it again.
	TickWithRescan();

	// Replaced: the old handle closed, and a new one is open.
	ASSERT_EQ(Device->Adapters.Num(), 1);
	ASSERT_EQ(Bus().CloseEvents().size(), 1u);
	EXPECT_EQ(Bus().OpenHandles(Left), 1);
	// The order is the point. Had the new adapter pressed before the old one released, the history
	// would read "PPR" and the engine would take a held button as let go.
	ASSERT_TRUE(TickUntil(*Device, [this]() { return KeyHistory("Gamepad_DPad_Left", 1) == "PRP"; }));
	Bus().Release(Left, 0x0008);
	ASSERT_TRUE(TickUntil(*Device, [this]() { return KeyHistory("Gamepad_DPad_Left", 1).size() == 4; }));
	EXPECT_EQ(KeyHistory("Gamepad_DPad_Left", 1), "PRPR");
}
