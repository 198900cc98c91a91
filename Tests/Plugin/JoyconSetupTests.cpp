// Set-up of a Joy-Con: the output reports it sends, the flash reads and the calibration decoded
// from them, and how it copes with Joy-Cons that answer late, wrongly, amid a stream, or never.
#include "PluginTestFixtures.h"

#include <gmock/gmock.h>

#include <chrono>

using namespace LinkTest;
using VirtualHid::EReplyMode;
using VirtualHid::FDeviceId;
using VirtualHid::FReplyBehaviour;

namespace
{
	// Output report 0x01 up to its subcommand id: report id, counter, rumble bytes at rest.
	std::string SubcommandHeader(int32 Counter)
	{
		// The text is ten bytes written as two digits each with single spaces, 29 characters in
		// all. Tests rely on that length: substr(0, 29) is the header and substr(30) starts at the
		// subcommand id.
		char Text[64];
		// The counter is masked to its low four bits, so a count of 16 is written as 00 and 17 as
		// 01.
		std::snprintf(Text, sizeof(Text), "01 %02X 00 01 40 40 00 01 40 40", Counter & 0x0F);
		return Text;
	}

	// Flash-read request bytes (subcommand and arguments) of the six blocks, in set-up order.
	const std::string FlashRequests[] = {
		"10 20 60 00 00 18",
		"10 3D 60 00 00 12",
		"10 80 60 00 00 06",
		"10 86 60 00 00 12",
		"10 10 80 00 00 16",
		"10 26 80 00 00 1A",
	};

	// An input report that matches nothing set-up waits for.
	std::vector<uint8> ForeignReport()
	{
		std::vector<uint8> Report(49, 0x00);
		// Set-up looks for replies with id 0x21, and the stream sends 0x30, so 0x3F is neither.
		Report[0] = 0x3F;
		return Report;
	}

	// A streamed report with both sticks at 0x800 and the given button byte at offset 3. Giving
	// successive reports different button bytes makes parsing them produce button changes.
	std::vector<uint8> FullReport(uint8 RightButtons)
	{
		std::vector<uint8> Report = Hex("30 00 8E 00 00 00 00 08 80 00 08 80 00 00 10 00 00 00 10");
		Report[3] = RightButtons;
		Report.resize(49, 0x00);
		return Report;
	}

	class JoyconSetupTest : public FJoyconLinkTest
	{
	protected:
		// A Joy-Con whose stream, once switched on, stays quiet for the test: each reply is the
		// next report in its buffer.
		TSharedPtr<FJoyconAdapter> AddQuietJoycon(bool bRight, FDeviceId& OutDevice)
		{
			// The device must exist before its period can be set, and the period must be set
			// before set-up switches the stream on. One hour between reports is far longer than a
			// test runs, so a reply is never hidden behind stream reports.
			OutDevice = AddJoycon(bRight);
			Bus().SetStreamPeriod(OutDevice, VirtualHid::FMilliseconds(3600 * 1000));
			return OpenAdapter(OutDevice, bRight);
		}

		std::vector<std::string> SubcommandOutputs(FDeviceId Device) const
		{
			return OutputsHex(Device, JoyconProtocol::OutputReport::Subcommand);
		}

		// Warnings on LogHIDInput other than the reply lines of the parser.
		std::vector<std::wstring> SetupWarnings() const
		{
			std::vector<std::wstring> Result;
			for (const std::wstring& Line : HIDLines(ELogVerbosity::Warning))
			{
				// The parser's prefix covers both ACK and nack lines, so a refused subcommand does
				// not show up here. A test that cares about a nack has to search HIDLines itself.
				if (!StartsWith(Line, L"Subcommand 0x") && !StartsWith(Line, L"Device Info"))
				{
					Result.push_back(Line);
				}
			}
			return Result;
		}

		// Set-up leaves the greeting rumble queued but not begun: no time elapsed and a step index
		// of -1, before the first step.
		static void ExpectGreetingNotStarted(const FJoyconAdapter& Adapter)
		{
			const FRumbleSequence& Sequence = Adapter.RumbleSequence;
			EXPECT_EQ(Sequence.Elapsed, 0.f);
			EXPECT_EQ(Sequence.StepIndex, -1);
			// A fatal assertion leaves just this helper, not the calling test. It has to come
			// before the indexing below, which would otherwise read steps that do not exist.
			ASSERT_EQ(Sequence.Steps.Num(), 2);
			EXPECT_EQ(Sequence.Steps[0].Value, 100);
			EXPECT_EQ(Sequence.Steps[0].Slot, 1);
			// End times are compared exactly as float literals. The second step ends at 1.0, later
			// than the first at 0.2, so both count from the start of the sequence.
			EXPECT_EQ(Sequence.Steps[0].EndTime, 0.2f);
			EXPECT_EQ(Sequence.Steps[1].Value, 10);
			EXPECT_EQ(Sequence.Steps[1].Slot, 3);
			EXPECT_EQ(Sequence.Steps[1].EndTime, 1.0f);
		}
	};
}

TEST_F(JoyconSetupTest, SendsTheSetupReportsInOrderWhenEveryReplyComesAtOnce)
{
	for (const bool bRight : {true, false})
	{
		SCOPED_TRACE(bRight ? "right" : "left");
		FDeviceId Device;
		const TSharedPtr<FJoyconAdapter> Adapter = AddQuietJoycon(bRight, Device);
		// Opening the adapter may log too, and the previous side's set-up certainly did. Clearing
		// here lets the headlines below be compared as a complete list.
		Log.Clear();

		Adapter->Initialize();

		std::vector<std::string> Expected = {
			"01 01 00 01 40 40 00 01 40 40 48 01",
			"01 02 00 01 40 40 00 01 40 40 40 01",
			"01 03 00 01 40 40 00 01 40 40 03 30",
		};
		for (int32 Block = 0; Block < 6; ++Block)
		{
			// Three subcommands came first, so block 0 carries counter 4 and block 5 carries
			// counter 9, which leaves 0x0A for the closing subcommand.
			Expected.push_back(SubcommandHeader(4 + Block) + " " + FlashRequests[Block]);
		}
		Expected.push_back("01 0A 00 01 40 40 00 01 40 40 30 01");
		EXPECT_EQ(OutputsHex(Device, 0x01), Expected);
		EXPECT_EQ(Bus().Outputs(Device).size(), Expected.size()) << "set-up sends no other report";
		EXPECT_EQ(Bus().SubcommandOutputs(Device).front().Bytes, Hex("01 01 00 01 40 40 00 01 40 40 48 01"));
		EXPECT_EQ(Adapter->PacketCounter, 10);
		EXPECT_TRUE(Bus().IsStreaming(Device));
		ExpectGreetingNotStarted(*Adapter);
		// The first of these nine bytes is the counter's place. It is still 00 after ten reports,
		// so the counter goes into the outgoing copy and not into the template.
		EXPECT_EQ(HexOf(Adapter->OutputHeader, 9), "00 00 01 40 40 00 01 40 40") << "the template never changes";

		// Each subcommand's reply is dumped and parsed; the flash reads log nothing of theirs.
		std::vector<std::wstring> Headlines;
		for (const std::wstring& Line : Log.ExactTexts(TEXT("LogHIDInput")))
		{
			// The rows of a dump start with a tab. Dropping them keeps the comparison on which
			// lines appear and in what order, not on the reply bytes.
			if (!StartsWith(Line, L"\t"))
			{
				// Thirty characters reach just past "Subcommand 0x48 ACK (type 0): ", cutting off
				// the reply data that follows.
				Headlines.push_back(StartsWith(Line, L"Subcommand") ? Line.substr(0, 30) : Line);
			}
		}
		const std::vector<std::wstring> ExpectedHeadlines = {
			L"CMD response returned 49 bytes:",
			L"Subcommand 0x48 ACK (type 0): ",
			L"CMD response returned 49 bytes:",
			L"Subcommand 0x40 ACK (type 0): ",
			L"CMD response returned 49 bytes:",
			L"Subcommand 0x03 ACK (type 0): ",
			L"----- Stick Calibration X: 0x200 .. 0x800 .. 0xE00",
			L"----- Stick Calibration Y: 0x200 .. 0x800 .. 0xE00",
			L"CMD response returned 49 bytes:",
			L"Subcommand 0x30 ACK (type 0): ",
		};
		// The order matters as well: the calibration lines come after the reply to 0x03 and before
		// the one to 0x30, so the flash is decoded before the last subcommand is sent.
		EXPECT_EQ(Headlines, ExpectedHeadlines);
		EXPECT_TRUE(SetupWarnings().empty());
	}
}

TEST_F(JoyconSetupTest, EveryFlashAttemptAdvancesTheCounterWhichWrapsToZero)
{
	// Nine foreign reports wait in the buffer: each of the first three subcommands reads one, and
	// every flash read then finds nine stale reports before the reply to its first attempt.
	FDeviceId Device;
	const TSharedPtr<FJoyconAdapter> Right = AddQuietJoycon(true, Device);
	for (int32 Index = 0; Index < 9; ++Index)
	{
		// The backlog never shrinks. A subcommand reads one report and adds its own reply, so nine
		// are still waiting when the flash reads begin. A block then takes ten attempts, reading
		// nine stale reports and then its first reply, and leaves the nine surplus replies for the
		// next block, which rejects them because they echo another address.
		Bus().InjectReport(Device, ForeignReport());
	}

	Right->Initialize();

	const std::vector<std::string> Outputs = SubcommandOutputs(Device);
	// Three subcommands, six blocks of ten attempts and the closing subcommand: 3 + 60 + 1 = 64.
	ASSERT_EQ(Outputs.size(), 64u);
	for (size_t Index = 0; Index < Outputs.size(); ++Index)
	{
		// Index counts from 0 but the first report carries counter 1, hence the + 1.
		EXPECT_EQ(Outputs[Index].substr(0, 29), SubcommandHeader(static_cast<int32>(Index + 1))) << "report " << Index + 1;
	}
	EXPECT_EQ(Outputs[15].substr(0, 5), "01 00") << "the 16th report carries the counter 0";
	for (int32 Block = 0; Block < 6; ++Block)
	{
		for (int32 Attempt = 0; Attempt < 10; ++Attempt)
		{
			// Flash requests start at output 3. Block 5, attempt 9 is output 3 + 50 + 9 = 62, the
			// last before the closing subcommand at 63.
			EXPECT_EQ(Outputs[3 + 10 * Block + Attempt].substr(30), FlashRequests[Block]) << "block " << Block << " attempt " << Attempt;
		}
	}
	EXPECT_EQ(Outputs.back(), "01 00 00 01 40 40 00 01 40 40 30 01");
	// The adapter's own count runs on to 64; it is the byte in the report that is reduced to four
	// bits, giving 00 in the line above.
	EXPECT_EQ(Right->PacketCounter, 64);

	const FJoyconStickCalibration& Stick = Right->StickCalibration;
	EXPECT_EQ(Stick.XMin, 0x200);
	EXPECT_EQ(Stick.XCenter, 0x800);
	EXPECT_EQ(Stick.YMax, 0xE00);
	EXPECT_EQ(Right->ImuCalibration[3], 0x4000) << "the virtual Joy-Con's factory sensitivity";
	EXPECT_EQ(Right->ImuCalibration[9], 0x343B);
	// Reading a foreign report in place of a subcommand's reply does not count as an invalid
	// response, and ten attempts are well short of giving up.
	EXPECT_TRUE(SetupWarnings().empty());
}

// ---- Calibration from flash ----

namespace
{
	struct FCalibrationCase
	{
		const char* Name;
		const char* StickBytes; // block bytes 9 to 17
		// Values in the order minimum, centre, maximum, first for X and then for Y.
		FJoyconStickCalibration Expected;
		const wchar_t* LineX;
		const wchar_t* LineY;
	};

	// Nine bytes hold three pairs of packed 12-bit values: centre, span below, span above. In
	// AxesApart, F0 07 81 gives centres 0x7F0 and 0x810, A0 05 62 gives spans below of 0x5A0 and
	// 0x620, and 40 06 5B spans above of 0x640 and 0x5B0. So X runs from 0x7F0 - 0x5A0 = 0x250 to
	// 0x7F0 + 0x640 = 0xE30. The results are 16-bit and not clamped: 0x100 - 0x200 becomes 0xFF00,
	// and 0xFFF + 0xFFF becomes 0x1FFE.
	const FCalibrationCase CalibrationCases[] = {
		{"SymmetricSpans", "00 08 80 00 06 60 00 06 60", {0x200, 0x800, 0xE00, 0x200, 0x800, 0xE00},
			L"----- Stick Calibration X: 0x200 .. 0x800 .. 0xE00", L"----- Stick Calibration Y: 0x200 .. 0x800 .. 0xE00"},
		{"AxesApart", "F0 07 81 A0 05 62 40 06 5B", {0x250, 0x7F0, 0xE30, 0x1F0, 0x810, 0xDC0},
			L"----- Stick Calibration X: 0x250 .. 0x7F0 .. 0xE30", L"----- Stick Calibration Y: 0x1F0 .. 0x810 .. 0xDC0"},
		{"Erased", "FF FF FF FF FF FF FF FF FF", {0x000, 0xFFF, 0x1FFE, 0x000, 0xFFF, 0x1FFE},
			L"----- Stick Calibration X: 0x000 .. 0xFFF .. 0x1FFE", L"----- Stick Calibration Y: 0x000 .. 0xFFF .. 0x1FFE"},
		{"MinimumWrapsBelowZero", "00 01 10 00 02 20 00 03 30", {0xFF00, 0x100, 0x400, 0xFF00, 0x100, 0x400},
			L"----- Stick Calibration X: 0xFF00 .. 0x100 .. 0x400", L"----- Stick Calibration Y: 0xFF00 .. 0x100 .. 0x400"},
	};

	// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
	// the type. Without it a failure would print the case as raw bytes.
	void PrintTo(const FCalibrationCase& Case, std::ostream* Out) { *Out << Case.Name; }

	class JoyconCalibrationTest : public JoyconSetupTest, public ::testing::WithParamInterface<FCalibrationCase>
	{
	};
}

TEST_P(JoyconCalibrationTest, DecodesBothSidesFromTheSameFlashBytes)
{
	const FCalibrationCase& Case = GetParam();
	for (const bool bRight : {true, false})
	{
		SCOPED_TRACE(bRight ? "right" : "left");
		FDeviceId Device;
		const TSharedPtr<FJoyconAdapter> Adapter = AddQuietJoycon(bRight, Device);
		// The flash has to be filled before Initialize, which reads it once. The 24 bytes are
		// twelve signed words, low byte first: 2C 01 is 0x012C = 300, and 00 80 is -32768.
		Bus().WriteFlash(Device, 0x6020, Hex("2C 01 FF FF 00 80 FF 7F 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00"));
		// Bytes 0 to 8 of the stick block are not calibration; fill them with noise.
		Bus().WriteFlash(Device, 0x603D, Hex(std::string("12 34 56 78 9A BC DE F0 11 ") + Case.StickBytes));
		Log.Clear();

		Adapter->Initialize();

		// The extremes -32768 and 32767 and the -1 show that the words keep their sign and are not
		// joined high byte first.
		const int16 ExpectedImu[12] = {300, -1, -32768, 32767, 1, 2, 3, 4, 5, 6, 7, 8};
		for (int32 Word = 0; Word < 12; ++Word)
		{
			EXPECT_EQ(Adapter->ImuCalibration[Word], ExpectedImu[Word]) << "word " << Word;
		}
		const FJoyconStickCalibration& Stick = Adapter->StickCalibration;
		EXPECT_EQ(Stick.XMin, Case.Expected.XMin);
		EXPECT_EQ(Stick.XCenter, Case.Expected.XCenter);
		EXPECT_EQ(Stick.XMax, Case.Expected.XMax);
		EXPECT_EQ(Stick.YMin, Case.Expected.YMin);
		EXPECT_EQ(Stick.YCenter, Case.Expected.YCenter);
		EXPECT_EQ(Stick.YMax, Case.Expected.YMax);
		EXPECT_TRUE(Log.Contains(TEXT("LogHIDInput"), ELogVerbosity::Log, Case.LineX));
		EXPECT_TRUE(Log.Contains(TEXT("LogHIDInput"), ELogVerbosity::Log, Case.LineY));

		// Later reports are scaled with what was read: accel X origin 300.
		const FReportBuffer Report = MakeReport("30 00 8E 00 00 00 00 00 00 00 00 00 00 D4 3E");
		// Bytes 13 and 14, D4 3E, are the word 0x3ED4 = 16084, the raw X acceleration. Parsing it
		// straight after set-up shows that the calibration is put to use and not just stored.
		Adapter->ParseReport(Report.Bytes, Report.Length);
		EXPECT_FLOAT_EQ(Adapter->CurrentState.Accel.X, 39.2f);
	}
}

// The lambda turns the case name into part of the test name, so names must be unique and contain
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, JoyconCalibrationTest, ::testing::ValuesIn(CalibrationCases),
	[](const ::testing::TestParamInfo<FCalibrationCase>& Info) { return std::string(Info.param.Name); });

// ---- Flash read ----

namespace
{
	// One report offered to a flash read, and whether the read should take it or send its request
	// again.
	struct FFlashReplyCase
	{
		const char* Name;
		std::vector<uint8> Reply;
		bool bAccepted;
		int32 Copied; // bytes of the reply's data that land in the output, when accepted
	};

	// The reply to a 24-byte read at 0x6020 as the Joy-Con sends it: data 00 to 17, then five bytes
	// beyond the request.
	std::vector<uint8> GoodReply()
	{
		// Offsets the cases below alter: 0 is the report id, 13 the acknowledge byte, 14 the
		// subcommand, 15 to 18 the address with its low byte first, 19 the length. Data starts at
		// 20.
		std::vector<uint8> Reply = Hex("21 00 8E 00 00 00 00 08 80 00 08 80 00 90 10 20 60 00 00 18");
		for (int32 Index = 0; Index < 24; ++Index)
		{
			Reply.push_back(static_cast<uint8>(Index));
		}
		// These bring the report to 20 + 24 + 5 = 49 bytes. The value 0xAA differs from the data,
		// so copying too far would be visible in the output.
		Reply.insert(Reply.end(), 5, 0xAA);
		return Reply;
	}

	// The reply is taken by value, so altering it cannot affect another case.
	std::vector<uint8> WithByte(std::vector<uint8> Reply, size_t Offset, uint8 Value)
	{
		Reply[Offset] = Value;
		return Reply;
	}

	std::vector<uint8> Truncated(std::vector<uint8> Reply, size_t Length)
	{
		Reply.resize(Length);
		return Reply;
	}

	// With data starting at offset 20, a 30-byte reply holds ten data bytes and a 20-byte reply
	// none, yet both are accepted. At 19 bytes the length at offset 19 is missing, so the echo
	// cannot be checked and the reply is refused. An acknowledge of 0x80 passes and 0x10 does not,
	// as just the top bit is tested.
	const FFlashReplyCase FlashReplyCases[] = {
		{"Accepted", GoodReply(), true, 24},
		{"OnlyBitSevenOfTheAckCounts", WithByte(GoodReply(), 13, 0x80), true, 24},
		{"ThirtyBytesCopyTen", Truncated(GoodReply(), 30), true, 10},
		{"TwentyBytesCopyNothing", Truncated(GoodReply(), 20), true, 0},
		{"NineteenBytes", Truncated(GoodReply(), 19), false, 0},
		{"NotAcknowledged", WithByte(GoodReply(), 13, 0x10), false, 0},
		{"OtherLength", WithByte(GoodReply(), 19, 0x10), false, 0},
		{"OtherAddress", WithByte(GoodReply(), 16, 0x61), false, 0},
		{"OtherHighAddress", WithByte(GoodReply(), 18, 0x01), false, 0},
		{"OtherSubcommand", WithByte(GoodReply(), 14, 0x11), false, 0},
		{"FullInputReport", WithByte(GoodReply(), 0, 0x30), false, 0},
	};

	void PrintTo(const FFlashReplyCase& Case, std::ostream* Out) { *Out << Case.Name; }

	class JoyconFlashReplyTest : public JoyconSetupTest, public ::testing::WithParamInterface<FFlashReplyCase>
	{
	};
}

TEST_P(JoyconFlashReplyTest, AcceptsOnlyAnAcknowledgedEchoOfTheRequest)
{
	const FFlashReplyCase& Case = GetParam();
	FDeviceId Device;
	const TSharedPtr<FJoyconAdapter> Right = AddQuietJoycon(true, Device);
	// The Joy-Con itself stays silent: the reports below are all the read gets.
	Bus().SetReplyBehaviour(Device, 0x10, FReplyBehaviour{EReplyMode::Silent});
	// The case's report is queued first and so is read first. The fallback behind it is reached
	// only if the first one is refused.
	Bus().InjectReport(Device, Case.Reply);
	std::vector<uint8> Fallback = GoodReply();
	for (int32 Index = 0; Index < 24; ++Index)
	{
		// Data C0 to D7 cannot be confused with the 00 to 17 of the first report, so the output
		// tells which of the two was used.
		Fallback[20 + Index] = static_cast<uint8>(0xC0 + Index);
	}
	Bus().InjectReport(Device, Fallback);

	uint8 Out[24 + 4];
	// Filling with 0xEE separates three outcomes: bytes copied, bytes cleared to zero and bytes
	// never touched.
	std::memset(Out, 0xEE, sizeof(Out));
	// Called without Initialize, so the counter starts at 0 and the first request carries 1.
	Right->ReadSpiFlash(0x6020, 24, Out);

	const std::vector<std::string> Outputs = SubcommandOutputs(Device);
	// The number of requests shows the decision: one if the first report was taken, two if it was
	// refused and the fallback answered the second.
	ASSERT_EQ(Outputs.size(), Case.bAccepted ? 1u : 2u);
	EXPECT_EQ(Outputs[0], "01 01 00 01 40 40 00 01 40 40 10 20 60 00 00 18");
	if (!Case.bAccepted)
	{
		EXPECT_EQ(Outputs[1], "01 02 00 01 40 40 00 01 40 40 10 20 60 00 00 18") << "sent again with the next counter";
	}
	for (int32 Index = 0; Index < 24; ++Index)
	{
		// A short reply leaves zeros behind its data, not the 0xEE put there before: for
		// ThirtyBytesCopyTen, bytes 0 to 9 are data and 10 to 23 are 0x00.
		const uint8 Expected = !Case.bAccepted ? static_cast<uint8>(0xC0 + Index) : (Index < Case.Copied ? static_cast<uint8>(Index) : 0x00);
		EXPECT_EQ(Out[Index], Expected) << "byte " << Index;
	}
	EXPECT_EQ(HexOf(Out + 24, 4), "EE EE EE EE") << "nothing past the length asked for";
	EXPECT_EQ(Log.Count(TEXT("LogHIDInput")), 0) << "a flash read neither parses nor logs";
}

INSTANTIATE_TEST_SUITE_P(Cases, JoyconFlashReplyTest, ::testing::ValuesIn(FlashReplyCases),
	[](const ::testing::TestParamInfo<FFlashReplyCase>& Info) { return std::string(Info.param.Name); });

TEST_F(JoyconSetupTest, FlashRequestCarriesTheAddressLeastSignificantByteFirst)
{
	FDeviceId Device;
	const TSharedPtr<FJoyconAdapter> Left = AddQuietJoycon(false, Device);
	Bus().SetReplyBehaviour(Device, 0x10, FReplyBehaviour{EReplyMode::Silent});
	// The reply carries eight data bytes although five are asked for, so the copy has to stop at
	// the request's length and not at the end of the reply.
	Bus().InjectReport(Device, Hex("21 00 8E 00 00 00 00 08 80 00 08 80 00 90 10 78 56 34 12 05 01 02 03 04 05 06 07 08"));

	// The last two bytes are guards and must still be 0xEE afterwards.
	uint8 Out[5 + 2] = {0, 0, 0, 0, 0, 0xEE, 0xEE};
	Left->ReadSpiFlash(0x12345678, 5, Out);

	// All four address bytes differ, so any swap would show: 0x12345678 is sent as 78 56 34 12.
	EXPECT_EQ(SubcommandOutputs(Device), std::vector<std::string>{"01 01 00 01 40 40 00 01 40 40 10 78 56 34 12 05"});
	EXPECT_EQ(HexOf(Out, 7), "01 02 03 04 05 EE EE");
}

TEST_F(JoyconSetupTest, StreamingJoyconWithABacklogStillGivesAllSixBlocks)
{
	FDeviceId Device;
	const TSharedPtr<FJoyconAdapter> Right = AddQuietJoycon(true, Device);
	Bus().WriteFlash(Device, 0x6020, Hex("2C 01 FF FF 00 80 FF 7F 01 00 02 00 03 00 04 00 05 00 06 00 07 00 08 00"));
	// 0x6046 is byte 9 of the block at 0x603D, where the stick calibration starts.
	Bus().WriteFlash(Device, 0x6046, Hex("F0 07 81 A0 05 62 40 06 5B"));
	// About 60 reports a second, and forty of them already waiting when set-up begins.
	Bus().SetStreamPeriod(Device, VirtualHid::FMilliseconds(16));
	// This must follow the new period, which replaces the one-hour period set when the adapter was
	// added.
	Bus().StartStreaming(Device);
	for (int32 Index = 0; Index < 40; ++Index)
	{
		Bus().InjectReport(Device, FullReport(static_cast<uint8>(Index)));
	}

	Right->Initialize();

	std::vector<std::string> Requests;
	for (const std::string& Output : SubcommandOutputs(Device))
	{
		const std::string Request = Output.substr(30);
		// How many attempts a block needs depends on timing, so repeats of the same request are
		// folded into one and just the sequence of blocks is compared.
		if (Request.rfind("10 ", 0) == 0 && (Requests.empty() || Requests.back() != Request))
		{
			Requests.push_back(Request);
		}
	}
	EXPECT_EQ(Requests, std::vector<std::string>(std::begin(FlashRequests), std::end(FlashRequests)));
	EXPECT_EQ(SubcommandOutputs(Device).back().substr(30), "30 01");
	// An upper bound in place of an exact count: four subcommands, plus at most 128 attempts for
	// each of the six blocks.
	EXPECT_LE(SubcommandOutputs(Device).size(), 4u + 6u * 128u);

	EXPECT_EQ(Right->ImuCalibration[0], 300);
	EXPECT_EQ(Right->ImuCalibration[11], 8);
	EXPECT_EQ(Right->StickCalibration.XMin, 0x250);
	EXPECT_EQ(Right->StickCalibration.XCenter, 0x7F0);
	EXPECT_EQ(Right->StickCalibration.YMax, 0xDC0);
	EXPECT_TRUE(SetupWarnings().empty()) << "no flash read gave up";
	// The waiting reports carry the button bytes 0, 1, 2 and so on. Going from 0 to 1 flips one
	// bit and from 1 to 2 flips two, which already makes three changes.
	EXPECT_GE(RunQueuedEvents(), 3) << "full reports read during set-up queue their events from the game thread";
}

// ---- Joy-Cons that do not answer ----

TEST_F(JoyconSetupTest, SilentJoyconHoldsSetupForABoundedTime)
{
	FDeviceId Device;
	const TSharedPtr<FJoyconAdapter> Left = AddQuietJoycon(false, Device);
	Bus().SetReplyBehaviourForAll(Device, FReplyBehaviour{EReplyMode::Silent});

	// Real elapsed time is measured here, since the point is how long the caller is held up. The
	// five seconds are a loose ceiling for slow machines, not the expected duration.
	const auto Start = std::chrono::steady_clock::now();
	Left->Initialize();
	const auto Elapsed = std::chrono::steady_clock::now() - Start;
	EXPECT_LT(Elapsed, std::chrono::seconds(5));

	// Three subcommands, a first flash read that gives up after 0.3 s of 100 ms attempts, the
	// other five skipped, and the player-light subcommand all the same.
	const std::vector<std::string> Outputs = SubcommandOutputs(Device);
	// Four subcommands and one to four flash attempts. The range allows for timing, as a slow
	// machine fits fewer attempts into the time limit.
	ASSERT_GE(Outputs.size(), 5u);
	ASSERT_LE(Outputs.size(), 8u);
	EXPECT_EQ(Outputs[0].substr(30), "48 01");
	EXPECT_EQ(Outputs[1].substr(30), "40 01");
	EXPECT_EQ(Outputs[2].substr(30), "03 30");
	// The condition Index + 1 < size leaves out the last output, the closing subcommand, which is
	// checked separately.
	for (size_t Index = 3; Index + 1 < Outputs.size(); ++Index)
	{
		EXPECT_EQ(Outputs[Index].substr(30), FlashRequests[0]);
	}
	EXPECT_EQ(Outputs.back().substr(30), "30 01");

	const std::vector<std::wstring> Warnings = SetupWarnings();
	// One for each plain subcommand: 0x48, 0x40, 0x03 and 0x30. Flash attempts that time out do
	// not log this line.
	EXPECT_EQ(std::count(Warnings.begin(), Warnings.end(), L"Cmd read invalid response 0"), 4);
	EXPECT_EQ(Warnings.size(), 4u + 1u + 5u) << "one Warning for the read that gave up, one for each skipped read";
	EXPECT_EQ(Log.Count(TEXT("LogHIDInput"), TEXT("CMD response returned 49 bytes:")), 0);
	// The calibration is decoded and logged even when nothing was read, and comes out as zeros.
	EXPECT_TRUE(Log.Contains(TEXT("LogHIDInput"), ELogVerbosity::Log, TEXT("----- Stick Calibration X: 0x000 .. 0x000 .. 0x000")));
	for (int32 Word = 0; Word < 12; ++Word)
	{
		EXPECT_EQ(Left->ImuCalibration[Word], 0);
	}
	ExpectGreetingNotStarted(*Left);
}

TEST_F(JoyconSetupTest, FlashReadGivesUpAfter128Attempts)
{
	// The clock stands still, so only the number of attempts bounds the read; every attempt is
	// answered at once, never acknowledged.
	FPlatformTime::SetTestClock(500.0);
	FDeviceId Device;
	const TSharedPtr<FJoyconAdapter> Right = AddQuietJoycon(true, Device);
	Bus().SetReplyBehaviour(Device, 0x10, FReplyBehaviour{EReplyMode::Nack});

	Right->Initialize();

	const std::vector<std::string> Outputs = SubcommandOutputs(Device);
	// Three subcommands, 128 attempts at the first block and the closing subcommand, 132 in all.
	// The other five blocks send nothing.
	ASSERT_EQ(Outputs.size(), 3u + 128u + 1u);
	for (size_t Index = 3; Index < 3 + 128; ++Index)
	{
		// The first attempt is output 3, so Index - 2 numbers the attempts from 1 to 128.
		EXPECT_EQ(Outputs[Index].substr(30), FlashRequests[0]) << "attempt " << Index - 2;
	}
	EXPECT_EQ(Outputs.back().substr(30), "30 01");
	// The sizes are the length bytes of FlashRequests in decimal: 0x18 is 24, 0x12 is 18, 0x16 is
	// 22 and 0x1A is 26. The refusals themselves are not logged, so this list is complete.
	const std::vector<std::wstring> Expected = {
		L"Flash read at 0x6020 (24 bytes) gave up after 128 attempts",
		L"Skipped flash read at 0x603D (18 bytes): the Joy-Con did not answer an earlier one",
		L"Skipped flash read at 0x6080 (6 bytes): the Joy-Con did not answer an earlier one",
		L"Skipped flash read at 0x6086 (18 bytes): the Joy-Con did not answer an earlier one",
		L"Skipped flash read at 0x8010 (22 bytes): the Joy-Con did not answer an earlier one",
		L"Skipped flash read at 0x8026 (26 bytes): the Joy-Con did not answer an earlier one",
	};
	EXPECT_EQ(SetupWarnings(), Expected);
	EXPECT_EQ(Right->StickCalibration.XCenter, 0);
	ExpectGreetingNotStarted(*Right);
}

TEST_F(JoyconSetupTest, UnacknowledgedReplyIsLoggedAndNotSentAgain)
{
	FDeviceId Device;
	const TSharedPtr<FJoyconAdapter> Right = AddQuietJoycon(true, Device);
	Bus().SetReplyBehaviour(Device, 0x40, FReplyBehaviour{EReplyMode::Nack});

	Right->Initialize();

	// Ten is the count of an undisturbed set-up, 3 + 6 + 1. A repeated 0x40 would make it eleven.
	EXPECT_EQ(SubcommandOutputs(Device).size(), 10u);
	bool bNackLogged = false;
	for (const std::wstring& Line : HIDLines(ELogVerbosity::Warning))
	{
		bNackLogged |= StartsWith(Line, L"Subcommand 0x40 nack (type 0): ");
	}
	EXPECT_TRUE(bNackLogged);
	EXPECT_TRUE(SetupWarnings().empty());
}

TEST_F(JoyconSetupTest, LateReplyIsAWarningAndSetupGoesOn)
{
	FDeviceId Device;
	const TSharedPtr<FJoyconAdapter> Right = AddQuietJoycon(true, Device);
	// The reply to the first subcommand comes after its read has stopped waiting, so the read
	// returns 0 bytes.
	Bus().SetReplyBehaviour(Device, 0x48, FReplyBehaviour{EReplyMode::Late, 5000});

	Right->Initialize();

	EXPECT_EQ(SetupWarnings(), std::vector<std::wstring>{L"Cmd read invalid response 0"});
	// The other three plain subcommands, 0x40, 0x03 and 0x30, still get their replies dumped.
	EXPECT_EQ(Log.Count(TEXT("LogHIDInput"), TEXT("CMD response returned 49 bytes:")), 3) << "nothing dumped for the missing reply";
	EXPECT_EQ(SubcommandOutputs(Device).size(), 10u);
	EXPECT_EQ(Right->StickCalibration.XMax, 0xE00);
}

// ---- Subcommands and reports ----

TEST_F(JoyconSetupTest, SubcommandWritesExactlyItsArguments)
{
	FDeviceId Device;
	const TSharedPtr<FJoyconAdapter> Right = AddQuietJoycon(true, Device);
	const uint8 Mac[6] = {0x98, 0xB6, 0xE9, 0x01, 0x02, 0xA3};
	Bus().SetMac(Device, Mac);

	// A null pointer with length 0 is how a subcommand without arguments is sent. The report then
	// ends at the subcommand id, 11 bytes long.
	Right->SendSubcommand(0x02, nullptr, 0);
	uint8 Arguments[JoyconProtocol::MaxSubcommandArguments];
	for (int32 Index = 0; Index < JoyconProtocol::MaxSubcommandArguments; ++Index)
	{
		// Each argument holds its own index, so the last byte of the report, 0x7F = 127, proves
		// that all 128 were written.
		Arguments[Index] = static_cast<uint8>(Index);
	}
	Right->SendSubcommand(0x30, Arguments, JoyconProtocol::MaxSubcommandArguments);

	const std::vector<VirtualHid::FOutputRecord> Outputs = Bus().SubcommandOutputs(Device);
	ASSERT_EQ(Outputs.size(), 2u);
	EXPECT_EQ(HexOf(Outputs[0].Bytes), "01 01 00 01 40 40 00 01 40 40 02");
	ASSERT_EQ(Outputs[1].Bytes.size(), 11u + 128u);
	EXPECT_EQ(HexOf(Outputs[1].Bytes.data(), 13), "01 02 00 01 40 40 00 01 40 40 30 00 01");
	EXPECT_EQ(Outputs[1].Bytes.back(), 0x7F);

	bool bInfoLogged = false;
	for (const std::wstring& Line : HIDLines(ELogVerbosity::Warning))
	{
		// The address must appear in the order it was set, 98 first. The rest of the line is not
		// compared.
		bInfoLogged |= StartsWith(Line, L"Device Info (FW version 3.72, Type: 2, Unk: 2, MAC: 98B6E90102A3, Unk10: ");
	}
	EXPECT_TRUE(bInfoLogged);
}

TEST_F(JoyconSetupTest, ReplyIsDumpedInRowsOfSixteenThenParsed)
{
	FDeviceId Device;
	const TSharedPtr<FJoyconAdapter> Right = AddQuietJoycon(true, Device);
	// With the Joy-Con silent, the injected report is the one reply available to the read.
	Bus().SetReplyBehaviourForAll(Device, FReplyBehaviour{EReplyMode::Silent});
	std::vector<uint8> Reply = Hex("21 00 8E 05 00 00 00 08 80 00 08 80 00 80 48");
	for (int32 Index = 15; Index < 49; ++Index)
	{
		// From offset 15 on, a byte's value equals its offset, so a dump row labelled 0x10 must
		// begin with 10. The 49 bytes make three full rows and one of a single byte.
		Reply.push_back(static_cast<uint8>(Index));
	}
	Bus().InjectReport(Device, Reply);
	const uint8 Argument = 0x01;

	Right->SendSubcommand(0x48, &Argument, 1);

	const std::vector<std::wstring> Expected = {
		L"CMD response returned 49 bytes:",
		L"\t0x00: 21008E0500000008800008800080480F",
		L"\t0x10: 101112131415161718191A1B1C1D1E1F",
		L"\t0x20: 202122232425262728292A2B2C2D2E2F",
		L"\t0x30: 30",
		L"Subcommand 0x48 ACK (type 0): 0F101112131415161718191A1B1C1D1E1F202122232425262728292A2B2C2D2E2F30",
	};
	EXPECT_EQ(Log.ExactTexts(TEXT("LogHIDInput")), Expected);
	// The header and four rows are logged at Log level. The parser's line is the sixth and is
	// logged as a Warning.
	EXPECT_EQ(HIDLines(ELogVerbosity::Log).size(), 5u);
	// The 05 at offset 3 of the reply reaches the button state, so a reply updates the input state
	// just as a streamed report does.
	EXPECT_EQ(Right->CurrentState.Buttons, 0x0005) << "the reply was parsed";
}

TEST_F(JoyconSetupTest, DumpBytesWritesAHeaderAndOneLinePerRow)
{
	// Seventeen bytes are the smallest number that needs a second row, and the row's label must
	// then be 0x10. The leading 0A checks that digits are padded.
	const uint8 Bytes[17] = {0x0A, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xBC};
	DumpBytes(TEXT("Label"), Bytes, 17);
	// Length 0 gives the header and no row, even with a valid pointer.
	DumpBytes(TEXT("Empty"), Bytes, 0);
	const std::vector<std::wstring> Expected = {
		L"Label returned 17 bytes:",
		L"\t0x00: 0AFF0000000000000000000000000001",
		L"\t0x10: BC",
		L"Empty returned 0 bytes:",
	};
	EXPECT_EQ(HIDLines(ELogVerbosity::Log), Expected);
}

TEST_F(JoyconSetupTest, FailedWritesAreErrorsAndTheReplyIsReadAllTheSame)
{
	FDeviceId Device;
	const TSharedPtr<FJoyconAdapter> Right = AddQuietJoycon(true, Device);
	// Queued beforehand, because a write that fails brings no reply from the Joy-Con.
	Bus().InjectReport(Device, Hex("21 00 8E 00 00 00 00 08 80 00 08 80 00 80 30"));
	Bus().SetWritesFail(Device, true);
	const uint8 Argument = 0x01;

	Right->SendSubcommand(0x30, &Argument, 1);
	const uint8 Rumble[9] = {0, 0, 1, 0, 0, 0, 1, 0, 0};
	EXPECT_FALSE(Right->WriteReport(0x10, Rumble, 9));

	EXPECT_EQ(HIDLines(ELogVerbosity::Error),
		(std::vector<std::wstring>{L"Failed to write command 0x01, result was -1", L"Failed to write command 0x10, result was -1"}));
	EXPECT_EQ(Log.Count(TEXT("LogHIDInput"), TEXT("CMD response returned 15 bytes:")), 1);
	EXPECT_EQ(Log.Count(TEXT("LogHIDInput"), TEXT("Subcommand 0x30 ACK (type 0): ")), 1);
	// The counter moves on even though the write of the subcommand failed.
	EXPECT_EQ(Right->PacketCounter, 1);

	Bus().SetWritesFail(Device, false);
	EXPECT_TRUE(Right->WriteReport(0x10, Rumble, 9));
	// The one entry is the second call: the failed write left no record. The nine bytes follow the
	// id unchanged, without a counter being put in.
	EXPECT_EQ(OutputsHex(Device, 0x10), std::vector<std::string>{"10 00 00 01 00 00 00 01 00 00"});
	EXPECT_EQ(Right->PacketCounter, 1) << "a rumble report does not count";
}

TEST_F(JoyconSetupTest, ReplyReadErrorIsAWarningWithTheResult)
{
	FDeviceId Device;
	const TSharedPtr<FJoyconAdapter> Right = AddQuietJoycon(true, Device);
	// An unplugged device fails both the write and the read that follows it, so one call produces
	// an Error and a Warning.
	Bus().Unplug(Device);
	const uint8 Argument = 0x01;

	Right->SendSubcommand(0x40, &Argument, 1);

	EXPECT_EQ(HIDLines(ELogVerbosity::Error), std::vector<std::wstring>{L"Failed to write command 0x01, result was -1"});
	// The result tells the causes apart: -1 is a failed read, while a reply that did not come in
	// time gives 0.
	EXPECT_EQ(HIDLines(ELogVerbosity::Warning), std::vector<std::wstring>{L"Cmd read invalid response -1"});
	EXPECT_TRUE(HIDLines(ELogVerbosity::Log).empty());
}

using JoyconSetupDeathTest = JoyconSetupTest;

// GoogleTest runs suites whose names end in DeathTest before the others, which is why the fixture
// has an alias here.
TEST_F(JoyconSetupDeathTest, SubcommandLimitsAreInvariants)
{
	// In this style the child process starts the test binary again and runs this test from the
	// top, so the adapter is opened anew there and no threads are carried over by a fork.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const TSharedPtr<FJoyconAdapter> Right = AddAndOpen(true);
	// One element more than the limit, so the call with too many arguments still passes a buffer
	// of the length it states.
	uint8 Arguments[JoyconProtocol::MaxSubcommandArguments + 1] = {};
	// This must match the text of the checked condition character by character; rewording the
	// condition in the adapter means changing it here. HasSubstr is needed because a plain string
	// would be taken as a regular expression, where the brackets and bars have a meaning.
	const std::string PacketText =
		"((SubcommandPacket == nullptr) && (SubcommandPacketLength == 0)) || ((SubcommandPacket != nullptr) && (SubcommandPacketLength > 0))";
	EXPECT_DEATH(Right->SendSubcommand(0x30, Arguments, JoyconProtocol::MaxSubcommandArguments + 1),
		::testing::HasSubstr("SubcommandPacketLength <= 0x80"));
	EXPECT_DEATH(Right->SendSubcommand(0x30, nullptr, 1), ::testing::HasSubstr(PacketText));
	// Pointer and length have to agree: a null pointer with a length and a pointer with length 0
	// are both refused.
	EXPECT_DEATH(Right->SendSubcommand(0x30, Arguments, 0), ::testing::HasSubstr(PacketText));
	// The report writer is public too: it checks its length before it copies anything.
	const std::string LengthText = "ArgumentsLength >= 0 && ArgumentsLength <= MaxSubcommandArguments";
	EXPECT_DEATH(Right->WriteSubcommandReport(0x30, Arguments, JoyconProtocol::MaxSubcommandArguments + 1),
		::testing::HasSubstr(LengthText));
	// The lower bound matters because the length is signed; -1 would pass a check of the upper
	// limit alone.
	EXPECT_DEATH(Right->WriteSubcommandReport(0x30, Arguments, -1), ::testing::HasSubstr(LengthText));
}
