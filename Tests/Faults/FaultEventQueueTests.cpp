// The event queue under many producers: eight threads each queue a million closures while the game
// thread drains; none is lost or run twice, each producer's order is kept, and every closure object
// is destroyed exactly once. Producers pause at random points: the run prints its random key, and
// KESTROVA_RANDOM_KEY replays one.
#include "FaultTestFixtures.h"

#include <cstdlib>
#include <latch>
#include <random>
#include <thread>

using namespace FaultTest;

namespace
{
	// Counts live copies of the closures' captured payload.
	struct FCounted
	{
		static std::atomic<int64> Live;
		FCounted() { Live.fetch_add(1, std::memory_order_relaxed); }
		FCounted(const FCounted&) { Live.fetch_add(1, std::memory_order_relaxed); }
		FCounted(FCounted&&) noexcept { Live.fetch_add(1, std::memory_order_relaxed); }
		FCounted& operator=(const FCounted&) = default;
		~FCounted() { Live.fetch_sub(1, std::memory_order_relaxed); }
	};
	std::atomic<int64> FCounted::Live{0};

	uint64 RandomKey()
	{
		if (const char* Text = std::getenv("KESTROVA_RANDOM_KEY"))
		{
			return std::strtoull(Text, nullptr, 0);
		}
		return std::random_device{}();
	}
}

TEST(FEventQueueFaults, EightProducersOfAMillionClosuresLoseNothingAndKeepEachProducersOrder)
{
	constexpr int32 Producers = 8;
	const uint32 PerProducer = bUnderThreadSanitizer ? 50000 : 1000000;
	const uint64 Key = RandomKey();
	std::printf("random key: %llu (replay with KESTROVA_RANDOM_KEY=%llu)\n", static_cast<unsigned long long>(Key),
		static_cast<unsigned long long>(Key));
	SCOPED_TRACE(testing::Message() << "random key " << Key);

	const int64 LiveBefore = FCounted::Live.load();
	// Written by the closures, which run on this thread only.
	uint32 Next[Producers] = {};
	int64 Misordered = 0;
	int64 Ran = 0;
	{
		FHIDInputEventQueue Queue;
		std::latch Start(Producers + 1);
		std::atomic<int32> Finished{0};
		std::vector<std::thread> Threads;
		for (int32 Producer = 0; Producer < Producers; ++Producer)
		{
			Threads.emplace_back([&, Producer] {
				std::mt19937_64 Random(Key + static_cast<uint64>(Producer));
				std::uniform_int_distribution<int32> Pause(0, 4095);
				Start.arrive_and_wait();
				for (uint32 Sequence = 0; Sequence < PerProducer; ++Sequence)
				{
					Queue.Enqueue([&Next, &Misordered, &Ran, Producer, Sequence, Payload = FCounted()] {
						(void)Payload;
						Misordered += Next[Producer] == Sequence ? 0 : 1;
						Next[Producer] = Sequence + 1;
						++Ran;
					});
					if (Pause(Random) == 0)
					{
						std::this_thread::yield();
					}
				}
				Finished.fetch_add(1, std::memory_order_release);
			});
		}
		Start.arrive_and_wait();

		FHIDInputClosure Event;
		const int64 Total = static_cast<int64>(Producers) * PerProducer;
		while (Ran < Total)
		{
			if (Queue.Dequeue(Event))
			{
				Event();
				Event = nullptr;
			}
			else if (Finished.load(std::memory_order_acquire) == Producers && Queue.IsEmpty())
			{
				break;
			}
		}
		for (std::thread& Thread : Threads)
		{
			Thread.join();
		}
		EXPECT_TRUE(Queue.IsEmpty());
		EXPECT_EQ(Ran, Total);
	}
	EXPECT_EQ(Misordered, 0);
	for (int32 Producer = 0; Producer < Producers; ++Producer)
	{
		EXPECT_EQ(Next[Producer], PerProducer) << "producer " << Producer;
	}
	EXPECT_EQ(FCounted::Live.load(), LiveBefore) << "a closure was leaked or destroyed twice";
}

TEST(FEventQueueFaults, ClosuresLeftInAQueueAreDestroyedUnrunWithIt)
{
	const int64 LiveBefore = FCounted::Live.load();
	bool bRan = false;
	{
		FHIDInputEventQueue Queue;
		for (int32 Index = 0; Index < 1000; ++Index)
		{
			Queue.Enqueue([&bRan, Payload = FCounted()] {
				(void)Payload;
				bRan = true;
			});
		}
		EXPECT_EQ(FCounted::Live.load(), LiveBefore + 1000);
	}
	EXPECT_FALSE(bRan);
	EXPECT_EQ(FCounted::Live.load(), LiveBefore);
}
