// A report storm while the game thread ticks slowly: every report read becomes exactly one event,
// events of one Joy-Con keep their order, and nothing piles up beyond what waits in the queue.
#include "FaultTestFixtures.h"

#include <algorithm>
#include <chrono>
#include <thread>

using namespace FaultTest;
using namespace VirtualHid;

namespace
{
	class FStormFaults : public FFaultTest
	{
	};

	// Feeds counted reports as fast as the input buffer takes them without dropping any.
	void Storm(FDeviceId Device, uint32_t Count)
	{
		for (uint32_t Counter = 0; Counter < Count; ++Counter)
		{
			while (Bus().BufferedReports(Device) >= InputBufferCapacity - 4)
			{
				std::this_thread::yield();
			}
			Bus().InjectReport(Device, CountedFullReport(Counter));
		}
	}
}

TEST_F(FStormFaults, EveryReportOfAStormBecomesOneEventInOrderWhileTheGameThreadTicksSlowly)
{
	const FDeviceId Left = Bus().AddDevice(FDeviceDesc::JoyconLeft("vjc/left"));
	const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("vjc/right"));
	CreateDevice();
	ASSERT_EQ(Device().Adapters.Num(), 2);
	// Only injected reports from here on.
	for (const FDeviceId Id : {Left, Right})
	{
		Bus().StopStreaming(Id);
		Bus().ClearInput(Id);
	}
	// A streamed report read just before the clear is parsed and queued before that poll thread's
	// next read begins: once both threads are back in a read, the tick below drains the last of them.
	for (const FDeviceId Id : {Left, Right})
	{
		ASSERT_TRUE(Bus().WaitForReadInFlight(Id));
	}
	Device().Tick(0.f);
	Handler->Motions.clear();

	const uint32_t Count = bUnderThreadSanitizer ? 150 : 600;
	const int BaseReads = Bus().ReportsDelivered(Left) + Bus().ReportsDelivered(Right);
	std::thread LeftStorm([&] { Storm(Left, Count); });
	std::thread RightStorm([&] { Storm(Right, Count); });

	// A slow game thread: it ticks only once another 40 reports have been read since its last tick.
	std::vector<size_t> DrainedPerTick;
	int LastReads = BaseReads;
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (Handler->Motions.size() < 2 * Count && std::chrono::steady_clock::now() < Deadline)
	{
		const int Reads = Bus().ReportsDelivered(Left) + Bus().ReportsDelivered(Right);
		if (Reads - LastReads < 40 && Reads - BaseReads < static_cast<int>(2 * Count))
		{
			std::this_thread::yield();
			continue;
		}
		LastReads = Reads;
		const size_t Before = Handler->Motions.size();
		Device().Tick(0.f);
		DrainedPerTick.push_back(Handler->Motions.size() - Before);
	}
	LeftStorm.join();
	RightStorm.join();

	ASSERT_EQ(Handler->Motions.size(), 2 * Count);
	uint32_t Next[2] = {0, 0};
	for (const FRecordingHandler::FMotion& Motion : Handler->Motions)
	{
		ASSERT_TRUE(Motion.ControllerId == 0 || Motion.ControllerId == 1);
		const int64 Counter = FRecordingHandler::InjectedCounter(Motion);
		ASSERT_EQ(Counter, static_cast<int64>(Next[Motion.ControllerId])) << "lost, repeated or reordered event";
		++Next[Motion.ControllerId];
	}
	EXPECT_EQ(Bus().ReportsDelivered(Left) + Bus().ReportsDelivered(Right) - BaseReads, static_cast<int>(2 * Count));
	// The premise: events did pile up between the slow ticks.
	EXPECT_GE(*std::max_element(DrainedPerTick.begin(), DrainedPerTick.end()), 20u);
	EXPECT_TRUE(GGameThreadEvents.IsEmpty());
}
