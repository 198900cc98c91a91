// Joy-Cons that do not answer, answer nonsense or refuse: set-up stays bounded and ends, and
// whatever the Joy-Con streams afterwards still reaches the engine.
#include "FaultTestFixtures.h"

#include <chrono>

using namespace FaultTest;
using namespace VirtualHid;

namespace
{
	class FUnresponsiveFaults : public FFaultTest
	{
	};

	// Flash requests carry the address (LSB first) and the length at bytes 11 to 15.
	bool AsksFor(const FOutputRecord& Request, uint32_t Address, uint8_t Length)
	{
		return Request.Bytes.size() == 16 && Request.Bytes[11] == (Address & 0xFF) && Request.Bytes[12] == ((Address >> 8) & 0xFF)
			&& Request.Bytes[13] == ((Address >> 16) & 0xFF) && Request.Bytes[14] == ((Address >> 24) & 0xFF)
			&& Request.Bytes[15] == Length;
	}

	struct FUnansweredCase
	{
		const char* Name;
		bool bStreamsFast; // reports arrive every millisecond, none of them a reply
		int32 MinFlashAttempts;
		int32 MaxFlashAttempts;
	};
}

// Set-up is bounded by four 100 ms subcommand reads, one flash read's 0.3 s (later flash reads are
// skipped once one gives up; at most 128 attempts) and one 20 ms report read. The time bound here is
// only a generous guard against a set-up that hangs.
TEST_F(FUnresponsiveFaults, SetupOfAJoyconThatNeverAnswersIsBounded)
{
	const FUnansweredCase Cases[] = {
		{"nothing at all", false, 1, 4},
		{"streams but never replies", true, 1, 128},
	};
	for (const FUnansweredCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		Bus().Reset();
		FDeviceId Mute = InvalidDeviceId;
		if (Case.bStreamsFast)
		{
			Mute = Bus().AddDevice(FDeviceDesc::JoyconRight("vjc/mute"));
			Bus().SetReplyBehaviourForAll(Mute, FReplyBehaviour{EReplyMode::Silent});
			Bus().SetStreamPeriod(Mute, std::chrono::milliseconds(1));
		}
		else
		{
			// Joy-Con (R) ids on a device that never answers an output report and never streams.
			Mute = Bus().AddDevice(FDeviceDesc::ForeignDevice(0x057E, 0x2007, std::string("vjc/mute")));
		}
		Log.Clear();

		const auto Start = std::chrono::steady_clock::now();
		CreateDevice();
		const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
		EXPECT_LT(Seconds, 3.0);

		ASSERT_EQ(Device().Adapters.Num(), 1);
		EXPECT_TRUE(Device().Adapters[0]->Poller.IsValid());

		const std::vector<FOutputRecord> Subcommands = Bus().SubcommandOutputs(Mute);
		const std::vector<FOutputRecord> Flash = FlashRequests(Mute);
		EXPECT_EQ(Subcommands.size() - Flash.size(), 4u);
		EXPECT_GE(static_cast<int32>(Flash.size()), Case.MinFlashAttempts);
		EXPECT_LE(static_cast<int32>(Flash.size()), Case.MaxFlashAttempts);
		for (const FOutputRecord& Request : Flash)
		{
			EXPECT_TRUE(AsksFor(Request, 0x6020, 24)) << "a later flash read was attempted after the first gave up";
		}
		if (!Case.bStreamsFast)
		{
			EXPECT_EQ(Log.Count(TEXT("LogHIDInput"), TEXT("Cmd read invalid response 0")), 4);
		}
		DestroyDevice();
	}
}

TEST_F(FUnresponsiveFaults, GarbageRepliesAreParsedAsTheyComeAndInputStillFlows)
{
	for (const uint8_t FirstByte : {uint8_t{0x21}, uint8_t{0x30}, uint8_t{0x31}, uint8_t{0x00}})
	{
		SCOPED_TRACE(FirstByte);
		Bus().Reset();
		const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("vjc/noisy"));
		FReplyBehaviour Garbage{EReplyMode::Garbage};
		Garbage.GarbageFirstByte = FirstByte;
		Bus().SetReplyBehaviourForAll(Right, Garbage);
		Log.Clear();

		CreateDevice();
		ASSERT_EQ(Device().Adapters.Num(), 1);
		// Set-up's own 0x30 reads queued their events from the game thread; the first tick runs them.
		Device().Tick(0.f);
		EXPECT_EQ(Log.Count(TEXT("LogHIDInput"), TEXT("CMD response returned 49 bytes:")), 4);

		const size_t MotionsBefore = Handler->Motions.size();
		EXPECT_TRUE(TickUntil([&] { return Handler->Motions.size() > MotionsBefore + 2; }));
		DestroyDevice();
	}
}

TEST_F(FUnresponsiveFaults, NackedRepliesAreLoggedAndTheJoyconStillDeliversButtons)
{
	const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("vjc/refusing"));
	Bus().SetReplyBehaviourForAll(Right, FReplyBehaviour{EReplyMode::Nack});
	CreateDevice();
	ASSERT_EQ(Device().Adapters.Num(), 1);
	Device().Tick(0.f);

	// Reply data after byte 15 is all zero for 0x48: 34 bytes of hex.
	const std::wstring Nack = L"Subcommand 0x48 nack (type 0): " + std::wstring(68, L'0');
	EXPECT_EQ(Log.Count(TEXT("LogHIDInput"), Nack.c_str()), 1);
	// No flash reply is ever acknowledged: the calibration stays as a new adapter has it.
	const FJoyconStickCalibration& Stick = Joycon(0).StickCalibration;
	EXPECT_EQ(Stick.XCenter, 0);
	EXPECT_EQ(Stick.XMax, 0);

	Handler->Pressed.clear();
	Bus().Press(Right, 0x0002);
	ASSERT_TRUE(TickUntil([&] { return !Handler->Pressed.empty(); }));
	ASSERT_EQ(Handler->Pressed.size(), 1u);
	EXPECT_EQ(Handler->Pressed[0], L"Gamepad_FaceButton_Top@0");
}
