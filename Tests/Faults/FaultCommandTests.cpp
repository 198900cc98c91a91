// Output that cannot be written, and commands piled up in one frame: the poll threads carry on and
// every queued command runs exactly once, in order.
#include "FaultTestFixtures.h"
#include "HIDInputBPLibrary.h"

#include <algorithm>

using namespace FaultTest;
using namespace VirtualHid;

namespace
{
	class FCommandFaults : public FFaultTest
	{
	};

	std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> List)
	{
		return std::vector<uint8_t>(List);
	}
}

TEST_F(FCommandFaults, FailedWritesAreLoggedAndThePollThreadCarriesOn)
{
	const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("vjc/right"));
	Bus().SetWritesFail(Right, true);
	CreateDevice();
	ASSERT_EQ(Device().Adapters.Num(), 1);

	// Every subcommand and flash request failed, and set-up still read after each of them.
	EXPECT_GE(Log.Count(TEXT("LogHIDInput"), TEXT("Failed to write command 0x01, result was -1")), 5);
	EXPECT_GE(Bus().ReadCalls(Right), 5);
	// The greeting's first report fails on the poll thread, which goes on polling.
	ASSERT_TRUE(Log.WaitForCount(TEXT("LogHIDInput"), TEXT("Failed to write command 0x10, result was -1"), 1));

	Bus().SetWritesFail(Right, false);
	UHIDInputBPLibrary::PlayJoyconRumble(true, 1.9f, 150.7f, 0.5f);
	EXPECT_TRUE(Bus().WaitForOutputs(Right, [](const std::vector<FOutputRecord>& Outputs) {
		for (const FOutputRecord& Output : Outputs)
		{
			if (Output.Bytes == Bytes({0x10, 0x00, 0x00, 0x01, 0x00, 0x96, 0x00, 0x01, 0x00, 0x00}))
			{
				return true;
			}
		}
		return false;
	}));
}

namespace
{
	size_t CountOutputs(const std::vector<FOutputRecord>& Outputs, const std::vector<uint8_t>& Wanted)
	{
		return static_cast<size_t>(std::count_if(Outputs.begin(), Outputs.end(), [&](const FOutputRecord& Output) { return Output.Bytes == Wanted; }));
	}
}

TEST_F(FCommandFaults, ManyBoopsAndRumblesInOneFrameAllRunOnceAndTheLastSequenceWins)
{
	const FDeviceId Left = Bus().AddDevice(FDeviceDesc::JoyconLeft("vjc/left"));
	const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("vjc/right"));
	const std::vector<uint8_t> GreetingStart = Bytes({0x10, 0x00, 0x00, 0x01, 0x00, 0x64, 0x00, 0x01, 0x00, 0x00});
	CreateDevice();
	ASSERT_EQ(Device().Adapters.Num(), 2);
	Device().Tick(0.f);
	ASSERT_TRUE(Bus().WaitForOutputs(Left, [&](const std::vector<FOutputRecord>& Outputs) { return CountOutputs(Outputs, GreetingStart) == 1; }));

	const int32 Frames = bUnderThreadSanitizer ? 200 : 1000;
	for (int32 Index = 0; Index < Frames; ++Index)
	{
		SendBoopToAllAdapters();
		UHIDInputBPLibrary::PlayJoyconRumble(true, static_cast<float>(Index % 4), static_cast<float>(Index % 200), 0.5f);
	}
	// The right Joy-Con's last command: value 0xDE in slot 2, ending far in the future.
	UHIDInputBPLibrary::PlayJoyconRumble(true, 2.f, 222.f, 30.f);

	ASSERT_TRUE(Log.WaitForCount(TEXT("LogHIDInput"), TEXT("\n\nBeing booped"), 2 * Frames));
	ASSERT_TRUE(Log.WaitForCount(TEXT("LogInit"), nullptr, 3 * 2 * Frames));
	const std::vector<uint8_t> LastRight = Bytes({0x10, 0x00, 0x00, 0x00, 0x01, 0xDE, 0x00, 0x00, 0x01, 0x00});
	ASSERT_TRUE(Bus().WaitForOutputs(Right, [&](const std::vector<FOutputRecord>& Outputs) {
		return !Outputs.empty() && Outputs.back().Bytes == LastRight;
	}));
	// The left Joy-Con's last command was a boop: it plays the greeting from its first step.
	EXPECT_TRUE(Bus().WaitForOutputs(Left, [&](const std::vector<FOutputRecord>& Outputs) { return CountOutputs(Outputs, GreetingStart) >= 2; }));

	// Exactly once each, and nothing left over.
	EXPECT_EQ(Log.Count(TEXT("LogHIDInput"), TEXT("\n\nBeing booped")), 2 * Frames);
	EXPECT_EQ(Log.Count(TEXT("LogHIDInput"), TEXT("\n\nBMore boopening")), 2 * Frames);
	EXPECT_EQ(Log.Count(TEXT("LogInit"), nullptr), 3 * 2 * Frames);
}
