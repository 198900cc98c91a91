// Tearing the device down while its poll threads are busy, and whole lifetimes over and over: each
// thread is joined before its handle closes, hidapi goes down after the last handle, and nothing
// (threads, handles, closures) is left behind.
#include "FaultTestFixtures.h"

#include <chrono>
#include <thread>

using namespace FaultTest;
using namespace VirtualHid;

namespace
{
	class FTeardownFaults : public FFaultTest
	{
	};
}

TEST_F(FTeardownFaults, DestroyingTheDeviceWhileEveryPollThreadIsMidReadJoinsEachBeforeItsClose)
{
	const FDeviceId Devices[] = {
		Bus().AddDevice(FDeviceDesc::JoyconLeft("vjc/left-1")),
		Bus().AddDevice(FDeviceDesc::JoyconRight("vjc/right-1")),
		Bus().AddDevice(FDeviceDesc::JoyconLeft("vjc/left-2")),
		Bus().AddDevice(FDeviceDesc::JoyconRight("vjc/right-2")),
	};
	CreateDevice();
	ASSERT_EQ(Device().Adapters.Num(), 4);
	Device().Tick(0.f);
	ASSERT_EQ(LiveThreads(), LiveThreadsAtStart + 4);

	// Silent Joy-Cons: every read waits its full 20 ms, so each thread spends most of its cycle in one.
	for (const FDeviceId Id : Devices)
	{
		Bus().StopStreaming(Id);
		Bus().ClearInput(Id);
	}
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	bool bAllReading = false;
	while (!bAllReading && std::chrono::steady_clock::now() < Deadline)
	{
		bAllReading = true;
		for (const FDeviceId Id : Devices)
		{
			bAllReading = bAllReading && Bus().ReadInFlight(Id);
		}
		if (!bAllReading)
		{
			std::this_thread::yield();
		}
	}
	EXPECT_TRUE(bAllReading);
	TakeTeardownRecord();

	DestroyDevice();

	// First to last: each close came after its own thread ended and before the next one's.
	const FTeardownRecord Teardown = TakeTeardownRecord();
	const std::vector<int32> Expected = {LiveThreadsAtStart + 3, LiveThreadsAtStart + 2, LiveThreadsAtStart + 1, LiveThreadsAtStart};
	EXPECT_EQ(Teardown.LiveThreadsAtClose, Expected);
	EXPECT_EQ(Teardown.OpenHandlesAtExit, std::vector<int>{0});
	EXPECT_EQ(Bus().ExitCalls(), 1);
	for (const FCloseEvent& Close : Bus().CloseEvents())
	{
		EXPECT_FALSE(Close.bReadInFlight);
	}
	EXPECT_EQ(Bus().CloseEvents().size(), 4u);
}

TEST_F(FTeardownFaults, AThousandCreateRunDestroyCyclesLeaveNoThreadHandleOrEventBehind)
{
	const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("vjc/right"));
	Bus().AddDevice(FDeviceDesc::JoyconLeft("vjc/left"));
	const int32 Cycles = bUnderThreadSanitizer ? 60 : 1000;
	for (int32 Cycle = 0; Cycle < Cycles; ++Cycle)
	{
		SCOPED_TRACE(Cycle);
		CreateDevice();
		ASSERT_EQ(Device().Adapters.Num(), 2);
		Device().Tick(0.f);
		// Run: a command and the reports cross threads every tenth cycle.
		if (Cycle % 10 == 0)
		{
			SendBoopToAllAdapters();
			ASSERT_TRUE(Bus().WaitForStreamReportConsumed(Right));
			Device().Tick(0.f);
		}
		DestroyDevice();
		ASSERT_EQ(LiveThreads(), LiveThreadsAtStart);
		ASSERT_EQ(Bus().OpenHandles(), 0);
		ASSERT_EQ(Bus().ExitCalls(), Cycle + 1);
		// Events queued after the last tick die unrun with the queue's next drain.
		FHIDInputClosure Event;
		while (GGameThreadEvents.Dequeue(Event))
		{
			Event = nullptr;
		}
	}
	EXPECT_EQ(static_cast<int32>(Bus().CloseEvents().size()), 2 * Cycles);
}
