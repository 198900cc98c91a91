// The rumble player, the poll step's time steps and the boop: which 0x10 report goes out at which
// call, and nothing in between.
#include "PluginTestFixtures.h"

#include <limits>

using namespace LinkTest;
using VirtualHid::FDeviceId;

namespace
{
	// Byte 5 holds the value, here 0x64 = 100, and the slot is marked by a 1 at byte 2 + slot and
	// at byte 6 + slot. For slot 3 the first of these would be byte 5 itself, so there the value
	// stands alone and only byte 9 is marked.
	constexpr const char* GreetingFirst = "10 00 00 01 00 64 00 01 00 00";
	constexpr const char* GreetingSecond = "10 00 00 00 00 0A 00 00 00 01";
	// Value 0 in slot 0; it is sent once when a sequence runs out of steps.
	constexpr const char* Closing = "10 00 01 00 00 00 01 00 00 00";

	// A step is written as value, slot and end time. StepIndex and Elapsed keep their defaults, so
	// the player sees the sequence as not started.
	FRumbleSequence MakeSequence(std::initializer_list<FRumbleStep> Steps)
	{
		FRumbleSequence Sequence;
		for (const FRumbleStep& Step : Steps)
		{
			Sequence.Steps.Add(Step);
		}
		return Sequence;
	}

	// Opens one right-hand adapter on the virtual bus and watches what it writes. The tests call
	// the player directly with chosen time steps, so no real time passes between reports.
	class JoyconRumbleTest : public FJoyconLinkTest
	{
	protected:
		void SetUp() override
		{
			FJoyconLinkTest::SetUp();
			Adapter = AddAndOpen(true, &Device);
		}

		void TearDown() override
		{
			Adapter.Reset();
			FJoyconLinkTest::TearDown();
		}

		std::vector<std::string> Sent() const
		{
			// Filtering by report id leaves out whatever else was written to the device.
			return OutputsHex(Device, JoyconProtocol::OutputReport::RumbleOnly);
		}

		// Runs one player call and returns the reports it sent.
		std::vector<std::string> Call(float DeltaTime)
		{
			// The bus keeps the whole history, so the number of reports before the call marks
			// where the new ones begin. An empty result means the call sent nothing.
			const size_t Before = Sent().size();
			Adapter->UpdateRumble(DeltaTime);
			const std::vector<std::string> After = Sent();
			return std::vector<std::string>(After.begin() + static_cast<std::ptrdiff_t>(Before), After.end());
		}

		using FReports = std::vector<std::string>;

		FDeviceId Device = VirtualHid::InvalidDeviceId;
		TSharedPtr<FJoyconAdapter> Adapter;
	};
}

TEST_F(JoyconRumbleTest, GreetingSendsThreeReportsAsItsEndTimesAreReached)
{
	Adapter->RumbleSequence = MakeGreetingRumbleSequence();

	// The greeting is value 100 in slot 1 until 0.2, then value 10 in slot 3 until 1.0. The first
	// call only starts step 0, so a long gap before it cannot cut that step short.
	EXPECT_EQ(Call(0.5f), FReports{GreetingFirst});
	EXPECT_EQ(Adapter->RumbleSequence.Elapsed, 0.f) << "the first call ignores its time step";
	EXPECT_EQ(Adapter->RumbleSequence.StepIndex, 0);
	EXPECT_EQ(Call(0.1f), FReports{});
	// 0.1f + 0.1f is exactly the single-precision 0.2, and the later sums round to exactly 1.0.
	// Reaching an end time is thus enough to move on; it need not be passed.
	EXPECT_EQ(Call(0.1f), FReports{GreetingSecond}) << "Elapsed reached 0.2";
	EXPECT_EQ(Adapter->RumbleSequence.StepIndex, 1);
	EXPECT_EQ(Call(0.7f), FReports{});
	EXPECT_EQ(Call(0.1f), FReports{Closing}) << "Elapsed reached 1.0";
	// An index equal to the number of steps marks the sequence as closed; later calls return
	// without sending.
	EXPECT_EQ(Adapter->RumbleSequence.StepIndex, 2);
	EXPECT_EQ(Call(5.f), FReports{});
	EXPECT_EQ(Call(5.f), FReports{});
	EXPECT_EQ(Adapter->RumbleSequence.Elapsed, 1.f) << "a closed sequence no longer counts time";
	EXPECT_EQ(Sent().size(), 3u);
	EXPECT_EQ(Adapter->PacketCounter, 0) << "rumble reports do not use the packet counter";
}

TEST_F(JoyconRumbleTest, SequenceWithoutStepsSendsOnlyTheClosingReport)
{
	// A sequence without steps starts at -1 like any other. The first call raises the index to 0,
	// which already equals the number of steps, so the closing report goes out at once.
	EXPECT_EQ(Adapter->RumbleSequence.StepIndex, -1);
	EXPECT_EQ(Adapter->RumbleSequence.Steps.Num(), 0);
	EXPECT_EQ(Call(0.f), FReports{Closing});
	EXPECT_EQ(Adapter->RumbleSequence.StepIndex, 0);
	EXPECT_EQ(Call(1.f), FReports{});
	EXPECT_EQ(Call(1.f), FReports{});
}

namespace
{
	// A step's value and slot with the report they must produce. Values are held to 0 to 255 and
	// slots to 0 to 3: value 300 in slot -1 becomes 0xFF in slot 0, and -5 in slot 7 becomes 0 in
	// slot 3.
	struct FClampCase
	{
		int32 Value;
		int32 Slot;
		const char* Report;
	};

	const FClampCase ClampCases[] = {
		{300, -1, "10 00 01 00 00 FF 01 00 00 00"},
		{-5, 7, "10 00 00 00 00 00 00 00 00 01"},
		{200, 3, "10 00 00 00 00 C8 00 00 00 01"},
		{0x7F, 2, "10 00 00 00 01 7F 00 00 01 00"},
		{255, 0, "10 00 01 00 00 FF 01 00 00 00"},
		{1, 1, "10 00 00 01 00 01 00 01 00 00"},
		{std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max(), "10 00 00 00 00 00 00 00 00 01"},
	};

	void PrintTo(const FClampCase& Case, std::ostream* Out) { *Out << "value " << Case.Value << ", slot " << Case.Slot; }

	class JoyconRumbleClampTest : public JoyconRumbleTest, public ::testing::WithParamInterface<FClampCase>
	{
	};
}

TEST_P(JoyconRumbleClampTest, ClampsSlotAndValueWhenTheReportIsBuilt)
{
	const FClampCase& Case = GetParam();
	Adapter->RumbleSequence = MakeSequence({{Case.Value, Case.Slot, 1.f}});
	EXPECT_EQ(Call(0.f), FReports{Case.Report});
	EXPECT_EQ(Adapter->RumbleSequence.Steps[0].Value, Case.Value) << "the stored step keeps its values";
	EXPECT_EQ(Adapter->RumbleSequence.Steps[0].Slot, Case.Slot);
}

INSTANTIATE_TEST_SUITE_P(Cases, JoyconRumbleClampTest, ::testing::ValuesIn(ClampCases));

TEST_F(JoyconRumbleTest, EndTimesCountFromTheStartOfTheSequence)
{
	// The shape PlayJoyconRumble builds: its own step, then (10, 3) ending at 1.0.
	Adapter->RumbleSequence = MakeSequence({{160, 2, 2.0f}, {10, 3, 1.0f}});
	EXPECT_EQ(Call(0.f), FReports{"10 00 00 00 01 A0 00 00 01 00"});
	EXPECT_EQ(Call(1.f), FReports{});
	// The second step ended at 1.0, before the first one did. A call moves on by at most one step,
	// so that step is still sent here and closes on the next call, however small its time step.
	EXPECT_EQ(Call(1.f), FReports{GreetingSecond}) << "Elapsed reached 2.0";
	EXPECT_EQ(Call(0.001f), FReports{Closing}) << "1.0 already lies behind: one call later";
	EXPECT_EQ(Call(1.f), FReports{});

	Adapter->RumbleSequence = MakeSequence({{160, 2, 0.5f}, {10, 3, 1.0f}});
	EXPECT_EQ(Call(0.f), FReports{"10 00 00 00 01 A0 00 00 01 00"});
	EXPECT_EQ(Call(0.5f), FReports{GreetingSecond});
	EXPECT_EQ(Call(0.25f), FReports{});
	EXPECT_EQ(Call(0.25f), FReports{Closing});
}

// Assigning a new sequence resets the index and the time together. The old one is simply gone, so
// the motor goes from its report straight to the first report of the new one.
TEST_F(JoyconRumbleTest, ReplacedSequenceEndsWithoutItsClosingReport)
{
	Adapter->RumbleSequence = MakeGreetingRumbleSequence();
	EXPECT_EQ(Call(0.f), FReports{GreetingFirst});

	Adapter->RumbleSequence = MakeSequence({{50, 0, 1.0f}});
	EXPECT_EQ(Call(0.3f), FReports{"10 00 01 00 00 32 01 00 00 00"});
	EXPECT_EQ(Adapter->RumbleSequence.Elapsed, 0.f);
	EXPECT_EQ(Call(0.5f), FReports{});
	EXPECT_EQ(Call(0.5f), FReports{Closing});
	EXPECT_EQ(Sent(), (FReports{GreetingFirst, "10 00 01 00 00 32 01 00 00 00", Closing}));
}

TEST_F(JoyconRumbleTest, NotStartedIndexClimbsOneStepPerCall)
{
	// Below -1 is still "not started": each call raises the index by one, and an index outside the
	// steps sends the closing report.
	FRumbleSequence Sequence = MakeGreetingRumbleSequence();
	Sequence.StepIndex = -2;
	// Starting from -2, the first call reaches -1 and the second 0. Neither adds its 0.5 to
	// Elapsed, since both began below step 0.
	Adapter->RumbleSequence = Sequence;
	EXPECT_EQ(Call(0.5f), FReports{Closing});
	EXPECT_EQ(Adapter->RumbleSequence.StepIndex, -1);
	EXPECT_EQ(Call(0.5f), FReports{GreetingFirst});
	EXPECT_EQ(Adapter->RumbleSequence.StepIndex, 0);
	EXPECT_EQ(Adapter->RumbleSequence.Elapsed, 0.f);
}

TEST_F(JoyconRumbleTest, StepThatEndsAtNotANumberPlaysForGood)
{
	// No comparison with a not-a-number end time is true, so the step is never seen as over. The
	// ten calls add up to 1000 seconds, far beyond the second step's end, and still send nothing.
	Adapter->RumbleSequence = MakeSequence({{100, 1, std::numeric_limits<float>::quiet_NaN()}, {10, 3, 1.0f}});
	EXPECT_EQ(Call(0.f), FReports{GreetingFirst});
	for (int32 Index = 0; Index < 10; ++Index)
	{
		EXPECT_EQ(Call(100.f), FReports{});
	}
	EXPECT_EQ(Adapter->RumbleSequence.StepIndex, 0);
}

TEST_F(JoyconRumbleTest, UnwrittenReportStillStartsItsStep)
{
	Adapter->RumbleSequence = MakeGreetingRumbleSequence();
	Bus().SetWritesFail(Device, true);
	Adapter->UpdateRumble(0.f);
	EXPECT_EQ(HIDLines(ELogVerbosity::Error), std::vector<std::wstring>{L"Failed to write command 0x10, result was -1"});
	// The index moves even though the write failed, so the lost report is logged as an error and
	// not sent again.
	EXPECT_EQ(Adapter->RumbleSequence.StepIndex, 0);

	Bus().SetWritesFail(Device, false);
	EXPECT_EQ(Call(0.2f), FReports{GreetingSecond}) << "not retried: the sequence goes on";
}

TEST_F(JoyconRumbleTest, PollStepPassesZeroFirstThenTheTimeSinceTheLastStep)
{
	// Started already, with an end far away, so that Elapsed shows each time step.
	Adapter->RumbleSequence = MakeSequence({{1, 0, 1000.f}});
	// The first player call ignores its time step, so the sequence is started here; otherwise
	// Update's own first call would hide which step it passed.
	Adapter->UpdateRumble(0.f);
	// Later than the step's end at 1000. If the first Update measured from zero, Elapsed would
	// jump and the closing report would go out.
	FPlatformTime::SetTestClock(5000.0);
	Bus().InjectReport(Device, Hex("31 00 8E 04 00 00 00 00 00 00 08 80 00"));

	Adapter->Update();
	EXPECT_EQ(Adapter->RumbleSequence.Elapsed, 0.f) << "however long ago the adapter was made";
	EXPECT_EQ(Adapter->LastUpdateTime, 5000.0);
	EXPECT_EQ(Adapter->CurrentState.Buttons, 0x0004) << "the poll step reads one report";
	EXPECT_EQ(Adapter->LastReportTime, 5000.0);

	FPlatformTime::AdvanceTestClock(0.25);
	Adapter->Update();
	// 0.25 and 0.75 are exact in binary, so these checks can compare for equality.
	EXPECT_EQ(Adapter->RumbleSequence.Elapsed, 0.25f);
	FPlatformTime::AdvanceTestClock(0.5);
	Adapter->Update();
	EXPECT_EQ(Adapter->RumbleSequence.Elapsed, 0.75f);
	EXPECT_EQ(Adapter->LastUpdateTime, 5000.75);
	EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(JoyconRumbleTest, BoopRestartsTheGreetingAndLogsMotionAndStick)
{
	Adapter->RumbleSequence = MakeGreetingRumbleSequence();
	Adapter->UpdateRumble(0.f);
	// Puts the greeting into its second step, so that a restart can be told from a sequence that
	// simply goes on.
	Adapter->UpdateRumble(0.5f);
	Log.Clear();

	Adapter->Boop();

	std::vector<std::pair<std::wstring, std::wstring>> Lines;
	for (const FCapturedLogLine& Line : Log.Lines())
	{
		Lines.emplace_back(Line.Category.ToString().GetStdString(), Line.Text.GetStdString());
	}
	const std::vector<std::pair<std::wstring, std::wstring>> Expected = {
		{L"LogHIDInput", L"\n\nBeing booped"},
		{L"LogHIDInput", L"\n\nBMore boopening"},
		{L"LogInit", L"Gyro: X=0.000 Y=0.000 Z=0.000"},
		{L"LogInit", L"Accel: X=0.000 Y=0.000 Z=0.000"},
		{L"LogInit", L"Stick: X=0.000 Y=0.000"},
	};
	EXPECT_EQ(Lines, Expected);
	EXPECT_EQ(HIDLines(ELogVerbosity::Log).size(), 2u);
	EXPECT_EQ(Log.Lines()[2].Verbosity, ELogVerbosity::Warning);
	// Boop only replaces the sequence and sends nothing itself; the first report follows with the
	// next player call, which again ignores its time step.
	EXPECT_EQ(Adapter->RumbleSequence.StepIndex, -1);
	EXPECT_EQ(Adapter->RumbleSequence.Steps.Num(), 2);
	EXPECT_EQ(Call(0.3f), FReports{GreetingFirst}) << "the greeting starts over";
}

TEST_F(JoyconRumbleTest, BoopPrintsTheCurrentState)
{
	Adapter->StickCalibration = FJoyconStickCalibration{0x200, 0x800, 0xE00, 0x200, 0x800, 0xE00};
	// Stick bytes 00 0B 80 give X 0xB00 and Y 0x800, half deflection to the right, printed as
	// 0.467 after the dead zone. Acceleration words 4096 and -4096 are 9.8 and -9.8, and gyro word
	// 13371 is 16.336.
	const FReportBuffer Report = MakeReport("30 00 8E 00 00 00 00 00 00 00 0B 80 00 00 10 00 F0 00 00 3B 34 00 00 00 00");
	Adapter->ParseReport(Report.Bytes, Report.Length);
	// Empties the queue of the closure from the 0x30 report. It comes before the log is cleared,
	// so the lines compared below are those of Boop.
	RunQueuedEvents();
	Log.Clear();

	Adapter->Boop();

	EXPECT_EQ(Log.ExactTexts(TEXT("LogInit")), (std::vector<std::wstring>{
		L"Gyro: X=16.336 Y=0.000 Z=0.000",
		L"Accel: X=9.800 Y=-9.800 Z=0.000",
		L"Stick: X=0.467 Y=0.000",
	}));
}
