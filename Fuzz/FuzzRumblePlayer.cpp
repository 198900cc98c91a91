// The rumble player on fuzzed sequences (any int32 values and slots, any float end times, NaN and
// infinities included) and fuzzed time steps. Every report written must be the 10-byte rumble
// report of the step just started, with its slot and value clamped, or the closing report.
#include "FuzzHid.h"
#include "FuzzTargetCommon.h"
#include "HIDAdapter.h"

#include <bit>
#include <cstring>

using namespace FuzzTarget;

namespace
{
	struct FOnce
	{
		FOnce() { QuietFullLogging(); }
	};

	float TakeTimeStep(FuzzHid::FCursor& Input)
	{
		// Mostly plausible poll-cycle steps, sometimes any bit pattern at all.
		static constexpr float Common[] = {0.f, 0.005f, 0.025f, 0.1f, 0.2f, 1.f, -0.5f};
		const uint8 Choice = Input.Byte();
		if (Choice < 200)
		{
			return Common[Choice % (sizeof(Common) / sizeof(Common[0]))];
		}
		return std::bit_cast<float>(Input.Dword());
	}

	FRumbleSequence TakeSequence(FuzzHid::FCursor& Input)
	{
		FRumbleSequence Sequence;
		const int32 NumSteps = Input.Byte() % 9;
		for (int32 Index = 0; Index < NumSteps; ++Index)
		{
			FRumbleStep Step;
			Step.Value = static_cast<int32>(Input.Dword());
			Step.Slot = static_cast<int32>(Input.Dword());
			Step.EndTime = std::bit_cast<float>(Input.Dword());
			Sequence.Steps.Add(Step);
		}
		return Sequence;
	}

	void CheckReport(const std::vector<uint8_t>& Bytes, const FRumbleSequence& Sequence)
	{
		int32 Slot = 0;
		int32 Value = 0;
		if (Sequence.StepIndex < Sequence.Steps.Num())
		{
			const FRumbleStep& Step = Sequence.Steps[Sequence.StepIndex];
			Slot = Step.Slot < 0 ? 0 : (Step.Slot > 3 ? 3 : Step.Slot);
			Value = Step.Value < 0 ? 0 : (Step.Value > 255 ? 255 : Step.Value);
		}
		uint8_t Expected[10] = {0x10, 0x00, 0, 0, 0, 0, 0, 0, 0, 0};
		Expected[2 + Slot] = 0x01;
		Expected[6 + Slot] = 0x01;
		Expected[5] = static_cast<uint8_t>(Value);
		FUZZ_CHECK(Bytes.size() == 10);
		FUZZ_CHECK(std::memcmp(Bytes.data(), Expected, sizeof(Expected)) == 0);
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static FOnce Once;
	FuzzHid::Begin(Data, Size, false);
	FuzzHid::FCursor& Input = FuzzHid::Cursor();

	const hid_device_info Entry = MakeJoyconEntry(true);
	FJoyconAdapter Adapter(&Entry, true);
	Adapter.RumbleSequence = TakeSequence(Input);

	while (!Input.IsEmpty())
	{
		const uint8 Operation = Input.Byte();
		if (Operation < 16)
		{
			Adapter.RumbleSequence = TakeSequence(Input);
			continue;
		}
		if (Operation < 24)
		{
			Adapter.Boop();
			FUZZ_CHECK(Adapter.RumbleSequence.StepIndex == -1 && Adapter.RumbleSequence.Steps.Num() == 2);
			continue;
		}

		const float DeltaTime = TakeTimeStep(Input);
		const FRumbleSequence& Sequence = Adapter.RumbleSequence;
		const int32 NumSteps = Sequence.Steps.Num();
		const int32 IndexBefore = Sequence.StepIndex;
		const float ElapsedBefore = Sequence.Elapsed;
		const size_t WritesBefore = FuzzHid::Writes().size();

		Adapter.UpdateRumble(DeltaTime);

		const size_t Written = FuzzHid::Writes().size() - WritesBefore;
		if (IndexBefore < 0)
		{
			// The first call starts step 0 (or closes an empty sequence) and ignores its time step.
			FUZZ_CHECK(Sequence.StepIndex == 0 && Written == 1);
			FUZZ_CHECK(std::bit_cast<uint32>(Sequence.Elapsed) == std::bit_cast<uint32>(ElapsedBefore));
		}
		else if (IndexBefore >= NumSteps)
		{
			// Closed: silent, and the clock of the sequence stands still.
			FUZZ_CHECK(Sequence.StepIndex == IndexBefore && Written == 0);
			FUZZ_CHECK(std::bit_cast<uint32>(Sequence.Elapsed) == std::bit_cast<uint32>(ElapsedBefore));
		}
		else
		{
			// At most one step per call, and a report exactly when a step starts or the sequence closes.
			FUZZ_CHECK(Sequence.StepIndex == IndexBefore || Sequence.StepIndex == IndexBefore + 1);
			FUZZ_CHECK(Written == (Sequence.StepIndex != IndexBefore ? 1u : 0u));
		}
		if (Written == 1)
		{
			CheckReport(FuzzHid::Writes().back().Bytes, Sequence);
		}
		FUZZ_CHECK(Sequence.StepIndex >= 0 && Sequence.StepIndex <= NumSteps);
	}
	return 0;
}
