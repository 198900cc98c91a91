// Allocations on the report path, counted by this program's global operator new: a 0x30 report
// costs at most its event closure and one queue node, other reports cost nothing, and a drained
// queue gives back everything it took.
#include "CoreMinimal.h"
#include "HIDAdapter.h"
#include "GameThreadEvents.h"
#include "HIDInputGlobals.h"
#include "Misc/OutputDeviceRedirector.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{
	// Only the counting thread's own allocations are counted.
	thread_local bool bCounting = false;
	thread_local int64 Allocations = 0;
	thread_local int64 Frees = 0;

	void* Allocate(std::size_t Size)
	{
		if (bCounting)
		{
			++Allocations;
		}
		if (void* Memory = std::malloc(Size == 0 ? 1 : Size))
		{
			return Memory;
		}
		throw std::bad_alloc();
	}

	void Free(void* Memory)
	{
		if (Memory != nullptr && bCounting)
		{
			++Frees;
		}
		std::free(Memory);
	}
}

void* operator new(std::size_t Size)
{
	return Allocate(Size);
}
void* operator new[](std::size_t Size)
{
	return Allocate(Size);
}
void operator delete(void* Memory) noexcept
{
	Free(Memory);
}
void operator delete[](void* Memory) noexcept
{
	Free(Memory);
}
void operator delete(void* Memory, std::size_t) noexcept
{
	Free(Memory);
}
void operator delete[](void* Memory, std::size_t) noexcept
{
	Free(Memory);
}

namespace
{
	struct FCountScope
	{
		FCountScope()
		{
			Allocations = 0;
			Frees = 0;
			bCounting = true;
		}
		~FCountScope() { bCounting = false; }
	};

	// A Joy-Con adapter made without a device: parsing needs no handle.
	hid_device_info NoDeviceEntry(bool bRight)
	{
		hid_device_info Entry{};
		Entry.vendor_id = 0x057E;
		Entry.product_id = bRight ? 0x2007 : 0x2006;
		return Entry;
	}

	std::vector<uint8> Report(uint8 Id)
	{
		// A 0x30 report as a Joy-Con streams it: buttons, sticks at centre, motion samples.
		std::vector<uint8> Bytes = {Id, 0x42, 0x8E, 0x08, 0x00, 0x00, 0x00, 0x08, 0x80, 0x00, 0x08, 0x80, 0x0C,
			0x10, 0x00, 0x20, 0x00, 0x00, 0x10, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00};
		Bytes.resize(64, 0);
		if (Id == 0x21)
		{
			Bytes[13] = 0x80;
			Bytes[14] = 0x48;
		}
		return Bytes;
	}

	class FAllocationTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			GLog->SetStdoutEnabled(false);
			LogHIDInput.SetVerbosity(ELogVerbosity::Verbose);
		}
		void TearDown() override
		{
			LogHIDInput.SetVerbosity(ELogVerbosity::Verbose);
			FHIDInputClosure Event;
			while (GGameThreadEvents.Dequeue(Event))
			{
				Event = nullptr;
			}
		}

		const hid_device_info Entry = NoDeviceEntry(true);
		FJoyconAdapter Adapter{&Entry, true};
	};
}

TEST_F(FAllocationTest, AFullReportAllocatesAtMostItsClosureAndOneNode)
{
	const std::vector<uint8> Full = Report(0x30);
	Adapter.ParseReport(Full.data(), 49);
	constexpr int64 Reports = 100;
	int64 Taken = 0;
	{
		FCountScope Scope;
		for (int64 Index = 0; Index < Reports; ++Index)
		{
			Adapter.ParseReport(Full.data(), 49);
		}
		Taken = Allocations;
		EXPECT_EQ(Frees, 0);
	}
	EXPECT_LE(Taken, 2 * Reports);
	EXPECT_GE(Taken, Reports) << "each report queues one closure";
}

TEST_F(FAllocationTest, OtherReportsAllocateNothing)
{
	struct FCase
	{
		const char* Name;
		uint8 Id;
		ELogVerbosity::Type Verbosity;
	};
	const FCase Cases[] = {
		{"0x31", 0x31, ELogVerbosity::Verbose},
		{"unknown id 0x3F", 0x3F, ELogVerbosity::Verbose},
		{"short 0x31", 0x31, ELogVerbosity::Verbose},
		{"0x21 while Warnings are off", 0x21, ELogVerbosity::Error},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		LogHIDInput.SetVerbosity(Case.Verbosity);
		const std::vector<uint8> Bytes = Report(Case.Id);
		const int32 Length = Case.Name[0] == 's' ? 3 : 49;
		FCountScope Scope;
		for (int32 Index = 0; Index < 50; ++Index)
		{
			Adapter.ParseReport(Bytes.data(), Length);
		}
		EXPECT_EQ(Allocations, 0);
	}
	EXPECT_TRUE(GGameThreadEvents.IsEmpty());
}

TEST_F(FAllocationTest, QueuedEventsHoldTheOnlyMemoryAndADrainGivesItAllBack)
{
	const std::vector<uint8> Full = Report(0x30);
	constexpr int64 Reports = 500;
	FCountScope Scope;
	for (int64 Index = 0; Index < Reports; ++Index)
	{
		Adapter.ParseReport(Full.data(), 49);
	}
	const int64 Held = Allocations - Frees;
	EXPECT_LE(Held, 2 * Reports);

	const int64 Ran = RunQueuedGameThreadEvents();
	EXPECT_EQ(Ran, Reports);
	// Every closure and node is freed again; the last node stays as the queue's empty node in place
	// of the one it had before the first report.
	EXPECT_EQ(Allocations - Frees, 0);
}
