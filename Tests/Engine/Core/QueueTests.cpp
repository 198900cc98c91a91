/*
 * Tests the queue for first-in first-out order, for releasing what it held, and for losing or
 * repeating nothing under concurrent producers. Ownership is measured with a counted payload whose
 * live total shows copies kept too long. The stress tests tag each number with its producer and
 * sequence, and one shared consumer loop verifies them on the test's own thread while the
 * producers run. Order is checked per producer only, as the interleaving between producers is not
 * fixed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Containers/Queue.h"
#include "CoreMinimal.h"

namespace
{
	// Counts live payloads: a leak or a double destruction shows in Live.
	struct FTracker
	{
		static std::atomic<int32> Live;
		// Only this constructor counts, so trackers must be held through TSharedPtr and not
		// copied: a copy would be subtracted on destruction without having been added.
		FTracker() { Live.fetch_add(1); }
		~FTracker() { Live.fetch_sub(1); }
		int32 Value = 0;
	};
	std::atomic<int32> FTracker::Live{0};

	// Moving copies: the queue's own copy survives a dequeue unless the queue clears it.
	struct FCopyOnlyItem
	{
		FCopyOnlyItem() = default;
		explicit FCopyOnlyItem(TSharedPtr<FTracker> InPayload) : Payload(InPayload) {}
		// Declaring the copy operations suppresses the implicit moves, so even a move from this
		// type copies the pointer and leaves the source holding it.
		FCopyOnlyItem(const FCopyOnlyItem&) = default;
		FCopyOnlyItem& operator=(const FCopyOnlyItem&) = default;
		TSharedPtr<FTracker> Payload;
	};

	// Producer in the upper 32 bits, sequence in the lower: (2, 5) gives 0x0000000200000005.
	uint64 Encode(uint32 Producer, uint32 Sequence) { return (uint64(Producer) << 32) | Sequence; }

	// Drains Total items from Queue on the calling thread while producers run, checking that each
	// producer's items arrive complete, once each and in order.
	template <EQueueMode Mode>
	void ConsumeAndCheck(TQueue<uint64, Mode>& Queue, int32 NumProducers, uint32 PerProducer)
	{
		std::vector<uint32> Next(static_cast<size_t>(NumProducers), 0);
		uint64 Received = 0;
		const uint64 Total = uint64(NumProducers) * PerProducer;
		uint64 Item = 0;
		while (Received < Total)
		{
			// Empty here only means the producers are behind, so the loop yields and tries again
			// until the full total has arrived.
			if (!Queue.Dequeue(Item))
			{
				std::this_thread::yield();
				continue;
			}
			const uint32 Producer = uint32(Item >> 32);
			const uint32 Sequence = uint32(Item);
			ASSERT_LT(Producer, uint32(NumProducers));
			// A lost item shows as a sequence that is too high, a repeated one as too low. A
			// failed ASSERT returns from this helper only, so the caller still reaches its joins.
			ASSERT_EQ(Sequence, Next[Producer]) << "producer " << Producer;
			++Next[Producer];
			++Received;
		}
		EXPECT_TRUE(Queue.IsEmpty());
		EXPECT_FALSE(Queue.Dequeue(Item));
	}

	uint64 RandomKey()
	{
		// Read as decimal, the form in which the randomised test prints its key.
		if (const char* FromEnv = std::getenv("KESTROVA_QUEUE_RANDOM_KEY"))
		{
			return std::strtoull(FromEnv, nullptr, 10);
		}
		return (uint64(std::random_device()()) << 32) | std::random_device()();
	}
}

TEST(TQueueTest, FifoSingleThreadedWithPeekAndEmpty)
{
	TQueue<int32> Queue;
	int32 Out = -1;
	EXPECT_TRUE(Queue.IsEmpty());
	EXPECT_FALSE(Queue.Dequeue(Out));
	EXPECT_FALSE(Queue.Peek(Out));
	EXPECT_EQ(Queue.Peek(), nullptr);

	EXPECT_TRUE(Queue.Enqueue(1));
	EXPECT_TRUE(Queue.Enqueue(2));
	EXPECT_FALSE(Queue.IsEmpty());
	EXPECT_TRUE(Queue.Peek(Out));
	EXPECT_EQ(Out, 1);
	EXPECT_TRUE(Queue.Dequeue(Out));
	EXPECT_EQ(Out, 1);
	EXPECT_TRUE(Queue.Pop());
	EXPECT_TRUE(Queue.IsEmpty());

	Queue.Enqueue(3);
	Queue.Enqueue(4);
	Queue.Empty();
	EXPECT_TRUE(Queue.IsEmpty());
	// Emptying must leave the queue usable, not just drained.
	Queue.Enqueue(5);
	EXPECT_TRUE(Queue.Dequeue(Out));
	EXPECT_EQ(Out, 5);
}

TEST(TQueueTest, DequeuedItemsAreNotKeptAndDestructionDestroysTheRestUnrun)
{
	FTracker::Live.store(0);
	int32 Runs = 0;
	{
		TQueue<TFunction<void()>, EQueueMode::Mpsc> Queue;
		for (int32 I = 0; I < 3; ++I)
		{
			TSharedPtr<FTracker> Payload = MakeShared<FTracker>();
			// The closure holds the only lasting reference, as the local pointer ends with each
			// pass; three queued closures therefore mean three live trackers.
			Queue.Enqueue([Payload, &Runs] { ++Runs; });
		}
		EXPECT_EQ(FTracker::Live.load(), 3);

		TFunction<void()> Closure;
		ASSERT_TRUE(Queue.Dequeue(Closure));
		Closure();
		// Until this reset the local closure itself keeps the first tracker alive, which would
		// hide whether the queue had let go.
		Closure = nullptr;
		// The node that became the consumer end dropped its copy: only the two queued remain.
		EXPECT_EQ(FTracker::Live.load(), 2);
	}
	EXPECT_EQ(Runs, 1);
	EXPECT_EQ(FTracker::Live.load(), 0);

	{
		TQueue<FCopyOnlyItem> CopyOnly;
		CopyOnly.Enqueue(FCopyOnlyItem(MakeShared<FTracker>()));
		FCopyOnlyItem Out;
		ASSERT_TRUE(CopyOnly.Dequeue(Out));
		// One tracker is alive whether or not the queue kept a copy; only clearing Out below tells
		// the cases apart.
		EXPECT_EQ(FTracker::Live.load(), 1);
		Out = FCopyOnlyItem();
		EXPECT_EQ(FTracker::Live.load(), 0);
	}

	{
		TQueue<TSharedPtr<FTracker>> Spsc;
		Spsc.Enqueue(MakeShared<FTracker>());
		Spsc.Enqueue(MakeShared<FTracker>());
		Spsc.Empty();
		EXPECT_EQ(FTracker::Live.load(), 0);
		// Left in the queue on purpose, so that its destructor has something to release.
		Spsc.Enqueue(MakeShared<FTracker>());
	}
	EXPECT_EQ(FTracker::Live.load(), 0);
}

TEST(TQueueTest, ClosuresQueuedDuringADrainAreReturnedByThatDrain)
{
	TQueue<TFunction<void()>, EQueueMode::Mpsc> Queue;
	std::vector<int32> Order;
	Queue.Enqueue([&] {
		Order.push_back(1);
		// Lands behind the closure that pushes 2, which is queued before the drain starts, hence
		// the order 1, 2, 3.
		Queue.Enqueue([&] { Order.push_back(3); });
	});
	Queue.Enqueue([&] { Order.push_back(2); });

	TFunction<void()> Closure;
	while (Queue.Dequeue(Closure))
	{
		Closure();
	}
	EXPECT_EQ(Order, (std::vector<int32>{1, 2, 3}));
	EXPECT_TRUE(Queue.IsEmpty());
}

TEST(TQueueStressTest, ManyProducersOneConsumerLoseNothingAndKeepEachOrder)
{
	constexpr int32 NumProducers = 8;
	constexpr uint32 PerProducer = 100000;
	TQueue<uint64, EQueueMode::Mpsc> Queue;
	std::atomic<bool> bGo{false};
	std::vector<std::thread> Producers;
	for (int32 P = 0; P < NumProducers; ++P)
	{
		Producers.emplace_back([&Queue, &bGo, P] {
			while (!bGo.load())
			{
				std::this_thread::yield();
			}
			for (uint32 I = 0; I < PerProducer; ++I)
			{
				Queue.Enqueue(Encode(uint32(P), I));
			}
		});
	}
	bGo.store(true);
	// Consumes while the producers are still running; joining them first would test only a queue
	// that is already full.
	ConsumeAndCheck(Queue, NumProducers, PerProducer);
	for (std::thread& Producer : Producers)
	{
		Producer.join();
	}
}

TEST(TQueueStressTest, SingleProducerSingleConsumerKeepsOrder)
{
	constexpr uint32 Count = 200000;
	TQueue<uint64, EQueueMode::Spsc> Queue;
	std::thread Producer([&Queue] {
		for (uint32 I = 0; I < Count; ++I)
		{
			Queue.Enqueue(Encode(0, I));
		}
	});
	ConsumeAndCheck(Queue, 1, Count);
	Producer.join();
}

TEST(TQueueStressTest, RandomisedBurstsReplayableByKey)
{
	const uint64 Key = RandomKey();
	// Printed and flushed before any thread starts, so the key is known even if the run never
	// finishes.
	std::cout << "random key: " << Key << " (replay with KESTROVA_QUEUE_RANDOM_KEY=" << Key << ")" << std::endl;
	RecordProperty("random_key", std::to_string(Key));

	std::mt19937_64 Rng(Key);
	// Gives 2 to 6 producers with 5000 to 24999 items each.
	const int32 NumProducers = 2 + int32(Rng() % 5);
	const uint32 PerProducer = 5000 + uint32(Rng() % 20000);

	TQueue<uint64, EQueueMode::Mpsc> Queue;
	std::vector<std::thread> Producers;
	for (int32 P = 0; P < NumProducers; ++P)
	{
		// Drawn on this thread, so the generator is not shared and each producer's bursts replay
		// from the key; the scheduling of the threads still varies.
		const uint64 ProducerKey = Rng();
		Producers.emplace_back([&Queue, P, PerProducer, ProducerKey] {
			std::mt19937_64 Local(ProducerKey);
			uint32 Sent = 0;
			while (Sent < PerProducer)
			{
				// Bursts run from 1 to 64 items, and the loop's second condition cuts the last one
				// short at the exact total.
				const uint32 Burst = 1 + uint32(Local() % 64);
				for (uint32 I = 0; I < Burst && Sent < PerProducer; ++I)
				{
					Queue.Enqueue(Encode(uint32(P), Sent++));
				}
				if (Local() % 4 == 0)
				{
					std::this_thread::yield();
				}
			}
		});
	}
	ConsumeAndCheck(Queue, NumProducers, PerProducer);
	for (std::thread& Producer : Producers)
	{
		Producer.join();
	}
}
