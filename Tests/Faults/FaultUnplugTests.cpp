// Joy-Cons that go away mid-read or mid-set-up, and come back under the same path or a new one.
// Once its handle has failed, an adapter whose device is no longer listed is released by the next
// rescan; a Joy-Con that comes back gets a fresh adapter.
#include "FaultTestFixtures.h"
#include "HandleFailure.h"

#include <thread>

using namespace FaultTest;
using namespace VirtualHid;

namespace
{
	class FUnplugFaults : public FFaultTest
	{
	};
}

TEST_F(FUnplugFaults, UnplugDuringAReadReleasesTheAdapterAtTheNextRescanAndKeepsItsQueuedEvents)
{
	const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("vjc/right"));
	CreateDevice();
	ASSERT_EQ(Device().Adapters.Num(), 1);
	Device().Tick(0.f);

	// An event queued by the poll thread, not yet delivered when the Joy-Con goes.
	Bus().Press(Right, 0x0008);
	ASSERT_TRUE(Bus().WaitForStreamReportConsumed(Right));
	Bus().StopStreaming(Right);
	ASSERT_TRUE(Bus().WaitForReadInFlight(Right));
	Bus().Unplug(Right);
	ASSERT_TRUE(WaitForHandleFailure(*Device().Adapters[0]));

	TickWithRescan();

	EXPECT_EQ(Device().Adapters.Num(), 0);
	// Joined before its handle closed, so every event it queued was in the queue for this tick.
	EXPECT_TRUE(Handler->WasPressed(TEXT("Gamepad_FaceButton_Left"), 0));
	EXPECT_EQ(Bus().OpenHandles(), 0);
	const std::vector<FCloseEvent> Closes = Bus().CloseEvents();
	ASSERT_EQ(Closes.size(), 1u);
	EXPECT_FALSE(Closes[0].bReadInFlight);
	EXPECT_EQ(TakeTeardownRecord().LiveThreadsAtClose, std::vector<int32>{LiveThreadsAtStart});
}

TEST_F(FUnplugFaults, UnplugDuringSetupLetsSetupFinishAndTheNextRescanReleasesTheAdapter)
{
	const FDeviceId Left = Bus().AddDevice(FDeviceDesc::JoyconLeft("vjc/left"));
	// Set-up is still waiting for this reply when the Joy-Con is pulled.
	Bus().SetReplyBehaviour(Left, 0x40, FReplyBehaviour{EReplyMode::Late, 2000});
	std::thread Unplugger([Left] {
		Bus().WaitForOutputs(Left, 2);
		Bus().Unplug(Left);
	});
	CreateDevice();
	Unplugger.join();

	// The scan had listed it: set-up ran to its end against a dead handle and started its thread.
	ASSERT_EQ(Device().Adapters.Num(), 1);
	EXPECT_TRUE(Device().Adapters[0]->Poller.IsValid());
	EXPECT_GE(Log.Count(TEXT("LogHIDInput"), TEXT("Failed to write command 0x01, result was -1")), 1);
	// The replies to 0x03 and 0x30 cannot come (the one to 0x40 fails too, unless it had timed out first).
	EXPECT_GE(Log.Count(TEXT("LogHIDInput"), TEXT("Cmd read invalid response -1")), 2);

	TickWithRescan();
	EXPECT_EQ(Device().Adapters.Num(), 0);
	EXPECT_EQ(Bus().OpenHandles(), 0);
	EXPECT_EQ(LiveThreads(), LiveThreadsAtStart);
}

TEST_F(FUnplugFaults, ReplugUnderTheSamePathAfterARescanGetsAFreshAdapterAndSetup)
{
	const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("vjc/right"));
	CreateDevice();
	Device().Tick(0.f);
	const size_t FirstSetupOutputs = Bus().SubcommandOutputs(Right).size();

	Bus().Unplug(Right);
	ASSERT_TRUE(WaitForHandleFailure(*Device().Adapters[0]));
	TickWithRescan();
	ASSERT_EQ(Device().Adapters.Num(), 0);

	Bus().Replug(Right);
	TickWithRescan();
	ASSERT_EQ(Device().Adapters.Num(), 1);
	const std::vector<FOutputRecord> Outputs = Bus().SubcommandOutputs(Right);
	ASSERT_GT(Outputs.size(), FirstSetupOutputs);
	// A new adapter: its packet counter starts again at 1.
	EXPECT_EQ(Outputs[FirstSetupOutputs].Bytes[1], 0x01);
	EXPECT_EQ(Outputs[FirstSetupOutputs].Bytes[10], 0x48);
	EXPECT_EQ(Bus().OpenHandles(Right), 1);

	Handler->Pressed.clear();
	Bus().Press(Right, 0x0001);
	EXPECT_TRUE(TickUntil([&] { return Handler->WasPressed(TEXT("Gamepad_FaceButton_Bottom"), 0); }));
}

TEST_F(FUnplugFaults, ReplugUnderTheSamePathBetweenTwoRescansStillDeliversInput)
{
	const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("vjc/right"));
	CreateDevice();
	Device().Tick(0.f);

	// Gone and back within a second: no rescan saw it missing, and the old handle is dead.
	Bus().Unplug(Right);
	Bus().Replug(Right);
	ASSERT_TRUE(WaitForHandleFailure(*Device().Adapters[0]));
	TickWithRescan();
	TickWithRescan();

	ASSERT_EQ(Device().Adapters.Num(), 1);
	Handler->Pressed.clear();
	Bus().Press(Right, 0x0001);
	EXPECT_TRUE(TickUntil([&] { return Handler->WasPressed(TEXT("Gamepad_FaceButton_Bottom"), 0); }, std::chrono::milliseconds(3000)))
		<< "nothing reads the Joy-Con after it came back under its old path";
}

TEST_F(FUnplugFaults, ReplugUnderANewPathReleasesTheOldAdapterAndOpensTheNewPath)
{
	const FDeviceId Left = Bus().AddDevice(FDeviceDesc::JoyconLeft("vjc/left-1"));
	CreateDevice();
	Device().Tick(0.f);

	Bus().Unplug(Left);
	Bus().Replug(Left, std::string("vjc/left-2"));
	ASSERT_TRUE(WaitForHandleFailure(*Device().Adapters[0]));
	TickWithRescan();

	ASSERT_EQ(Device().Adapters.Num(), 1);
	EXPECT_EQ(Device().Adapters[0]->DeviceKey.GetStdString(), L"vjc/left-2");
	EXPECT_EQ(Bus().CloseEvents().size(), 1u);
	EXPECT_EQ(Bus().OpenHandles(Left), 1);
	EXPECT_EQ(LiveThreads(), LiveThreadsAtStart + 1);

	Bus().Press(Left, 0x0100);
	EXPECT_TRUE(TickUntil([&] { return Handler->WasPressed(TEXT("Gamepad_Special_Left"), 1); }));
}
