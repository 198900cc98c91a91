// Input reports: what each byte of 0x21, 0x30 and 0x31 becomes in the adapter's state, the stick
// normalisation and motion scaling, the reply log lines, and the event closures of 0x30 reports.
#include "PluginTestFixtures.h"

#include "DeviceTestFixtures.h"
#include "HIDInputDevice.h"

#include <bit>
#include <cmath>
#include <limits>

using namespace LinkTest;

namespace
{
	// Feeds raw bytes straight to ParseReport, so most tests here need no device traffic. A 0x30
	// report leaves a closure on the shared GGameThreadEvents queue, so a test that parses one
	// must also empty that queue, or a later count would include it.
	class JoyconReportsTest : public FJoyconLinkTest
	{
	protected:
		void Parse(FJoyconAdapter& Adapter, const FReportBuffer& Report)
		{
			Adapter.ParseReport(Report.Bytes, Report.Length);
		}

		void Parse(FJoyconAdapter& Adapter, std::string_view HexText)
		{
			Parse(Adapter, MakeReport(HexText));
		}

		// Closures on GGameThreadEvents, taken off without running them.
		static int32 CountAndDropQueuedEvents()
		{
			int32 Count = 0;
			FHIDInputClosure Closure;
			// Dequeue returns false once the queue is empty, which ends the loop. A dequeued
			// closure is overwritten by the next one or destroyed on return, so whatever it
			// captured is released without its events reaching a message handler.
			while (GGameThreadEvents.Dequeue(Closure))
			{
				++Count;
			}
			return Count;
		}
	};

	// Bytes 3, 4, 5 and both sticks all differ, so a wrong byte choice shows.
	constexpr std::string_view SideHeader = "00 8E A1 B2 C3 12 34 56 78 9A BC 00";
}

// Both sides parse the same bytes. The low button byte is byte 3 on the right and byte 5 on the
// left, with byte 4 as the high byte for both, giving 0xB2A1 and 0xB2C3. The right stick lies in
// bytes 9 to 11 and the left one in bytes 6 to 8.
TEST_F(JoyconReportsTest, EachSideTakesItsOwnButtonByteAndStickFromEveryHeaderReport)
{
	const TSharedPtr<FJoyconAdapter> Right = AddAndOpen(true);
	const TSharedPtr<FJoyconAdapter> Left = AddAndOpen(false);
	FPlatformTime::SetTestClock(40.0);

	for (const char* Id : {"21", "30", "31"})
	{
		SCOPED_TRACE(Id);
		const FReportBuffer Report = MakeReport(std::string(Id) + " " + std::string(SideHeader));
		// Without this reset, the values parsed for one id would still satisfy the checks for the
		// next id, even if that id were ignored.
		Right->CurrentState = FJoyconState();
		Left->CurrentState = FJoyconState();
		// The clock moves for each id, so LastReportTime matches only if this very report
		// refreshed it.
		FPlatformTime::AdvanceTestClock(1.0);

		Parse(*Right, Report);
		Parse(*Left, Report);

		EXPECT_EQ(Right->CurrentState.Buttons, 0xB2A1);
		// Two 12-bit values share three bytes. For 78 9A BC, X is 0x78 plus the low half of 0x9A
		// shifted up by 8, so 0xA78; Y is the high half of 0x9A plus 0xBC shifted up by 4, so
		// 0xBC9.
		EXPECT_EQ(Right->CurrentState.StickXRaw, 0xA78);
		EXPECT_EQ(Right->CurrentState.StickYRaw, 0xBC9);
		EXPECT_EQ(Left->CurrentState.Buttons, 0xB2C3);
		EXPECT_EQ(Left->CurrentState.StickXRaw, 0x412); // 12 34 56
		EXPECT_EQ(Left->CurrentState.StickYRaw, 0x563);
		for (FJoyconAdapter* Adapter : {Right.Get(), Left.Get()})
		{
			// Byte 2 is 0x8E on both sides: the upper half is the battery, 8, and the lower half
			// the connection info, 0xE.
			EXPECT_EQ(Adapter->CurrentState.Battery, 0x8);
			EXPECT_EQ(Adapter->CurrentState.ConnectionInfo, 0xE);
			EXPECT_EQ(Adapter->LastReportTime, FPlatformTime::Seconds());
		}
	}
	// The 0x30 pass queued closures for both adapters; they are dropped here so that they do not
	// outlive the test.
	CountAndDropQueuedEvents();
}

TEST_F(JoyconReportsTest, SnapshotHandsOverTheLatestParse)
{
	const TSharedPtr<FJoyconAdapter> Right = AddAndOpen(true);
	const FJoyconSnapshot Before = Right->GetLatestSnapshot();
	// Before any parse the snapshot holds a default state and time 0, so a reader can tell that no
	// report has arrived yet.
	ExpectSameState(Before.State, FJoyconState());
	EXPECT_EQ(Before.ReportTime, 0.0);

	FPlatformTime::SetTestClock(12.5);
	Parse(*Right, "30 00 8E A1 B2 C3 12 34 56 78 9A BC 00 00 10 00 00 00 00 3B 34");
	FPlatformTime::SetTestClock(13.5);
	// The 0x31 report replaces buttons, battery and time but carries no motion. The snapshot
	// therefore mixes the header of this report with the acceleration of the one before.
	Parse(*Right, "31 00 4E 05 00 00 00 00 00 00 00 00 00");

	const FJoyconSnapshot After = Right->GetLatestSnapshot();
	ExpectSameState(After.State, Right->CurrentState);
	EXPECT_EQ(After.ReportTime, 13.5);
	EXPECT_EQ(After.State.Buttons, 0x0005);
	EXPECT_EQ(After.State.Battery, 4);
	EXPECT_EQ(After.State.AccelRaw[0], 4096); // kept from the 0x30 report
	CountAndDropQueuedEvents();
}

// ---- Stick normalisation ----

namespace
{
	// One row of the stick table: a calibration, a raw position and the expected result. The same
	// row runs for both sides, so nothing in it may depend on the side.
	struct FStickCase
	{
		// Also becomes the suffix of the test name, so it must be unique in the table and made of
		// characters googletest accepts there, such as letters and digits.
		const char* Name;
		FJoyconStickCalibration Calibration; // XMin, XCenter, XMax, YMin, YCenter, YMax
		uint16 RawX;
		uint16 RawY;
		float ExpectedX;
		float ExpectedY;
		// Zero selects an exact comparison, for rows whose result must be precisely zero. The
		// other rows allow for single-precision rounding.
		float Tolerance; // 0: exact
	};

	// 0x200 .. 0x800 .. 0xE00 on both axes: spans of 0x600.
	constexpr FJoyconStickCalibration Factory{0x200, 0x800, 0xE00, 0x200, 0x800, 0xE00};
	// 3 / 20 is the single-precision 0.15 exactly.
	constexpr FJoyconStickCalibration Span20{2028, 2048, 2068, 2028, 2048, 2068};
	// 9 / 10 is the single-precision 0.9.
	constexpr FJoyconStickCalibration Span10{2038, 2048, 2058, 2038, 2048, 2058};
	// (237, 178) / 1976 has the magnitude of the next float above 0.15.
	constexpr FJoyconStickCalibration Span1976{72, 2048, 4024, 72, 2048, 4024};
	// The two halves of X have different spans, 0x100 below the centre and 0x400 above it. Raw
	// 0x780 is -0x80 / 0x100 = -0.5 and raw 0xA00 is 0x200 / 0x400 = 0.5, so each half must be
	// divided by its own span.
	constexpr FJoyconStickCalibration Lopsided{0x700, 0x800, 0xC00, 0x200, 0x800, 0xE00};
	constexpr FJoyconStickCalibration NoUpperX{0x200, 0x800, 0x800, 0x200, 0x800, 0xE00};
	constexpr FJoyconStickCalibration NoLowerX{0x800, 0x800, 0xE00, 0x200, 0x800, 0xE00};
	constexpr FJoyconStickCalibration AllZero{0, 0, 0, 0, 0, 0};

	// (mag - 0.15) * 1.3333334 / mag * x for x = 0.5.
	constexpr float HalfDeflection = 0.46666667f;
	// At a full diagonal both axes are 1 and the magnitude is about 1.414. The scaled length is
	// held at 1 and shared along the direction, so each axis becomes 1 / 1.414.
	constexpr float Diagonal = 0.70710677f;

	// Half deflection is (0xB00 - 0x800) / 0x600 = 0.5. The two zero-span rows differ on purpose:
	// 0x900 clamps to a centre with an upper span of 0, and both axes read zero although Y is at
	// its maximum; 0x700 clamps to a centre with an upper span of 0x600, so X is 0 and Y still
	// reaches 1.
	const FStickCase StickCases[] = {
		{"AtCentre", Factory, 0x800, 0x800, 0.f, 0.f, 0.f},
		{"MagnitudeExactlyDeadZone", Span20, 2051, 2048, 0.f, 0.f, 0.f},
		{"HalfRight", Factory, 0xB00, 0x800, HalfDeflection, 0.f, 1e-6f},
		{"HalfLeft", Factory, 0x500, 0x800, -HalfDeflection, 0.f, 1e-6f},
		{"HalfUp", Factory, 0x800, 0xB00, 0.f, HalfDeflection, 1e-6f},
		{"BelowMinimumIsMinusOne", Factory, 0x100, 0x800, -1.f, 0.f, 1e-6f},
		{"AboveMaximumIsPlusOne", Factory, 0xF00, 0x800, 1.f, 0.f, 1e-6f},
		{"FullDiagonalHasUnitLength", Factory, 0xE00, 0xE00, Diagonal, Diagonal, 1e-6f},
		{"MagnitudePointNineIsFullLength", Span10, 2057, 2048, 1.f, 0.f, 1e-6f},
		{"LopsidedLowerHalf", Lopsided, 0x780, 0x800, -HalfDeflection, 0.f, 1e-6f},
		{"LopsidedUpperHalf", Lopsided, 0xA00, 0x800, HalfDeflection, 0.f, 1e-6f},
		{"ZeroUpperSpanGivesZeroEvenWithYDeflected", NoUpperX, 0x900, 0xE00, 0.f, 0.f, 0.f},
		{"ZeroLowerSpanLeavesXAtZero", NoLowerX, 0x700, 0xE00, 0.f, 1.f, 1e-6f},
		{"UncalibratedStickReadsZero", AllZero, 0xE00, 0x100, 0.f, 0.f, 0.f},
	};

	// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
	// FStickCase. Without it a failing row would be printed as raw bytes.
	void PrintTo(const FStickCase& Case, std::ostream* Out) { *Out << Case.Name; }

	class JoyconStickTest : public JoyconReportsTest, public ::testing::WithParamInterface<FStickCase>
	{
	};
}

TEST_P(JoyconStickTest, NormalisesAndDeadZonesTheStick)
{
	const FStickCase& Case = GetParam();
	for (const bool bRight : {true, false})
	{
		SCOPED_TRACE(bRight ? "right" : "left");
		const TSharedPtr<FJoyconAdapter> Adapter = AddAndOpen(bRight);
		// Overwrites whatever opening the adapter stored, so the row alone decides the scaling. It
		// must happen before the parse, which normalises the stick at once.
		Adapter->StickCalibration = Case.Calibration;

		// A 0x31 report is enough for the stick and queues no closure, so this test has no queue
		// to empty.
		FReportBuffer Report = MakeReport("31 00 8E 00 00 00 00 00 00 00 00 00 00");
		// Only the stick of the side under test is written; the other one stays at zero bytes. An
		// adapter that read the wrong stick would fail the raw checks below.
		PutStick(Report.Bytes + (bRight ? 9 : 6), Case.RawX, Case.RawY);
		Adapter->ParseReport(Report.Bytes, Report.Length);

		const FJoyconState& State = Adapter->CurrentState;
		EXPECT_EQ(State.StickXRaw, Case.RawX) << "the raw value is kept unclamped";
		EXPECT_EQ(State.StickYRaw, Case.RawY);
		if (Case.Tolerance == 0.f)
		{
			EXPECT_EQ(State.Stick.X, Case.ExpectedX);
			EXPECT_EQ(State.Stick.Y, Case.ExpectedY);
		}
		else
		{
			EXPECT_NEAR(State.Stick.X, Case.ExpectedX, Case.Tolerance);
			EXPECT_NEAR(State.Stick.Y, Case.ExpectedY, Case.Tolerance);
		}
		// Holds for each row, whatever its tolerance: the normalised stick may not be longer than
		// 1. A not-a-number component would also fail here, since comparisons with it are false.
		EXPECT_LE(std::sqrt(State.Stick.X * State.Stick.X + State.Stick.Y * State.Stick.Y), 1.f + 1e-6f);
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, JoyconStickTest, ::testing::ValuesIn(StickCases),
	[](const ::testing::TestParamInfo<FStickCase>& Info) { return std::string(Info.param.Name); });

// Counterpart of the row that sits exactly on the dead zone and reads zero. One float step above
// 0.15 the stick must already move, but by about 1e-8 only: the output grows from zero at the edge
// instead of jumping to 0.15.
TEST_F(JoyconReportsTest, MagnitudeJustAboveTheDeadZoneGivesATinyStick)
{
	const TSharedPtr<FJoyconAdapter> Right = AddAndOpen(true);
	Right->StickCalibration = Span1976;
	FReportBuffer Report = MakeReport("31 00 8E 00 00 00 00 00 00 00 00 00 00");
	// The offsets from the centre are the raw deflections themselves: 237 / 1976 is about 0.120
	// and 178 / 1976 about 0.090, whose magnitude is just over 0.15.
	PutStick(Report.Bytes + 9, 2048 + 237, 2048 + 178);
	Parse(*Right, Report);

	const FVector2D Stick = Right->CurrentState.Stick;
	EXPECT_GT(Stick.X, 0.f);
	EXPECT_GT(Stick.Y, 0.f);
	EXPECT_LT(Stick.X, 1e-6f);
	EXPECT_LT(Stick.Y, 1e-6f);
	EXPECT_GT(Stick.X, Stick.Y) << "the stick keeps the direction of (237, 178)";
}

TEST_F(JoyconReportsTest, WrappedCalibrationNeverGivesANotANumberStick)
{
	// A minimum that wrapped above a zero upper span: the clamped X sits at 0xFF00, far above the
	// centre, and the upper span is 0, so x is infinite. The stick reads full deflection that way.
	const TSharedPtr<FJoyconAdapter> Right = AddAndOpen(true);
	Right->StickCalibration = FJoyconStickCalibration{0xFF00, 0x100, 0x100, 0x200, 0x800, 0xE00};
	// Y at its centre, at its maximum, and below its minimum of 0x200, where it is clamped.
	// Together with an infinite X these are the inputs that could turn into infinity divided by
	// infinity.
	for (const uint16 RawY : {uint16(0x800), uint16(0xE00), uint16(0x100)})
	{
		SCOPED_TRACE(RawY);
		FReportBuffer Report = MakeReport("31 00 8E 00 00 00 00 00 00 00 00 00 00");
		PutStick(Report.Bytes + 9, 0x050, RawY);
		Parse(*Right, Report);
		const FVector2D Stick = Right->CurrentState.Stick;
		EXPECT_TRUE(std::isfinite(Stick.X) && std::isfinite(Stick.Y));
		EXPECT_NEAR(std::sqrt(Stick.X * Stick.X + Stick.Y * Stick.Y), 1.f, 1e-6f);
		// Only with Y centred is the split between the axes pinned down exactly. For the deflected
		// positions the test asks just for finite values and a length of 1.
		if (RawY == 0x800)
		{
			EXPECT_EQ(Stick.X, 1.f);
			EXPECT_EQ(Stick.Y, 0.f);
		}
	}
}

// ---- Motion ----

namespace
{
	// One row of the motion table: origins, the raw words of the first sample and the scaled
	// result. As with the sticks, each row runs for both sides.
	struct FMotionCase
	{
		const char* Name;
		// Words 0 to 2 are the accelerometer origins and words 6 to 8 the gyro origins. They
		// change the divisor and are not subtracted from the reading: with origin 300, a raw 16084
		// is 16084 * 4 / (16384 - 300) = 4 g, or 39.2.
		int16 Calibration[12];
		int16 AccelWords[3];
		// The gyro divisor is 13371 minus the origin. With origin 371 a raw 13000 is exactly full
		// scale, and with origin -629 it takes a raw 14000.
		int16 GyroWords[3];
		float ExpectedAccel[3];
		float ExpectedGyro[3];
		// For rows where the order of roundings matters, or where an axis must match the result of
		// origin 0 to the last bit.
		bool bExactBits = false; // else within 4 ULP
	};

	constexpr float GyroFullScale = 16.336281f; // 936 degrees per second in radians

	// Words 3 to 5 and 9 to 11 hold the factory sensitivities; the scaling must not use them.
	const FMotionCase MotionCases[] = {
		{"ZeroOrigins",
			{0, 0, 0, 0x4000, 0x4000, 0x4000, 0, 0, 0, 0x343B, 0x343B, 0x343B},
			{4096, 16384, -4096}, {13371, 0, -13371},
			{9.8f, 39.2f, -9.8f}, {GyroFullScale, 0.f, -GyroFullScale}},
		{"OriginsPerAxis",
			{300, -1, 384, 0x4000, 0x4000, 0x4000, 371, 0, -629, 0x343B, 0x343B, 0x343B},
			{16084, 16385, 16000}, {13000, 13371, 14000},
			{39.2f, 39.2f, 39.2f}, {GyroFullScale, GyroFullScale, GyroFullScale}},
		// A word at the scale's base would make its divisor 0: that axis scales as from origin 0.
		{"AccelWordAtTheBase",
			{16384, 0, 0, 0x4000, 0x4000, 0x4000, 0, 0, 0, 0x343B, 0x343B, 0x343B},
			{4096, 4096, -16384}, {13371, 0, 0},
			{9.8f, 9.8f, -39.2f}, {GyroFullScale, 0.f, 0.f}, true},
		{"GyroWordAtTheBase",
			{0, 0, 0, 0x4000, 0x4000, 0x4000, 0, 13371, 0, 0x343B, 0x343B, 0x343B},
			{4096, 0, 0}, {13371, 13371, -13371},
			{9.8f, 0.f, 0.f}, {GyroFullScale, GyroFullScale, -GyroFullScale}, true},
		// Single precision for the accelerometer; a double quotient rounded once for the gyro.
		{"PrecisionOfEachStep",
			{300, 0, 0, 0x4000, 0x4000, 0x4000, 0, 0, 0, 0x343B, 0x343B, 0x343B},
			{5, 0, 0}, {5, 13371, 0},
			{0x1.8f4fc8p-7f, 0.f, 0.f}, {0x1.905976p-8f, 0x1.056168p+4f, 0.f}, true},
	};

	uint32 FloatBits(float Value)
	{
		// Comparing bits is stricter than comparing floats: 0.f and -0.f are equal as floats but
		// differ here.
		return std::bit_cast<uint32>(Value);
	}

	void PrintTo(const FMotionCase& Case, std::ostream* Out) { *Out << Case.Name; }

	class JoyconMotionTest : public JoyconReportsTest, public ::testing::WithParamInterface<FMotionCase>
	{
	};
}

TEST_P(JoyconMotionTest, ScalesTheFirstSampleWithTheCalibrationOrigins)
{
	const FMotionCase& Case = GetParam();
	for (const bool bRight : {true, false})
	{
		SCOPED_TRACE(bRight ? "right" : "left");
		const TSharedPtr<FJoyconAdapter> Adapter = AddAndOpen(bRight);
		// Replaces all twelve words before the parse, because the scaling happens while the report
		// is parsed and not when the state is read.
		std::memcpy(Adapter->ImuCalibration, Case.Calibration, sizeof(Case.Calibration));

		// A second motion sample of other values follows the first; it is not read.
		FReportBuffer Report = MakeReport("30 00 8E 00 00 00 00 00 00 00 00 00 00");
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			// The first sample has its accelerometer words at bytes 13, 15 and 17 and its gyro
			// words at 19, 21 and 23. The second sample starts 12 bytes later, at 25.
			PutInt16LE(Report.Bytes + 13 + 2 * Axis, Case.AccelWords[Axis]);
			PutInt16LE(Report.Bytes + 19 + 2 * Axis, Case.GyroWords[Axis]);
			PutInt16LE(Report.Bytes + 25 + 2 * Axis, 1234);
			PutInt16LE(Report.Bytes + 31 + 2 * Axis, -1234);
		}
		// The text above covers just the 13 header bytes. 13 + 3 * 12 = 49 makes the length
		// include three motion samples, so that the words written above count as part of the
		// report.
		Report.Length = 49;
		Adapter->ParseReport(Report.Bytes, Report.Length);

		const FJoyconState& State = Adapter->CurrentState;
		const float Accel[3] = {State.Accel.X, State.Accel.Y, State.Accel.Z};
		const float Gyro[3] = {State.Gyro.X, State.Gyro.Y, State.Gyro.Z};
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			SCOPED_TRACE(Axis);
			EXPECT_EQ(State.AccelRaw[Axis], Case.AccelWords[Axis]);
			EXPECT_EQ(State.GyroRaw[Axis], Case.GyroWords[Axis]);
			if (Case.bExactBits)
			{
				EXPECT_EQ(FloatBits(Accel[Axis]), FloatBits(Case.ExpectedAccel[Axis])) << Accel[Axis];
				EXPECT_EQ(FloatBits(Gyro[Axis]), FloatBits(Case.ExpectedGyro[Axis])) << Gyro[Axis];
			}
			else
			{
				EXPECT_FLOAT_EQ(Accel[Axis], Case.ExpectedAccel[Axis]);
				EXPECT_FLOAT_EQ(Gyro[Axis], Case.ExpectedGyro[Axis]);
			}
		}
	}
	CountAndDropQueuedEvents();
}

INSTANTIATE_TEST_SUITE_P(Cases, JoyconMotionTest, ::testing::ValuesIn(MotionCases),
	[](const ::testing::TestParamInfo<FMotionCase>& Info) { return std::string(Info.param.Name); });

TEST_F(JoyconReportsTest, AccelerometerConstantsAreExactInSinglePrecision)
{
	const TSharedPtr<FJoyconAdapter> Right = AddAndOpen(true);
	// The acceleration words are little-endian: 00 10 is 4096, 00 40 is 16384 and 00 F0 is -4096,
	// which stand for 1 g, 4 g and -1 g.
	Parse(*Right, "30 00 8E 00 00 00 00 00 00 00 00 00 00 00 10 00 40 00 F0 3B 34");
	// EXPECT_EQ on purpose: the ZeroOrigins row accepts a few units in the last place for the same
	// readings, while this test accepts none.
	EXPECT_EQ(Right->CurrentState.Accel.X, 9.8f);
	EXPECT_EQ(Right->CurrentState.Accel.Y, 39.2f);
	EXPECT_EQ(Right->CurrentState.Accel.Z, -9.8f);
	CountAndDropQueuedEvents();
}

// A 0x30 report too short to hold motion still counts as a full report: it clears the old motion
// instead of keeping it, as a 0x31 report would, and it queues a closure too.
TEST_F(JoyconReportsTest, ShortFullReportReadsItsMissingMotionAsZero)
{
	const TSharedPtr<FJoyconAdapter> Left = AddAndOpen(false);
	Parse(*Left, "30 00 8E 00 00 01 00 00 00 00 00 00 00 00 10 00 10 00 10 3B 34 3B 34 3B 34");
	// Makes sure there is motion to lose; otherwise the zeros checked below would prove nothing.
	ASSERT_EQ(Left->CurrentState.AccelRaw[0], 4096);

	Parse(*Left, "30 00 8E 00 00 02 00 00 00 00 00 00 00"); // 13 bytes: the header only
	EXPECT_EQ(Left->CurrentState.Buttons, 0x0002);
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		EXPECT_EQ(Left->CurrentState.AccelRaw[Axis], 0);
		EXPECT_EQ(Left->CurrentState.GyroRaw[Axis], 0);
	}
	EXPECT_EQ(Left->CurrentState.Accel, FVector(0.f, 0.f, 0.f));
	EXPECT_EQ(Left->CurrentState.Gyro, FVector(0.f, 0.f, 0.f));
	EXPECT_EQ(CountAndDropQueuedEvents(), 2);
}

// ---- Ids ----

TEST_F(JoyconReportsTest, UnknownIdsChangeNothing)
{
	// Sets up a state with non-zero buttons, motion and time, then sends ids next to the known
	// ones, such as 20 and 22 around 21. Their bytes differ from that state in most fields, so an
	// id that was decoded by mistake would show.
	const TSharedPtr<FJoyconAdapter> Right = AddAndOpen(true);
	FPlatformTime::SetTestClock(7.0);
	Parse(*Right, "30 00 8E 01 00 00 00 00 00 00 08 80 00 00 10 00 00 00 00 3B 34");
	ASSERT_EQ(CountAndDropQueuedEvents(), 1);
	const FJoyconState Current = Right->CurrentState;
	const FJoyconState Previous = Right->PreviousState;
	Log.Clear();

	FPlatformTime::SetTestClock(8.0);
	for (const char* Id : {"3F", "00", "01", "10", "20", "22", "2F", "32", "3D", "80", "FF"})
	{
		SCOPED_TRACE(Id);
		Parse(*Right, std::string(Id) + " 00 4E FF FF FF FF FF FF FF FF FF 00 80 02 FF FF FF FF FF FF");
		ExpectSameState(Right->CurrentState, Current);
		ExpectSameState(Right->PreviousState, Previous);
		// The clock already stands at 8.0, so a value of 7.0 shows that an ignored report does not
		// count as a sign of life either.
		EXPECT_EQ(Right->LastReportTime, 7.0);
		EXPECT_EQ(Right->GetLatestSnapshot().ReportTime, 7.0);
	}
	EXPECT_EQ(CountAndDropQueuedEvents(), 0);
	EXPECT_EQ(Log.Count(TEXT("LogHIDInput")), 0);
}

// Follows the two states apart. CurrentState takes the header of each known report, while
// PreviousState moves on only with a 0x30 report, because it is what the next closure compares
// against.
TEST_F(JoyconReportsTest, ReportsBetweenFullReportsRefreshTheHeaderButQueueNothing)
{
	const TSharedPtr<FJoyconAdapter> Right = AddAndOpen(true);
	FPlatformTime::SetTestClock(100.0);
	Parse(*Right, "30 00 8E 01 00 00 00 00 00 00 08 80 00 00 10 00 00 00 00 3B 34 00 00 00 00");
	const FJoyconState First = Right->CurrentState;
	ExpectSameState(Right->PreviousState, First);
	EXPECT_EQ(CountAndDropQueuedEvents(), 1);

	FPlatformTime::SetTestClock(101.0);
	// The bytes after the header would read as an acceleration of 8192 in a 0x30 report. Here they
	// must be ignored, so 4096 stays.
	Parse(*Right, "31 00 4E 02 00 00 00 00 00 00 08 80 00 00 20 00 00 00 00");
	EXPECT_EQ(Right->CurrentState.Buttons, 0x0002);
	EXPECT_EQ(Right->CurrentState.Battery, 4);
	EXPECT_EQ(Right->LastReportTime, 101.0);
	EXPECT_EQ(Right->CurrentState.AccelRaw[0], 4096) << "motion stays that of the last 0x30 report";
	EXPECT_EQ(Right->CurrentState.Accel, First.Accel);
	ExpectSameState(Right->PreviousState, First);

	FPlatformTime::SetTestClock(102.0);
	Parse(*Right, "21 00 2E 04 00 00 00 00 00 00 08 80 00 80 30");
	EXPECT_EQ(Right->CurrentState.Buttons, 0x0004);
	EXPECT_EQ(Right->CurrentState.Battery, 2);
	EXPECT_EQ(Right->LastReportTime, 102.0);
	EXPECT_EQ(Right->CurrentState.GyroRaw[0], 13371);
	ExpectSameState(Right->PreviousState, First);
	EXPECT_EQ(CountAndDropQueuedEvents(), 0);
}

// ---- Reply log lines ----

namespace
{
	// A raw 0x21 report and the log lines it must produce, in order. Byte 13 is the acknowledge
	// byte, byte 14 the subcommand and the data starts at byte 15.
	struct FReplyCase
	{
		const char* Name;
		const char* Report;
		std::vector<std::wstring> Lines;
	};

	// The top bit of byte 13 tells ACK from nack and the other seven bits are the type: 0x90 is an
	// ACK of type 16, 0x03 a nack of type 3. In the first row the report ends before the
	// subcommand, which then reads as 0x00. The device info line needs both subcommand 0x02 and an
	// ACK; there C8 48 becomes version 200.72.
	const FReplyCase ReplyCases[] = {
		{"ShorterThanItsAck", "21 00 8E 00 00 00 00 08 80 00 08 80 00 80", {L"Subcommand 0x00 ACK (type 0): "}},
		{"AckWithoutData", "21 00 8E 00 00 00 00 08 80 00 08 80 00 80 30", {L"Subcommand 0x30 ACK (type 0): "}},
		{"NackWithoutData", "21 00 8E 00 00 00 00 08 80 00 08 80 00 00 30", {L"Subcommand 0x30 nack (type 0): "}},
		{"NackKeepsItsType", "21 00 8E 00 00 00 00 08 80 00 08 80 00 03 48 0A FF", {L"Subcommand 0x48 nack (type 3): 0AFF"}},
		{"FlashReplyData", "21 00 8E 00 00 00 00 08 80 00 08 80 00 90 10 20 60 00 00 18 0A FF",
			{L"Subcommand 0x10 ACK (type 16): 20600000180AFF"}},
		{"DeviceInfo", "21 00 8E 00 00 00 00 08 80 00 08 80 00 82 02 C8 48 02 02 11 22 33 AB CD EF FF 01",
			{L"Subcommand 0x02 ACK (type 2): C8480202112233ABCDEFFF01",
				L"Device Info (FW version 200.72, Type: 2, Unk: 2, MAC: 112233ABCDEF, Unk10: 255, Unk11: 1)"}},
		{"DeviceInfoNotAcknowledged", "21 00 8E 00 00 00 00 08 80 00 08 80 00 02 02 C8 48 02 02 11 22 33 AB CD EF FF 01",
			{L"Subcommand 0x02 nack (type 2): C8480202112233ABCDEFFF01"}},
	};

	void PrintTo(const FReplyCase& Case, std::ostream* Out) { *Out << Case.Name; }

	class JoyconReplyLinesTest : public JoyconReportsTest, public ::testing::WithParamInterface<FReplyCase>
	{
	};
}

TEST_P(JoyconReplyLinesTest, WritesTheReplyLinesAsWarnings)
{
	const FReplyCase& Case = GetParam();
	const TSharedPtr<FJoyconAdapter> Left = AddAndOpen(false);
	Parse(*Left, Case.Report);

	EXPECT_EQ(HIDLines(ELogVerbosity::Warning), Case.Lines);
	// Counts the lines of the category at any verbosity, so an extra line at another level fails
	// the test as well.
	EXPECT_EQ(Log.Count(TEXT("LogHIDInput")), static_cast<int32>(Case.Lines.size()));
	EXPECT_EQ(CountAndDropQueuedEvents(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, JoyconReplyLinesTest, ::testing::ValuesIn(ReplyCases),
	[](const ::testing::TestParamInfo<FReplyCase>& Info) { return std::string(Info.param.Name); });

TEST_F(JoyconReportsTest, ReplyLinesFollowTheCategoryVerbosity)
{
	const TSharedPtr<FJoyconAdapter> Right = AddAndOpen(true);
	// With the threshold at Error the warnings are dropped. The report is an acknowledged device
	// info reply, which would otherwise write two lines.
	LogHIDInput.SetVerbosity(ELogVerbosity::Error);
	Parse(*Right, "21 00 8E 07 00 00 00 08 80 00 08 80 00 82 02 03 48 02 02 11 22 33 44 55 66 01 01");
	// The category is shared by the tests, so it is restored right after the parse, before any
	// check.
	LogHIDInput.ResetToDefault();

	EXPECT_EQ(Log.Count(TEXT("LogHIDInput")), 0);
	EXPECT_EQ(Right->CurrentState.Buttons, 0x0007) << "the header is decoded at any verbosity";
}

// ---- Reading ----

TEST_F(JoyconReportsTest, ReadReportParsesWhatArrivesWithItsLength)
{
	VirtualHid::FDeviceId Device;
	const TSharedPtr<FJoyconAdapter> Right = AddAndOpen(true, &Device);
	Bus().InjectReport(Device, Hex("30 00 8E 00 00 00 00 00 00 00 08 80 00 00 10 00 10 00 10 3B 34 3B 34 3B 34"));
	// Only 13 bytes, after a report of 25. If ReadReport left old bytes in its buffer or passed on
	// a fixed length, the 4096 of the first report would show up again.
	Bus().InjectReport(Device, Hex("30 00 8E 03 00 00 00 00 00 00 08 80 00"));

	ASSERT_TRUE(Right->ReadReport(20));
	EXPECT_EQ(Right->CurrentState.AccelRaw[2], 4096);
	ASSERT_TRUE(Right->ReadReport(20));
	EXPECT_EQ(Right->CurrentState.Buttons, 0x0003);
	EXPECT_EQ(Right->CurrentState.AccelRaw[2], 0) << "bytes past a short report read as zero";
	EXPECT_EQ(CountAndDropQueuedEvents(), 2);
}

TEST_F(JoyconReportsTest, ReadReportWithoutAReportChangesNothing)
{
	VirtualHid::FDeviceId Device;
	const TSharedPtr<FJoyconAdapter> Right = AddAndOpen(true, &Device);
	FPlatformTime::SetTestClock(3.0);
	Parse(*Right, "30 00 8E 09 00 00 00 00 00 00 08 80 00 00 10 00 00 00 00 3B 34");
	ASSERT_EQ(CountAndDropQueuedEvents(), 1);
	const FJoyconState Current = Right->CurrentState;
	const FJoyconState Previous = Right->PreviousState;
	Log.Clear();
	FPlatformTime::SetTestClock(4.0);

	// Nothing was injected, so the read runs out of time; after the unplug it fails outright. Both
	// return false, and neither may touch the states, the report time, the event queue or the log.
	EXPECT_FALSE(Right->ReadReport(20)) << "time-out";
	Bus().Unplug(Device);
	EXPECT_FALSE(Right->ReadReport(20)) << "error";

	ExpectSameState(Right->CurrentState, Current);
	ExpectSameState(Right->PreviousState, Previous);
	EXPECT_EQ(Right->LastReportTime, 3.0);
	EXPECT_EQ(CountAndDropQueuedEvents(), 0);
	EXPECT_EQ(Log.Count(TEXT("LogHIDInput")), 0);
}

// ---- Event closures ----

namespace
{
	// Adds an input device with a recording handler, so that queued closures can run for real and
	// their events can be read back in order.
	class JoyconEventClosureTest : public JoyconReportsTest
	{
	protected:
		void SetUp() override
		{
			// The base fixture is set up first and torn down last, so the device and handler exist
			// only while the fixture below them does.
			JoyconReportsTest::SetUp();
			Handler = MakeShared<DeviceTest::FRecordingMessageHandler>();
			// Constructed directly: no scan, no adapters; only the message handler matters here.
			GHIDInputDevice = MakeShared<FHIDInputDevice>(Handler.ToSharedRef());
		}

		void TearDown() override
		{
			// The global pointer would otherwise keep the device, and with it the handler, alive
			// into the next test.
			GHIDInputDevice.Reset();
			Handler.Reset();
			JoyconReportsTest::TearDown();
		}

		TSharedPtr<DeviceTest::FRecordingMessageHandler> Handler;
	};
}

TEST_F(JoyconEventClosureTest, EachFullReportQueuesOneClosureComparingWithThePreviousFullReport)
{
	using DeviceTest::EEventKind;
	const TSharedPtr<FJoyconAdapter> Right = AddAndOpen(true);

	// Accel X words 4096 and 8192 tell the two 0x30 reports apart; 0x31 and 0x21 in between
	// carry buttons of their own that no event may compare against.
	Parse(*Right, "30 00 8E 01 00 00 00 00 00 00 08 80 00 00 10 00 00 00 00 3B 34");
	// This report and the next change CurrentState to buttons 0x0002 and 0x0004 but leave
	// PreviousState alone. A closure built from CurrentState as its old state would release 0x0004
	// instead of 0x0001.
	Parse(*Right, "31 00 8E 02 00 00 00 00 00 00 08 80 00");
	Parse(*Right, "21 00 8E 04 00 00 00 08 80 00 08 80 00 80 30");
	Parse(*Right, "30 00 8E 08 00 00 00 00 00 00 08 80 00 00 20 00 00 00 00 00 00");
	ExpectSameState(Right->PreviousState, Right->CurrentState);

	EXPECT_EQ(RunQueuedEvents(), 2);
	const std::vector<DeviceTest::FRecordedEvent>& Events = Handler->Events;
	// An assertion that stops the test, because the checks below index into the list.
	ASSERT_EQ(Events.size(), 5u);
	// First report against the all-zero state.
	EXPECT_EQ(Events[0].Kind, EEventKind::Pressed);
	EXPECT_EQ(Events[0].Key, "Gamepad_FaceButton_Bottom");
	EXPECT_EQ(Events[0].ControllerId, 0);
	EXPECT_EQ(Events[1].Kind, EEventKind::Motion);
	EXPECT_FLOAT_EQ(Events[1].Acceleration.X, 9.8f);
	EXPECT_FLOAT_EQ(Events[1].RotationRate.X, GyroFullScale);
	// Second report against the first: 0x0001 up, 0x0008 down; nothing of 0x0002 or 0x0004.
	EXPECT_EQ(Events[2].Kind, EEventKind::Released);
	EXPECT_EQ(Events[2].Key, "Gamepad_FaceButton_Bottom");
	EXPECT_EQ(Events[3].Kind, EEventKind::Pressed);
	EXPECT_EQ(Events[3].Key, "Gamepad_FaceButton_Left");
	EXPECT_EQ(Events[4].Kind, EEventKind::Motion);
	EXPECT_FLOAT_EQ(Events[4].Acceleration.X, 19.6f);
	// The second report carries zero gyro words, so a rate left over from the first report would
	// be caught.
	EXPECT_EQ(Events[4].RotationRate.X, 0.f);
	EXPECT_EQ(Events[4].ControllerId, 0);
}

TEST_F(JoyconEventClosureTest, ClosuresCarryTheirSideAndCopiesOfTheStates)
{
	using DeviceTest::EEventKind;
	TSharedPtr<FJoyconAdapter> Left = AddAndOpen(false);
	TSharedPtr<FJoyconAdapter> Right = AddAndOpen(true);

	Parse(*Left, "30 00 8E 00 00 02 00 00 00 00 00 00 00 00 10 00 00 00 00 00 00");
	Parse(*Right, "30 00 8E 02 00 00 00 00 00 00 00 00 00 00 20 00 00 00 00 00 00");
	// The adapters move on before the closures run; the closures keep what they copied.
	Parse(*Left, "31 00 8E 00 00 00 00 00 00 00 00 00 00");
	Parse(*Right, "31 00 8E 00 00 00 00 00 00 00 00 00 00");
	// Run while the pointers are still set, since the adapter to forget is passed in. The local
	// references go next, so the closures cannot lean on the ones held here.
	ForgetAdapter(Left);
	ForgetAdapter(Right);
	Left.Reset();
	Right.Reset();

	EXPECT_EQ(RunQueuedEvents(), 2);
	const std::vector<DeviceTest::FRecordedEvent>& Events = Handler->Events;
	ASSERT_EQ(Events.size(), 4u);
	// The same bit 0x0002 means a different key on each side: D-pad up with controller id 1 on the
	// left, the top face button with id 0 on the right. The closure must therefore carry the side
	// with it.
	EXPECT_EQ(Events[0].Key, "Gamepad_DPad_Up");
	EXPECT_EQ(Events[0].ControllerId, 1);
	EXPECT_EQ(Events[1].Kind, EEventKind::Motion);
	EXPECT_EQ(Events[1].ControllerId, 1);
	EXPECT_FLOAT_EQ(Events[1].Acceleration.X, 9.8f);
	EXPECT_EQ(Events[2].Key, "Gamepad_FaceButton_Top");
	EXPECT_EQ(Events[2].ControllerId, 0);
	EXPECT_EQ(Events[3].ControllerId, 0);
	EXPECT_FLOAT_EQ(Events[3].Acceleration.X, 19.6f);
}
