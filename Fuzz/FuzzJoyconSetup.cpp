// Set-up against a Joy-Con that answers with the fuzz input: every read during Initialize() takes
// its outcome from the input (time-out, error, a report of any length and bytes, or a flash reply
// that echoes its request), and any write may fail. The engine's clock is a test clock that each
// read moves on, so the flash read's deadline is reached without real waiting.
#include "FuzzHid.h"
#include "FuzzTargetCommon.h"
#include "HAL/PlatformTime.h"
#include "HIDAdapter.h"

using namespace FuzzTarget;

namespace
{
	constexpr double StartTime = 1000.0;

	// Four subcommands and one report read, six flash reads of at most 128 attempts each.
	constexpr int32 MaxReads = 4 + 1 + 6 * 128;
	// Each subcommand waits 100 ms at most; a flash read starts no attempt after its 0.3 s deadline,
	// and an attempt waits 100 ms at most; the report read waits 20 ms.
	constexpr double MaxSetupSeconds = 4 * 0.1 + 6 * (0.3 + 0.1) + 0.02 + 1e-6;

	struct FOnce
	{
		FOnce() { QuietFullLogging(); }
	};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static FOnce Once;
	FPlatformTime::SetTestClock(StartTime);
	FuzzHid::Begin(Data, Size, true);

	const bool bRight = Size > 0 && (Data[Size - 1] & 1) != 0;
	const hid_device_info Entry = MakeJoyconEntry(bRight);
	{
		FJoyconAdapter Adapter(&Entry, bRight);
		FUZZ_CHECK(Adapter.Device == FuzzHid::FakeHandle());
		Adapter.Initialize();

		FUZZ_CHECK(FuzzHid::ReadCalls() <= MaxReads);
		FUZZ_CHECK(FPlatformTime::Seconds() - StartTime <= MaxSetupSeconds);

		// Every output report is a subcommand report with the next packet counter: four subcommands
		// of 12 bytes and flash requests of 16, whatever the device answered.
		const std::vector<FuzzHid::FWrite>& Writes = FuzzHid::Writes();
		FUZZ_CHECK(Writes.size() >= 5);
		FUZZ_CHECK(static_cast<int32>(Writes.size()) == Adapter.PacketCounter);
		int32 Subcommands = 0;
		for (size_t Index = 0; Index < Writes.size(); ++Index)
		{
			const std::vector<uint8_t>& Bytes = Writes[Index].Bytes;
			FUZZ_CHECK(Bytes.size() == 12 || Bytes.size() == 16);
			FUZZ_CHECK(Bytes[0] == 0x01 && Bytes[1] == ((Index + 1) & 0x0F));
			for (size_t Rumble = 2; Rumble < 10; ++Rumble)
			{
				FUZZ_CHECK(Bytes[Rumble] == JoyconProtocol::NeutralOutputHeader[Rumble - 1]);
			}
			if (Bytes.size() == 12)
			{
				++Subcommands;
			}
			else
			{
				FUZZ_CHECK(Bytes[10] == 0x10);
			}
		}
		FUZZ_CHECK(Subcommands == 4);
		FUZZ_CHECK(Writes[0].Bytes[10] == 0x48 && Writes[1].Bytes[10] == 0x40 && Writes[2].Bytes[10] == 0x03);
		FUZZ_CHECK(Writes.back().Bytes[10] == 0x30 && Writes.back().Bytes[11] == 0x01);

		// Set-up always ends with the greeting, not yet started.
		FUZZ_CHECK(Adapter.RumbleSequence.StepIndex == -1 && Adapter.RumbleSequence.Elapsed == 0.f);
		FUZZ_CHECK(Adapter.RumbleSequence.Steps.Num() == 2);
	}
	FUZZ_CHECK(FuzzHid::CloseCalls() == 1);

	DrainGameThreadEvents();
	FPlatformTime::ClearTestClock();
	return 0;
}
