// The plug-in's hot paths, each next to a floor measured in the same run, so that what matters is
// the ratio and not the machine: report parsing and hand-over, the game thread's tick and drain, the
// event queue against two common alternatives, and the rescan. Allocations are counted by this
// program's own operator new. The program ends with a table of the ratios.
#include "CoreMinimal.h"
#include "GenericPlatform/GenericApplicationMessageHandler.h"
#include "HAL/PlatformTime.h"
#include "HAL/RunnableThread.h"
#include "HIDAdapter.h"
#include "HIDInputDevice.h"
#include "HIDInputGlobals.h"
#include "Misc/OutputDeviceRedirector.h"
#include "VirtualJoycon.h"

#include <benchmark/benchmark.h>
#include <concurrentqueue/concurrentqueue.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

// ---- Allocation counting: per thread, so that counting adds no shared cache line to the queues.

namespace
{
	// Each thread counts its own allocations, so a difference taken around a call covers what that
	// call allocated on the calling thread and leaves out what other threads did meanwhile.
	thread_local int64 ThreadAllocations = 0;

	void* CountedAllocate(std::size_t Size)
	{
		++ThreadAllocations;
		// malloc(0) may return null, which would be taken for exhausted memory here, so an empty
		// request asks for one byte.
		if (void* Memory = std::malloc(Size == 0 ? 1 : Size))
		{
			return Memory;
		}
		throw std::bad_alloc();
	}
}

void* operator new(std::size_t Size)
{
	return CountedAllocate(Size);
}
void* operator new[](std::size_t Size)
{
	return CountedAllocate(Size);
}
// The replaced new operators take their memory from malloc, so each delete form replaced here has
// to give it back with free, which accepts null.
void operator delete(void* Memory) noexcept
{
	std::free(Memory);
}
void operator delete[](void* Memory) noexcept
{
	std::free(Memory);
}
void operator delete(void* Memory, std::size_t) noexcept
{
	std::free(Memory);
}
void operator delete[](void* Memory, std::size_t) noexcept
{
	std::free(Memory);
}

namespace
{
	// ---- Reports and adapters

	// A Joy-Con adapter without a device: parsing needs no handle, and nothing is opened.
	hid_device_info NoDeviceEntry(bool bRight)
	{
		// Value-initialised, so the fields not set below are zero or null.
		hid_device_info Entry{};
		Entry.vendor_id = 0x057E;
		Entry.product_id = bRight ? 0x2007 : 0x2006;
		return Entry;
	}

	std::vector<uint8> MakeReport(uint8 Id)
	{
		std::vector<uint8> Bytes = {Id, 0x42, 0x8E, 0x00, 0x00, 0x00, 0x00, 0x08, 0x80, 0x00, 0x08, 0x80, 0x0C,
			0x10, 0x00, 0x20, 0x00, 0x00, 0x10, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00};
		// The list holds 25 bytes; zeros fill it up to the 64 that Floor copies. Between calls
		// only the first byte, Id, differs.
		Bytes.resize(64, 0);
		return Bytes;
	}

	// Drops queued event closures unrun (outside the timed region).
	void DiscardEvents()
	{
		FHIDInputClosure Event;
		while (GGameThreadEvents.Dequeue(Event))
		{
			// Assigning null destroys the closure and whatever it captured, without calling it.
			Event = nullptr;
		}
	}

	// Pausing the timer has a cost of its own, so clean-up happens once per 4096 iterations: often
	// enough to bound the memory held by waiting items, seldom enough to weigh little on the mean.
	constexpr int64 DrainEvery = 4096;

	// ---- Parsing and hand-over

	void ParseReports(benchmark::State& State, uint8 Id)
	{
		const hid_device_info Entry = NoDeviceEntry(true);
		FJoyconAdapter Adapter(&Entry, true);
		const std::vector<uint8> Report = MakeReport(Id);
		int64 Pending = 0;
		int64 Allocations = 0;
		for (auto _ : State)
		{
			// The difference is taken tightly around the parse, so that neither DiscardEvents nor
			// the benchmark library enters the count.
			const int64 Before = ThreadAllocations;
			Adapter.ParseReport(Report.data(), 49);
			Allocations += ThreadAllocations - Before;
			if (++Pending == DrainEvery)
			{
				State.PauseTiming();
				DiscardEvents();
				Pending = 0;
				State.ResumeTiming();
			}
		}
		// Fewer than 4096 iterations' worth of events can be left here. They go before Adapter is
		// destroyed, and later benchmarks do not find them in the shared queue.
		DiscardEvents();
		// kAvgIterations divides the sum by the iteration count: 8192 allocations in 4096
		// iterations show as 2.
		State.counters["allocs_per_report"] = benchmark::Counter(static_cast<double>(Allocations), benchmark::Counter::kAvgIterations);
	}

	void BM_ParseFullReport(benchmark::State& State) { ParseReports(State, 0x30); }
	void BM_ParseSimpleReport(benchmark::State& State) { ParseReports(State, 0x31); }

	// What a hand-over of one report cannot go below: copy its 64 bytes, allocate once (for the
	// full report) and publish with one atomic exchange.
	void Floor(benchmark::State& State, bool bAllocate)
	{
		const std::vector<uint8> Report = MakeReport(0x30);
		alignas(64) uint8 Copy[64];
		std::atomic<void*> Published{nullptr};
		std::vector<void*> Taken;
		// Room is reserved up front and clear() keeps it, so push_back does not allocate inside
		// the timed region.
		Taken.reserve(DrainEvery);
		for (auto _ : State)
		{
			std::memcpy(Copy, Report.data(), sizeof(Copy));
			// Makes the compiler treat the copy as used; otherwise it could drop the memcpy that
			// is being measured.
			benchmark::DoNotOptimize(Copy);
			// The block is about as large as an event closure with its two states and a side.
			// Without allocation the address of the stack buffer is published instead, and that
			// must not reach operator delete.
			void* Item = bAllocate ? ::operator new(2 * sizeof(FJoyconState) + 8) : static_cast<void*>(Copy);
			void* Old = Published.exchange(Item, std::memory_order_acq_rel);
			if (bAllocate)
			{
				// The exchange returns the item published one iteration earlier, so the first
				// entry is null and the newest block stays in Published. Deleting the null does
				// nothing.
				Taken.push_back(Old);
				if (static_cast<int64>(Taken.size()) == DrainEvery)
				{
					State.PauseTiming();
					for (void* Memory : Taken)
					{
						::operator delete(Memory);
					}
					Taken.clear();
					State.ResumeTiming();
				}
			}
		}
		// Frees the last, partial batch. The newest block is not in it and is freed from Published
		// afterwards.
		for (void* Memory : Taken)
		{
			::operator delete(Memory);
		}
		::operator delete(bAllocate ? Published.load() : nullptr);
	}

	void BM_FloorFullReport(benchmark::State& State) { Floor(State, true); }
	void BM_FloorSimpleReport(benchmark::State& State) { Floor(State, false); }

	// ---- Game thread

	class FNullMessageHandler : public FGenericApplicationMessageHandler
	{
	};

	// Installs a device as the global one for as long as the struct lives, so that a benchmark can
	// time Tick without a scan in it.
	struct FIdleDevice
	{
		FIdleDevice()
		{
			Device = MakeShared<FHIDInputDevice>(MakeShared<FNullMessageHandler>());
			Device->NextScanTime = 1.0e300; // no scan falls due
			GHIDInputDevice = Device;
		}
		~FIdleDevice()
		{
			// The global reference goes first, so the device can no longer be reached through it
			// when the struct lets go of its own.
			GHIDInputDevice.Reset();
			Device.Reset();
		}
		TSharedPtr<FHIDInputDevice> Device;
	};

	void BM_IdleTick(benchmark::State& State)
	{
		FIdleDevice Idle;
		for (auto _ : State)
		{
			Idle.Device->Tick(0.016f);
		}
	}

	// The yardstick for the idle tick and for each drained event: the cost of reading the clock
	// once.
	void BM_ClockRead(benchmark::State& State)
	{
		for (auto _ : State)
		{
			benchmark::DoNotOptimize(FPlatformTime::Seconds());
		}
	}

	// One tick that drains N queued events, each dispatched to a handler that ignores it.
	void BM_DrainEvents(benchmark::State& State)
	{
		FIdleDevice Idle;
		const hid_device_info Entry = NoDeviceEntry(true);
		FJoyconAdapter Adapter(&Entry, true);
		const std::vector<uint8> Report = MakeReport(0x30);
		const int64 Events = State.range(0);
		for (auto _ : State)
		{
			// The queue is filled with the timer stopped, so the measured time is that of the tick
			// alone.
			State.PauseTiming();
			for (int64 Index = 0; Index < Events; ++Index)
			{
				Adapter.ParseReport(Report.data(), 49);
			}
			State.ResumeTiming();
			Idle.Device->Tick(0.016f);
		}
		// Each parsed report counts as one event: 10 iterations with 256 events make 2560 items.
		State.SetItemsProcessed(State.iterations() * Events);
	}

	// ---- The event queue against std::mutex + std::deque and moodycamel::ConcurrentQueue

	struct FEventQueueKind
	{
		// The three Kind structs share this shape, so the templates below run the same code on
		// each queue: Push moves a closure in, and Pop answers false instead of waiting when it
		// gets nothing.
		static constexpr const char* Name = "TQueue Mpsc";
		FHIDInputEventQueue Queue;
		void Push(FHIDInputClosure&& Closure) { Queue.Enqueue(MoveTemp(Closure)); }
		bool Pop(FHIDInputClosure& Closure) { return Queue.Dequeue(Closure); }
	};

	struct FMutexDequeKind
	{
		static constexpr const char* Name = "std::mutex + std::deque";
		std::mutex Mutex;
		std::deque<FHIDInputClosure> Queue;
		void Push(FHIDInputClosure&& Closure)
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			Queue.push_back(MoveTemp(Closure));
		}
		bool Pop(FHIDInputClosure& Closure)
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			if (Queue.empty())
			{
				return false;
			}
			// The closure is moved out before pop_front, which destroys the element that front()
			// refers to.
			Closure = MoveTemp(Queue.front());
			Queue.pop_front();
			return true;
		}
	};

	struct FMoodycamelKind
	{
		static constexpr const char* Name = "moodycamel::ConcurrentQueue";
		moodycamel::ConcurrentQueue<FHIDInputClosure> Queue;
		void Push(FHIDInputClosure&& Closure) { Queue.enqueue(MoveTemp(Closure)); }
		bool Pop(FHIDInputClosure& Closure) { return Queue.try_dequeue(Closure); }
	};

	// A closure the size of an event: two states and a side.
	FHIDInputClosure MakeEventLikeClosure(int64* Counter)
	{
		// The states and the side are captured for their size. Running the closure just increments
		// the counter, which therefore has to outlive it.
		return [Counter, Current = FJoyconState(), Previous = FJoyconState(), bRight = true]() {
			(void)Current;
			(void)Previous;
			(void)bRight;
			++*Counter;
		};
	}

	template <typename KindType>
	void BM_QueueThroughput(benchmark::State& State)
	{
		const int32 Producers = static_cast<int32>(State.range(0));
		constexpr int64 PerProducer = 50000;
		for (auto _ : State)
		{
			// Each iteration builds its own queue and threads, so starting and joining the threads
			// is part of the measured time.
			KindType Kind;
			// A plain integer is enough: the producers just pass its address along, and the
			// increments happen on this thread, where the closures run.
			int64 Ran = 0;
			std::vector<std::thread> Threads;
			for (int32 Producer = 0; Producer < Producers; ++Producer)
			{
				Threads.emplace_back([&Kind, &Ran] {
					for (int64 Index = 0; Index < PerProducer; ++Index)
					{
						Kind.Push(MakeEventLikeClosure(&Ran));
					}
				});
			}
			FHIDInputClosure Closure;
			const int64 Total = Producers * PerProducer;
			// Counts closures that ran, not attempts to pop. With 4 producers Total is 200000;
			// once it is reached every pushed closure has been taken, and the joins below do not
			// depend on further draining.
			while (Ran < Total)
			{
				if (Kind.Pop(Closure))
				{
					Closure();
					// Releases the closure here, so the cost of freeing an event is measured with
					// the rest.
					Closure = nullptr;
				}
			}
			for (std::thread& Thread : Threads)
			{
				Thread.join();
			}
		}
		State.SetItemsProcessed(State.iterations() * Producers * PerProducer);
	}

	// One closure handed from a thread to a spinning consumer and straight back: two hand-overs.
	template <typename KindType>
	void BM_QueueHandOverLatency(benchmark::State& State)
	{
		// One queue per direction, so each has a single producer and a single consumer. Both are
		// declared before the thread that uses them and outlive it, because it is joined below.
		KindType There;
		KindType Back;
		std::atomic<bool> bStop{false};
		int64 Unused = 0;
		std::thread Echo([&] {
			FHIDInputClosure Closure;
			// Relaxed order suffices: the flag guards no data, and join() synchronises with the
			// end of the thread.
			while (!bStop.load(std::memory_order_relaxed))
			{
				if (There.Pop(Closure))
				{
					Back.Push(MoveTemp(Closure));
				}
			}
		});
		FHIDInputClosure Returned;
		for (auto _ : State)
		{
			// A single closure is under way at a time, and the wait below lasts until it is back.
			// So both queues are empty when the loop ends, and stopping the echo thread strands
			// nothing. The closure is never run.
			There.Push(MakeEventLikeClosure(&Unused));
			while (!Back.Pop(Returned))
			{
			}
			Returned = nullptr;
		}
		bStop.store(true);
		Echo.join();
		State.counters["hand_overs"] = benchmark::Counter(2.0, benchmark::Counter::kIsIterationInvariant);
	}

	// ---- Rescans of known devices

	int64 BusDeviceIo(const std::vector<VirtualHid::FDeviceId>& Devices)
	{
		// The sum has no meaning by itself; the caller subtracts two readings, and a difference of
		// 0 stands for no I/O. Close events are counted for the whole bus, the other figures per
		// device.
		int64 Total = static_cast<int64>(VirtualHid::Bus().CloseEvents().size());
		for (const VirtualHid::FDeviceId Id : Devices)
		{
			Total += VirtualHid::Bus().ReadCalls(Id) + static_cast<int64>(VirtualHid::Bus().Outputs(Id).size())
				+ VirtualHid::Bus().OpenHandles(Id);
		}
		return Total;
	}

	void BM_RescanKnownDevices(benchmark::State& State)
	{
		const int32 Known = static_cast<int32>(State.range(0));
		// The library may call this function several times while it settles the iteration count,
		// so each call starts on an emptied bus and can use the same paths again.
		VirtualHid::Bus().Reset();
		std::vector<VirtualHid::FDeviceId> Devices;
		for (int32 Index = 0; Index < Known; ++Index)
		{
			const std::string Path = "vjc/bench-" + std::to_string(Index);
			// Odd indices become right and even ones left controllers, so 8 devices are four of
			// each.
			Devices.push_back(VirtualHid::Bus().AddDevice(
				Index % 2 ? VirtualHid::FDeviceDesc::JoyconRight(Path) : VirtualHid::FDeviceDesc::JoyconLeft(Path)));
		}
		// No poll threads: any device I/O during the rescans below would be the rescans' own.
		FRunnableThread::SetCreateFailureForTesting(true);
		TSharedPtr<FHIDInputDevice> Device = MakeShared<FHIDInputDevice>(MakeShared<FNullMessageHandler>());
		// This first scan meets the devices as new ones and is not timed; the scans in the loop
		// then find them known.
		Device->RescanDevices();
		FRunnableThread::SetCreateFailureForTesting(false);
		DiscardEvents();

		const int64 IoBefore = BusDeviceIo(Devices);
		for (auto _ : State)
		{
			Device->RescanDevices();
		}
		const int64 IoDuring = BusDeviceIo(Devices) - IoBefore;
		// This also catches a first scan that took in fewer devices than were added. A run marked
		// with an error is not stored by FRatioReporter, so its table rows are missing.
		if (Device->Adapters.Num() != Known)
		{
			State.SkipWithError("a rescan changed the known adapters");
		}
		State.counters["device_io"] = static_cast<double>(IoDuring);
		State.counters["known"] = static_cast<double>(Known);
		// The device goes while the bus still has the entries that its adapters were made from.
		Device.Reset();
		VirtualHid::Bus().Reset();
	}

	// ---- The closing table

	class FRatioReporter : public benchmark::ConsoleReporter
	{
	public:
		// Called by the library as runs finish. It stores the figures that PrintTable needs and
		// leaves the usual console output to the base class.
		void ReportRuns(const std::vector<Run>& Runs) override
		{
			for (const Run& Each : Runs)
			{
				// Aggregates such as means are skipped, as are failed runs. When a benchmark is
				// repeated, a later repetition overwrites an earlier one of the same name.
				if (Each.run_type == Run::RT_Iteration && !Each.error_occurred)
				{
					FResult& Result = Results[Each.benchmark_name()];
					// The value is in the benchmark's own unit, whatever the field is called:
					// nanoseconds by default, milliseconds for throughput and microseconds for
					// rescans. Ratios are sound as long as both sides use the same unit.
					Result.Nanoseconds = Each.GetAdjustedRealTime();
					for (const auto& [Name, Counter] : Each.counters)
					{
						Result.Counters[Name] = Counter.value;
					}
				}
			}
			ConsoleReporter::ReportRuns(Runs);
		}

		// Results are looked up by their full registered names, arguments and "/real_time" suffix
		// included. A name that is not found, after a filter or a rename, drops its row without a
		// message.
		void PrintTable() const
		{
			std::printf("\n%-58s %12s\n", "ratio (same run)", "value");
			Ratio("0x30 parse + hand-over / floor (copy, alloc, exchange)", "BM_ParseFullReport", "BM_FloorFullReport");
			Ratio("0x31 parse + hand-over / floor (copy, exchange)", "BM_ParseSimpleReport", "BM_FloorSimpleReport");
			Counter("allocations per 0x30 report", "BM_ParseFullReport", "allocs_per_report");
			Counter("allocations per 0x31 report", "BM_ParseSimpleReport", "allocs_per_report");
			Ratio("idle tick / one clock read", "BM_IdleTick", "BM_ClockRead");
			// The text serves both as the name's suffix and, through atof, as the divisor: 1600 ns
			// for "16" gives 100 ns per event.
			for (const char* Events : {"16", "256"})
			{
				const std::string Name = std::string("BM_DrainEvents/") + Events;
				if (const FResult* Drain = Find(Name))
				{
					const double PerEvent = Drain->Nanoseconds / std::atof(Events);
					std::printf("%-58s %12.2f\n", ("drain + dispatch, ns per event (" + std::string(Events) + " queued)").c_str(), PerEvent);
					if (const FResult* Clock = Find("BM_ClockRead"))
					{
						std::printf("%-58s %12.2f\n", ("  per event / one clock read (" + std::string(Events) + ")").c_str(), PerEvent / Clock->Nanoseconds);
					}
				}
			}
			for (const char* Producers : {"1", "2", "4"})
			{
				const std::string Ours = std::string("BM_QueueThroughput<FEventQueueKind>/") + Producers + "/real_time";
				Ratio(("throughput TQueue / mutex+deque, " + std::string(Producers) + " producers").c_str(), Ours,
					std::string("BM_QueueThroughput<FMutexDequeKind>/") + Producers + "/real_time", true);
				Ratio(("throughput TQueue / moodycamel, " + std::string(Producers) + " producers").c_str(), Ours,
					std::string("BM_QueueThroughput<FMoodycamelKind>/") + Producers + "/real_time", true);
			}
			Ratio("hand-over latency TQueue / mutex+deque", "BM_QueueHandOverLatency<FEventQueueKind>/real_time",
				"BM_QueueHandOverLatency<FMutexDequeKind>/real_time");
			Ratio("hand-over latency TQueue / moodycamel", "BM_QueueHandOverLatency<FEventQueueKind>/real_time",
				"BM_QueueHandOverLatency<FMoodycamelKind>/real_time");
			if (const FResult* Latency = Find("BM_QueueHandOverLatency<FEventQueueKind>/real_time"))
			{
				// An iteration is a round trip of two hand-overs, so 300 ns give 150 per
				// hand-over.
				std::printf("%-58s %12.1f\n", "  TQueue ns per hand-over", Latency->Nanoseconds / 2.0);
			}
			Ratio("rescan 8 known / 2 known (linear: 4)", "BM_RescanKnownDevices/8", "BM_RescanKnownDevices/2");
			Ratio("rescan 32 known / 2 known (linear: 16)", "BM_RescanKnownDevices/32", "BM_RescanKnownDevices/2");
			// Cost added per known device: flat or falling means no worse than linear.
			const FResult* Two = Find("BM_RescanKnownDevices/2");
			const FResult* Eight = Find("BM_RescanKnownDevices/8");
			const FResult* ThirtyTwo = Find("BM_RescanKnownDevices/32");
			if (Two && Eight && ThirtyTwo)
			{
				// 8 - 2 = 6 devices were added, and 32 - 8 = 24 in the next row. With 5 us for 2
				// devices and 17 us for 8, this prints 2. The difference cancels the fixed cost of
				// a scan.
				std::printf("%-58s %12.3f\n", "rescan us per added known device, 2 -> 8", (Eight->Nanoseconds - Two->Nanoseconds) / 6.0);
				std::printf("%-58s %12.3f\n", "rescan us per added known device, 8 -> 32", (ThirtyTwo->Nanoseconds - Eight->Nanoseconds) / 24.0);
			}
			for (const char* Known : {"2", "8", "32"})
			{
				Counter(("device I/O during rescans, " + std::string(Known) + " known").c_str(),
					std::string("BM_RescanKnownDevices/") + Known, "device_io");
			}
		}

	private:
		struct FResult
		{
			double Nanoseconds = 0.0;
			std::map<std::string, double> Counters;
		};

		const FResult* Find(const std::string& Name) const
		{
			const auto It = Results.find(Name);
			return It == Results.end() ? nullptr : &It->second;
		}

		// Time ratio, or for throughput the ratio of rates (the inverse of the times).
		void Ratio(const char* Label, const std::string& Top, const std::string& Bottom, bool bRate = false) const
		{
			// The row is printed if both benchmarks ran and took measurable time, which also rules
			// out a division by zero.
			const FResult* A = Find(Top);
			const FResult* B = Find(Bottom);
			if (A && B && A->Nanoseconds > 0.0 && B->Nanoseconds > 0.0)
			{
				// With A at 10 and B at 25, a rate ratio prints 2.50 (A is faster) and a time
				// ratio 0.40.
				std::printf("%-58s %12.2f\n", Label, bRate ? B->Nanoseconds / A->Nanoseconds : A->Nanoseconds / B->Nanoseconds);
			}
		}

		void Counter(const char* Label, const std::string& Name, const std::string& CounterName) const
		{
			if (const FResult* Result = Find(Name))
			{
				const auto It = Result->Counters.find(CounterName);
				if (It != Result->Counters.end())
				{
					std::printf("%-58s %12.2f\n", Label, It->second);
				}
			}
		}

		std::map<std::string, FResult> Results;
	};
}

// Benchmarks run in the order of registration, so each parse is followed at once by its floor. The
// names and arguments here have to agree with the strings in PrintTable.
BENCHMARK(BM_ParseFullReport);
BENCHMARK(BM_FloorFullReport);
BENCHMARK(BM_ParseSimpleReport);
BENCHMARK(BM_FloorSimpleReport);
BENCHMARK(BM_IdleTick);
BENCHMARK(BM_ClockRead);
BENCHMARK(BM_DrainEvents)->Arg(16)->Arg(256);
// Wall time is used because the producers' work is not in the main thread's CPU time. It also adds
// the "/real_time" suffix to the name.
BENCHMARK_TEMPLATE(BM_QueueThroughput, FEventQueueKind)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_QueueThroughput, FMutexDequeKind)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_QueueThroughput, FMoodycamelKind)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_QueueHandOverLatency, FEventQueueKind)->UseRealTime();
BENCHMARK_TEMPLATE(BM_QueueHandOverLatency, FMutexDequeKind)->UseRealTime();
BENCHMARK_TEMPLATE(BM_QueueHandOverLatency, FMoodycamelKind)->UseRealTime();
BENCHMARK(BM_RescanKnownDevices)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
	// Keeps log lines from mixing with the results on stdout.
	GLog->SetStdoutEnabled(false);
	benchmark::Initialize(&argc, argv);
	// Initialize has removed the flags it knows from argv, so whatever is left besides the program
	// name is an error.
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
	{
		return 1;
	}
	FRatioReporter Reporter;
	benchmark::RunSpecifiedBenchmarks(&Reporter);
	// Runs after the last benchmark, since the ratios need results from different ones.
	Reporter.PrintTable();
	benchmark::Shutdown();
	return 0;
}
