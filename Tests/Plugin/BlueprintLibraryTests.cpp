// UHIDInputBPLibrary: its reflection data and calls by name, the Joy-Con choice, GetJoyconState,
// PlayJoyconRumble through the rumble reports the Joy-Con receives, and FilterAccelerationHack.
#include "DeviceTestFixtures.h"
#include "HIDInputBPLibrary.h"
#include "ModuleTestSupport.h"

#include "CoreUObject.h"
#include "Kismet/BlueprintFunctionLibrary.h"

#include <cmath>
#include <limits>

using namespace DeviceTest;
using namespace ModuleTest;
using VirtualHid::Bus;
using VirtualHid::FDeviceDesc;
using VirtualHid::FDeviceId;

namespace
{
	// Pre-set against the not-connected answer: the flags are true where that answer is false, and
	// -7 lies outside the 0 to 1.875 that a battery nibble divided by eight can give.
	struct FJoyconStateOutputs
	{
		bool bLeftConnected = true;
		bool bRightConnected = true;
		float LeftBattery = -7.0f;
		float RightBattery = -7.0f;
		bool bRightInRing = true;
	};

	// Starts from values the function never writes, so every output must be written.
	FJoyconStateOutputs CallGetJoyconState()
	{
		FJoyconStateOutputs Out;
		UHIDInputBPLibrary::GetJoyconState(Out.bLeftConnected, Out.bRightConnected, Out.LeftBattery, Out.RightBattery, Out.bRightInRing);
		return Out;
	}

	void ExpectNothingConnected(const FJoyconStateOutputs& State)
	{
		EXPECT_FALSE(State.bLeftConnected);
		EXPECT_FALSE(State.bRightConnected);
		EXPECT_EQ(State.LeftBattery, 0.0f);
		EXPECT_EQ(State.RightBattery, 0.0f);
		EXPECT_FALSE(State.bRightInRing);
	}

	// Serves both outcomes: a call that did its work must replace these values, and a call that
	// found no right Joy-Con must leave them. All six vector components differ, so swapped outputs
	// would show.
	struct FFilterOutputs
	{
		bool Detected = true;
		float ResultAmount = 42.0f;
		FVector LP = FVector(-1.0f, -2.0f, -3.0f);
		FVector HP = FVector(-4.0f, -5.0f, -6.0f);
	};

	// FilterIndex selects state that stays on the adapter between calls, so the result depends on
	// earlier calls with the same index and on the test clock.
	FFilterOutputs CallFilter(int32 FilterIndex, float AlphaLP, float BetaHP)
	{
		FFilterOutputs Out;
		UHIDInputBPLibrary::FilterAccelerationHack(FilterIndex, AlphaLP, BetaHP, Out.Detected, Out.ResultAmount, Out.LP, Out.HP);
		return Out;
	}

	void ExpectUntouched(const FFilterOutputs& Out)
	{
		// A fresh object supplies the expected values, so the numbers are kept in one place.
		const FFilterOutputs Initial;
		EXPECT_TRUE(Out.Detected);
		EXPECT_EQ(Out.ResultAmount, Initial.ResultAmount);
		EXPECT_EQ(Out.LP, Initial.LP);
		EXPECT_EQ(Out.HP, Initial.HP);
	}

	// Single-precision rounding apart.
	void ExpectVectorNear(const FVector& Actual, const FVector& Expected)
	{
		EXPECT_NEAR(Actual.X, Expected.X, 1e-4f);
		EXPECT_NEAR(Actual.Y, Expected.Y, 1e-4f);
		EXPECT_NEAR(Actual.Z, Expected.Z, 1e-4f);
	}

	// Virtual Joy-Cons keep reporting in real time while the test clock stands still. A test
	// changes what the bus sends, waits until a parsed report shows it, and then calls the
	// library, which finds the device through GHIDInputDevice. Without the wait, a call could
	// still see the report from before the change.
	class BlueprintLibraryTest : public FDeviceTestBase
	{
	protected:
		void SetUp() override
		{
			FDeviceTestBase::SetUp();
			// Engine start-up: builds the recorded classes (once per process).
			ProcessNewlyLoadedUObjects();
			// A frozen clock stamps every report with the same time; the tests move it on.
			FPlatformTime::SetTestClock(StartTime);
		}

		// Waits, through the game thread's copy, until the adapter's latest parse satisfies Predicate.
		static bool WaitForSnapshot(FJoyconAdapter& Adapter, const std::function<bool(const FJoyconSnapshot&)>& Predicate)
		{
			// Takes a new snapshot on every try. A time-out comes back as false, so callers have
			// to check the result.
			return SpinUntil([&]() { return Predicate(Adapter.GetLatestSnapshot()); });
		}

		// Plugs in a Joy-Con, makes the device scan for it and waits for its first parsed report.
		FJoyconAdapter* AddJoycon(bool bRight, const std::string& Path, FDeviceId& OutId)
		{
			// The Joy-Con must be on the bus before the scan below, or the scan cannot find it.
			OutId = Bus().AddDevice(bRight ? FDeviceDesc::JoyconRight(Path) : FDeviceDesc::JoyconLeft(Path));
			if (!Device.IsValid())
			{
				Device = CreateDevice();
			}
			else
			{
				// Later Joy-Cons join the existing device, so adapters returned by earlier calls
				// stay in use beside the new one.
				Device->RescanDevices();
			}
			// A new adapter is expected at the end of the list. If the scan added none, the last
			// entry is an older Joy-Con, which the path comparison below catches.
			FJoyconAdapter* Adapter = JoyconAt(*Device, Device->Adapters.Num() - 1);
			if (Adapter == nullptr || Adapter->DevicePath != FString(Path.c_str()))
			{
				ADD_FAILURE() << "no adapter for " << Path;
				return nullptr;
			}
			// A report time of 0 means that nothing has been parsed yet. EXPECT is used because
			// ASSERT cannot return from a function that has a result.
			EXPECT_TRUE(WaitForSnapshot(*Adapter, [](const FJoyconSnapshot& Snapshot) { return Snapshot.ReportTime > 0.0; }));
			return Adapter;
		}

		// Stops a Joy-Con's reports and waits until the last of them has been parsed: once its buffer is
		// empty, a read begun after that means the parse before it is done.
		static void Quiesce(FDeviceId Id)
		{
			// Streaming has to stop first; otherwise the buffer could fill again after it was seen
			// empty.
			Bus().StopStreaming(Id);
			// One deadline covers both loops. It uses the steady clock because the test clock does
			// not move by itself.
			const auto Deadline = std::chrono::steady_clock::now() + VirtualHid::DefaultWaitTimeout;
			while (Bus().BufferedReports(Id) > 0)
			{
				ASSERT_LT(std::chrono::steady_clock::now(), Deadline);
				std::this_thread::yield();
			}
			// Counted only once the buffer is empty. Counted earlier, the awaited read could be
			// the one that fetched the last report, with its parse still to come.
			const int ReadsSoFar = Bus().ReadCalls(Id);
			while (Bus().ReadCalls(Id) <= ReadsSoFar)
			{
				ASSERT_LT(std::chrono::steady_clock::now(), Deadline);
				std::this_thread::yield();
			}
		}

		// Sets the nibbles and waits until a parse carrying them reached the game thread's copy.
		static void SetNibbles(FDeviceId Id, FJoyconAdapter& Adapter, uint8 Battery, uint8 Connection)
		{
			// The two values are set separately, so a report in between can carry the new battery
			// with the old connection. The predicate therefore asks for both in one snapshot.
			Bus().SetBattery(Id, Battery);
			Bus().SetConnection(Id, Connection);
			ASSERT_TRUE(WaitForSnapshot(Adapter, [Battery, Connection](const FJoyconSnapshot& Snapshot) {
				return Snapshot.State.Battery == Battery && Snapshot.State.ConnectionInfo == Connection;
			}));
		}

		// Sets the accelerometer words and returns the acceleration the parser made of them.
		static FVector SetAccel(FDeviceId Id, FJoyconAdapter& Adapter, int16 X, int16 Y, int16 Z)
		{
			VirtualHid::FMotionSample Sample;
			Sample.Accel[0] = X;
			Sample.Accel[1] = Y;
			Sample.Accel[2] = Z;
			Bus().SetMotion(Id, Sample);
			// Waits on the raw words, which are known exactly, and not on the scaled acceleration,
			// which the caller wants to learn.
			EXPECT_TRUE(WaitForSnapshot(Adapter, [X, Y, Z](const FJoyconSnapshot& Snapshot) {
				return Snapshot.State.AccelRaw[0] == X && Snapshot.State.AccelRaw[1] == Y && Snapshot.State.AccelRaw[2] == Z;
			}));
			// A newer report may have been parsed since the wait, but it carries the same words.
			return Adapter.GetLatestSnapshot().State.Accel;
		}

		// Well above 0, so a stamped report differs from one that never came. Offsets such as 0.5
		// and 1.0 add to it without rounding, which the one-second boundary test needs.
		static constexpr double StartTime = 1000.0;
	};

	struct FExpectedParm
	{
		const TCHAR* Name;
		EPropertyFlags Flags;
	};

	// Parms is in declaration order and is compared position by position.
	struct FExpectedFunction
	{
		const TCHAR* Name;
		EFunctionFlags Flags;
		std::vector<FExpectedParm> Parms;
	};

	constexpr EFunctionFlags CallableFlags = FUNC_Final | FUNC_Native | FUNC_Static | FUNC_Public | FUNC_BlueprintCallable;
	constexpr EPropertyFlags InParm = CPF_Parm | CPF_NativeAccessSpecifierPublic;
	constexpr EPropertyFlags OutParm = CPF_Parm | CPF_OutParm | CPF_NativeAccessSpecifierPublic;
	// The return value is listed as an out parameter as well, yet HIDInputSampleFunction is
	// expected without FUNC_HasOutParms.
	constexpr EPropertyFlags ReturnParm = CPF_Parm | CPF_OutParm | CPF_ReturnParm | CPF_NativeAccessSpecifierPublic;
}

TEST_F(BlueprintLibraryTest, ReflectionDescribesTheClassAndItsFiveFunctions)
{
	// The reflected name drops the leading U. The lookup works because SetUp has already built the
	// recorded classes.
	UClass* Class = FindObject<UClass>(nullptr, TEXT("/Script/HIDInput.HIDInputBPLibrary"));
	ASSERT_NE(Class, nullptr);
	EXPECT_EQ(Class, UHIDInputBPLibrary::StaticClass());
	EXPECT_EQ(Class->GetName(), FString(TEXT("HIDInputBPLibrary")));
	EXPECT_EQ(Class->GetSuperClass(), UBlueprintFunctionLibrary::StaticClass());
	EXPECT_FALSE(Class->HasAnyClassFlags(CLASS_Abstract));

	const std::vector<FExpectedFunction> Expected = {
		{TEXT("FilterAccelerationHack"), CallableFlags | FUNC_HasOutParms | FUNC_HasDefaults,
			{{TEXT("FilterIndex"), InParm}, {TEXT("AlphaLP"), InParm}, {TEXT("BetaHP"), InParm}, {TEXT("Detected"), OutParm},
				{TEXT("ResultAmount"), OutParm}, {TEXT("LP"), OutParm}, {TEXT("HP"), OutParm}}},
		{TEXT("GetJoyconState"), CallableFlags | FUNC_HasOutParms,
			{{TEXT("bLeftConnected"), OutParm}, {TEXT("bRightConnected"), OutParm}, {TEXT("LeftBattery"), OutParm},
				{TEXT("RightBattery"), OutParm}, {TEXT("bRightInRing"), OutParm}}},
		{TEXT("HIDInputSampleFunction"), CallableFlags, {{TEXT("Param"), InParm}, {TEXT("ReturnValue"), ReturnParm}}},
		{TEXT("InitializeJoycons"), CallableFlags, {}},
		{TEXT("PlayJoyconRumble"), CallableFlags,
			{{TEXT("bRightJoycon"), InParm}, {TEXT("Intensity"), InParm}, {TEXT("Frequency"), InParm}, {TEXT("Duration"), InParm}}},
	};
	for (const FExpectedFunction& Function : Expected)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Function.Name));
		UFunction* Found = Class->FindFunctionByName(FName(Function.Name));
		ASSERT_NE(Found, nullptr);
		// Whole flag words are compared, so an extra flag fails just like a missing one.
		EXPECT_EQ(uint32(Found->FunctionFlags), uint32(Function.Flags));
		// The description and the native entry point are looked up separately; a function with
		// only the first could be found but not run.
		EXPECT_NE(Class->FindNativeFunction(FName(Function.Name)), nullptr);

		std::vector<std::pair<FString, uint64>> Parms;
		// Parameters hang off the function as a linked list. The cast skips any field that is not
		// a property.
		for (UField* Field = Found->Children; Field != nullptr; Field = Field->Next)
		{
			if (UProperty* Property = Cast<UProperty>(Field))
			{
				Parms.emplace_back(Property->GetName(), uint64(Property->PropertyFlags));
			}
		}
		// Must stop the test on a mismatch, because the loop below indexes both lists with one
		// counter.
		ASSERT_EQ(Parms.size(), Function.Parms.size());
		for (size_t Index = 0; Index < Parms.size(); ++Index)
		{
			EXPECT_EQ(Parms[Index].first.GetStdString(), std::wstring(Function.Parms[Index].Name)) << "parameter " << Index;
			EXPECT_EQ(Parms[Index].second, uint64(Function.Parms[Index].Flags)) << "parameter " << Index;
		}
	}
}

TEST_F(BlueprintLibraryTest, FunctionsCalledByNameReadAndWriteTheirParameters)
{
	UClass* Class = UHIDInputBPLibrary::StaticClass();

	// The parameter block reaches the function through its reflected names, so this also checks
	// that parameters and results land in the right places, which a direct C++ call would not.
	FFunctionParmBlock Sample(Class->FindFunctionByName(FName(TEXT("HIDInputSampleFunction"))));
	Sample.Set<float>(FName(TEXT("Param")), 12.5f);
	Sample.Call();
	EXPECT_EQ(Sample.Get<float>(FName(TEXT("ReturnValue"))), -1.0f);

	FFunctionParmBlock Initialize(Class->FindFunctionByName(FName(TEXT("InitializeJoycons"))));
	// No device exists yet, so the call has nothing to work on and just has to return.
	Initialize.Call();

	FDeviceId RightId = VirtualHid::InvalidDeviceId;
	FJoyconAdapter* Right = AddJoycon(true, "/dev/hidraw-right", RightId);
	ASSERT_NE(Right, nullptr);
	SetNibbles(RightId, *Right, 9, 10);

	FFunctionParmBlock State(Class->FindFunctionByName(FName(TEXT("GetJoyconState"))));
	// Set to true beforehand, so the false read back below must have been written by the call.
	State.Set<bool>(FName(TEXT("bLeftConnected")), true);
	State.Call();
	EXPECT_FALSE(State.Get<bool>(FName(TEXT("bLeftConnected"))));
	EXPECT_TRUE(State.Get<bool>(FName(TEXT("bRightConnected"))));
	EXPECT_EQ(State.Get<float>(FName(TEXT("LeftBattery"))), 0.0f);
	// Battery 9 gives 9 / 8 = 1.125, which a float holds exactly.
	EXPECT_EQ(State.Get<float>(FName(TEXT("RightBattery"))), 1.125f);
	EXPECT_TRUE(State.Get<bool>(FName(TEXT("bRightInRing"))));

	const FVector Accel = SetAccel(RightId, *Right, 100, -200, 4096);
	FFunctionParmBlock Filter(Class->FindFunctionByName(FName(TEXT("FilterAccelerationHack"))));
	// Index 3 is new to this adapter, so the call primes it: LP becomes the current acceleration
	// and HP zero. Detected and ResultAmount start from other values to show that they are
	// written.
	Filter.Set<int32>(FName(TEXT("FilterIndex")), 3);
	Filter.Set<float>(FName(TEXT("AlphaLP")), 0.5f);
	Filter.Set<float>(FName(TEXT("BetaHP")), 0.5f);
	Filter.Set<bool>(FName(TEXT("Detected")), true);
	Filter.Set<float>(FName(TEXT("ResultAmount")), 9.0f);
	Filter.Call();
	EXPECT_FALSE(Filter.Get<bool>(FName(TEXT("Detected"))));
	EXPECT_EQ(Filter.Get<float>(FName(TEXT("ResultAmount"))), 0.0f);
	EXPECT_EQ(Filter.Get<FVector>(FName(TEXT("LP"))), Accel);
	EXPECT_EQ(Filter.Get<FVector>(FName(TEXT("HP"))), FVector(0.0f, 0.0f, 0.0f));
	EXPECT_TRUE(Right->FilterStates.Contains(3));

	// The Joy-Con has other rumble traffic, such as its greeting, so only requests after this
	// count may satisfy the wait.
	const size_t Before = RumbleRequests(RightId).size();
	FFunctionParmBlock Rumble(Class->FindFunctionByName(FName(TEXT("PlayJoyconRumble"))));
	Rumble.Set<bool>(FName(TEXT("bRightJoycon")), true);
	Rumble.Set<float>(FName(TEXT("Intensity")), 2.0f);
	Rumble.Set<float>(FName(TEXT("Frequency")), 77.0f);
	Rumble.Set<float>(FName(TEXT("Duration")), 0.5f);
	Rumble.Call();
	// FRumbleRequest takes the frequency first and the intensity second, the reverse of
	// PlayJoyconRumble.
	EXPECT_TRUE(WaitForRumbleAfter(RightId, Before, FRumbleRequest{77, 2}));
}

TEST(BlueprintLibraryFixed, SampleFunctionAlwaysReturnsMinusOne)
{
	// Infinity and NaN are included to show that the result does not depend on the parameter.
	const float Params[] = {0.0f, -0.0f, 1.0f, -1.0f, 3.4e38f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
	for (const float Param : Params)
	{
		EXPECT_EQ(UHIDInputBPLibrary::HIDInputSampleFunction(Param), -1.0f) << Param;
	}
}

TEST(TruncateToInt32, TruncatesTowardZeroAndMapsTheRestToTheMostNegative)
{
	// In C++ a plain cast of a float outside the int32 range is undefined, so the rows beyond the
	// range pin the function's own answer. INT32_MIN is also the correct result for exactly -2^31,
	// so a caller cannot tell that input from an unusable one.
	struct FCase
	{
		float Value;
		int32 Expected;
	};
	const FCase Cases[] = {
		{0.0f, 0},
		{-0.0f, 0},
		{1.9f, 1},
		{-1.9f, -1},
		{-0.5f, 0},
		{150.7f, 150},
		{2147483520.0f, 2147483520},   // the largest float below 2^31
		{-2147483648.0f, INT32_MIN},   // exactly -2^31: in range
		{2147483648.0f, INT32_MIN},    // 2^31: out of range
		{-2147483904.0f, INT32_MIN},   // the next float below -2^31
		{1e20f, INT32_MIN},
		{-1e20f, INT32_MIN},
		{std::numeric_limits<float>::infinity(), INT32_MIN},
		{-std::numeric_limits<float>::infinity(), INT32_MIN},
		{std::numeric_limits<float>::quiet_NaN(), INT32_MIN},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(TruncateToInt32(Case.Value), Case.Expected) << Case.Value;
	}
}

TEST_F(BlueprintLibraryTest, WithoutDeviceNothingIsConnectedAndNothingIsWritten)
{
	// The cases below mean something only if no device is left over from an earlier test.
	ASSERT_FALSE(GHIDInputDevice.IsValid());
	ExpectNothingConnected(CallGetJoyconState());

	// Unlike GetJoyconState, which writes every output even without a device, the filter leaves
	// its outputs as they were.
	ExpectUntouched(CallFilter(0, 0.5f, 0.5f));
	UHIDInputBPLibrary::PlayJoyconRumble(true, 1.0f, 100.0f, 0.5f);
	UHIDInputBPLibrary::PlayJoyconRumble(false, 1.0f, 100.0f, 0.5f);
	UHIDInputBPLibrary::InitializeJoycons();
	// InitializeJoycons does not create a device when there is none.
	EXPECT_FALSE(GHIDInputDevice.IsValid());
}

TEST_F(BlueprintLibraryTest, OnlyALeftJoyconLeavesTheRightSideEmptyWithoutFallingBack)
{
	FDeviceId LeftId = VirtualHid::InvalidDeviceId;
	FJoyconAdapter* Left = AddJoycon(false, "/dev/hidraw-left", LeftId);
	ASSERT_NE(Left, nullptr);
	// 10 is the value that means the ring on a right Joy-Con. Here the left one reports it, and
	// bRightInRing must still be false.
	SetNibbles(LeftId, *Left, 8, 10);

	const FJoyconStateOutputs State = CallGetJoyconState();
	EXPECT_TRUE(State.bLeftConnected);
	EXPECT_EQ(State.LeftBattery, 1.0f);
	EXPECT_FALSE(State.bRightConnected);
	EXPECT_EQ(State.RightBattery, 0.0f);
	EXPECT_FALSE(State.bRightInRing) << "the ring is the right Joy-Con's";

	ExpectUntouched(CallFilter(0, 0.5f, 0.5f));
	// The filter reads the right Joy-Con only, so no state may appear on the left adapter.
	EXPECT_EQ(Left->FilterStates.Num(), 0);

	// The right one is asked for and missing: the left one gets nothing.
	ASSERT_TRUE(WaitForRumbleAfter(LeftId, 0, FRumbleRequest{100, 1}));
	const size_t Before = RumbleRequests(LeftId).size();
	// Silence gives nothing to wait for, so a left command follows, and its arrival marks when to
	// count. The clock stands still, so that sequence stays on its first step and adds one
	// request.
	UHIDInputBPLibrary::PlayJoyconRumble(true, 2.0f, 50.0f, 0.5f);
	UHIDInputBPLibrary::PlayJoyconRumble(false, 2.0f, 60.0f, 0.5f);
	ASSERT_TRUE(WaitForRumbleAfter(LeftId, Before, FRumbleRequest{60, 2}));
	EXPECT_EQ(RumbleRequests(LeftId).size(), Before + 1) << "only the left command reached the left Joy-Con";
}

TEST_F(BlueprintLibraryTest, ConnectedMeansAReportAtMostOneSecondOld)
{
	FDeviceId LeftId = VirtualHid::InvalidDeviceId;
	FDeviceId RightId = VirtualHid::InvalidDeviceId;
	FJoyconAdapter* Left = AddJoycon(false, "/dev/hidraw-left", LeftId);
	FJoyconAdapter* Right = AddJoycon(true, "/dev/hidraw-right", RightId);
	ASSERT_NE(Left, nullptr);
	ASSERT_NE(Right, nullptr);
	// Set before the reports stop, since no later report could carry them. 4 / 8 gives the 0.5 and
	// 12 / 8 the 1.5 expected below.
	SetNibbles(LeftId, *Left, 4, 0x0E);
	SetNibbles(RightId, *Right, 12, 10);
	// Every report so far carries StartTime; none come after this.
	Quiesce(LeftId);
	Quiesce(RightId);

	// The last reports stay the same through all cases and only the clock moves, so a change in
	// the answer comes from their age alone.
	struct FCase
	{
		double Clock;
		bool bConnected;
	};
	const FCase Cases[] = {
		{StartTime, true},
		{StartTime + 0.5, true},
		{StartTime + 1.0, true}, // exactly one second old still counts
		{StartTime + 1.0 + 1e-6, false},
		{StartTime + 30.0, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Clock - StartTime);
		FPlatformTime::SetTestClock(Case.Clock);
		const FJoyconStateOutputs State = CallGetJoyconState();
		EXPECT_EQ(State.bLeftConnected, Case.bConnected);
		EXPECT_EQ(State.bRightConnected, Case.bConnected);
		EXPECT_EQ(State.LeftBattery, Case.bConnected ? 0.5f : 0.0f);
		// Stale values are not passed on: past one second the battery reads 0, not the last known
		// 1.5.
		EXPECT_EQ(State.RightBattery, Case.bConnected ? 1.5f : 0.0f);
		EXPECT_EQ(State.bRightInRing, Case.bConnected) << "the ring needs a connected right Joy-Con";
	}
}

TEST_F(BlueprintLibraryTest, AJoyconThatHasNeverReportedIsNotConnectedWhateverTheClockReads)
{
	Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-left"));
	Bus().AddDevice(FDeviceDesc::JoyconRight("/dev/hidraw-right"));
	// Built directly and not through CreateDevice, so that the adapters can be added by hand below
	// without a first report being waited for.
	Device = MakeShared<FHIDInputDevice>(TSharedRef<FGenericApplicationMessageHandler>(Handler.ToSharedRef()));
	// The library functions look the device up here, so without this line they would find none and
	// the test would pass for the wrong reason.
	GHIDInputDevice = Device;
	// Opened as discovery opens them, but never set up nor read: Joy-Cons that have not answered yet.
	hid_device_info* const List = hid_enumerate(0, 0);
	for (const hid_device_info* Entry = List; Entry != nullptr; Entry = Entry->next)
	{
		// Adapters must be made inside the loop, because the entries are gone once the list is
		// freed below.
		Device->Adapters.Add(MakeShared<FJoyconAdapter>(Entry, Entry->product_id == 0x2007));
	}
	hid_free_enumeration(List);
	// Both sides must be present, so that the not-connected answer comes from the missing reports
	// and not from a missing Joy-Con.
	ASSERT_EQ(Device->Adapters.Num(), 2);

	// Early clocks, at which a report time of 0 would pass for one at most a second old.
	for (const double Clock : {0.5, 1.0})
	{
		SCOPED_TRACE(Clock);
		FPlatformTime::SetTestClock(Clock);
		ExpectNothingConnected(CallGetJoyconState());
	}
}

TEST_F(BlueprintLibraryTest, BatteryIsAnEighthPerStepAndTheRingIsConnectionTen)
{
	FDeviceId RightId = VirtualHid::InvalidDeviceId;
	FJoyconAdapter* Right = AddJoycon(true, "/dev/hidraw-right", RightId);
	ASSERT_NE(Right, nullptr);

	// Eighths are exact in a float, so the test compares with equality. 15 gives 1.875, which
	// shows that the value is not capped at 1, and 11 beside 10 shows that the ring needs an exact
	// match. An empty battery still counts as connected.
	struct FCase
	{
		uint8 Battery;
		uint8 Connection;
		float ExpectedBattery;
		bool bExpectedRing;
	};
	const FCase Cases[] = {
		{0, 10, 0.0f, true},
		{8, 0x0E, 1.0f, false},
		{9, 10, 1.125f, true},
		{15, 11, 1.875f, false},
		{1, 0, 0.125f, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << "battery " << int(Case.Battery) << ", connection " << int(Case.Connection));
		SetNibbles(RightId, *Right, Case.Battery, Case.Connection);
		const FJoyconStateOutputs State = CallGetJoyconState();
		EXPECT_TRUE(State.bRightConnected);
		EXPECT_EQ(State.RightBattery, Case.ExpectedBattery);
		EXPECT_EQ(State.bRightInRing, Case.bExpectedRing);
		EXPECT_FALSE(State.bLeftConnected);
	}
}

TEST_F(BlueprintLibraryTest, TheLaterOfTwoRightJoyconsIsUsedEvenWhenSilent)
{
	FDeviceId EarlierId = VirtualHid::InvalidDeviceId;
	FDeviceId LaterId = VirtualHid::InvalidDeviceId;
	FJoyconAdapter* Earlier = AddJoycon(true, "/dev/hidraw-right-a", EarlierId);
	FJoyconAdapter* Later = AddJoycon(true, "/dev/hidraw-right-b", LaterId);
	ASSERT_NE(Earlier, nullptr);
	ASSERT_NE(Later, nullptr);
	ASSERT_EQ(Device->Adapters.Num(), 2);
	// Lets the greeting go out first, so the later rumble checks start from a known point.
	ASSERT_TRUE(WaitForRumbleAfter(LaterId, 0, FRumbleRequest{100, 1}));

	// The later one falls silent; the earlier one goes on reporting, now stamped two seconds on.
	Quiesce(LaterId);
	// Moved only after the later Joy-Con is quiet, so its last report keeps the old stamp and is
	// now two seconds old.
	FPlatformTime::SetTestClock(StartTime + 2.0);
	// If the library fell back to the earlier Joy-Con, these values would show up as 1.875 and a
	// ring.
	SetNibbles(EarlierId, *Earlier, 15, 10);
	ASSERT_TRUE(WaitForSnapshot(*Earlier, [](const FJoyconSnapshot& Snapshot) { return Snapshot.ReportTime == StartTime + 2.0; }));

	const FJoyconStateOutputs State = CallGetJoyconState();
	EXPECT_FALSE(State.bRightConnected);
	EXPECT_EQ(State.RightBattery, 0.0f);
	EXPECT_FALSE(State.bRightInRing);

	// The age limit does not apply to the filter: it primes index 7 on the silent later Joy-Con.
	const FFilterOutputs Filtered = CallFilter(7, 0.5f, 0.5f);
	EXPECT_FALSE(Filtered.Detected);
	EXPECT_TRUE(Later->FilterStates.Contains(7));
	EXPECT_FALSE(Earlier->FilterStates.Contains(7));

	// The two seconds also ran both greetings out.
	ASSERT_TRUE(WaitForRumbleAfter(EarlierId, 0, FRumbleRequest{0, 0}));
	ASSERT_TRUE(WaitForRumbleAfter(LaterId, 0, FRumbleRequest{0, 0}));
	const size_t EarlierBefore = RumbleRequests(EarlierId).size();
	const size_t LaterBefore = RumbleRequests(LaterId).size();
	// Intensity 0 is sent with frequency 33, so the request cannot be mistaken for a closing
	// report of 0 and 0.
	UHIDInputBPLibrary::PlayJoyconRumble(true, 0.0f, 33.0f, 0.5f);
	EXPECT_TRUE(WaitForRumbleAfter(LaterId, LaterBefore, FRumbleRequest{33, 0}));
	EXPECT_EQ(RumbleRequests(EarlierId).size(), EarlierBefore);
}

TEST_F(BlueprintLibraryTest, RumbleStepsAreTruncatedHereAndClampedByThePlayer)
{
	FDeviceId RightId = VirtualHid::InvalidDeviceId;
	FJoyconAdapter* Right = AddJoycon(true, "/dev/hidraw-right", RightId);
	ASSERT_NE(Right, nullptr);
	// The greeting must be out before the first count, or it could be taken for an extra request.
	ASSERT_TRUE(WaitForRumbleAfter(RightId, 0, FRumbleRequest{100, 1}));

	// Truncation comes first, then the player's limits: 5.0 and 300.0 become 3 and 255. -0.5 is
	// already 0 after truncation, so the lower limit has nothing to do there.
	struct FCase
	{
		float Intensity;
		float Frequency;
		FRumbleRequest Expected;
	};
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	// Each new command replaces the sequence before it and starts from its first step.
	const FCase Cases[] = {
		{1.9f, 150.7f, {150, 1}},
		{-0.5f, 20.0f, {20, 0}},
		{5.0f, 300.0f, {255, 3}},
		{2.0f, NaN, {0, 2}},     // the most negative int32, clamped to 0
		{NaN, 40.0f, {40, 0}},
		{3.0f, -12.0f, {0, 3}},
		{1.9f, 150.7f, {150, 1}}, // the same request again still goes out
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << "intensity " << Case.Intensity << ", frequency " << Case.Frequency);
		// Counted anew for each case, so the repeated last request cannot be satisfied by the
		// first one.
		const size_t Before = RumbleRequests(RightId).size();
		UHIDInputBPLibrary::PlayJoyconRumble(true, Case.Intensity, Case.Frequency, 0.5f);
		ASSERT_TRUE(WaitForRumbleAfter(RightId, Before, Case.Expected));
		// The clock stands still, so the sequence cannot move past its first step and exactly one
		// request is added.
		EXPECT_EQ(RumbleRequests(RightId).size(), Before + 1);
	}
}

TEST_F(BlueprintLibraryTest, RumbleSequencePlaysItsStepsThenCloses)
{
	FDeviceId RightId = VirtualHid::InvalidDeviceId;
	FJoyconAdapter* Right = AddJoycon(true, "/dev/hidraw-right", RightId);
	ASSERT_NE(Right, nullptr);
	ASSERT_TRUE(WaitForRumbleAfter(RightId, 0, FRumbleRequest{100, 1}));
	// Frequency first, then intensity. These follow the requested step in the sequence and do not
	// depend on its values.
	const FRumbleRequest Tail{10, 3};
	const FRumbleRequest Closing{0, 0};

	size_t Before = RumbleRequests(RightId).size();
	UHIDInputBPLibrary::PlayJoyconRumble(true, 1.9f, 150.7f, 0.5f);
	ASSERT_TRUE(WaitForRumbleAfter(RightId, Before, FRumbleRequest{150, 1}));
	// Half-way through the first step the tail has not begun: the step lasts its whole Duration.
	FPlatformTime::AdvanceTestClock(0.25);
	// Without a completed poll step at the new time, an unchanged count could just mean that the
	// poll thread had not looked yet.
	ASSERT_TRUE(WaitForPollStep(RightId));
	EXPECT_EQ(RumbleRequests(RightId).size(), Before + 1);
	// 0.25 + 0.25 reaches the Duration of 0.5, so the tail is due.
	FPlatformTime::AdvanceTestClock(0.25);
	ASSERT_TRUE(WaitForRumbleAfter(RightId, Before + 1, Tail));
	// One second after the command the tail ends as well, and the closing report follows.
	FPlatformTime::AdvanceTestClock(0.5);
	ASSERT_TRUE(WaitForRumbleAfter(RightId, Before + 2, Closing));

	// A first step of 1 s or more: the tail is over when it ends, so the closing report follows.
	Before = RumbleRequests(RightId).size();
	UHIDInputBPLibrary::PlayJoyconRumble(true, 2.0f, 90.0f, 1.5f);
	ASSERT_TRUE(WaitForRumbleAfter(RightId, Before, FRumbleRequest{90, 2}));
	FPlatformTime::AdvanceTestClock(1.5);
	// The tail is the second request after Before, so the wait for the closing one starts past it.
	ASSERT_TRUE(WaitForRumbleAfter(RightId, Before + 2, Closing));
	const std::vector<FRumbleRequest> Requests = RumbleRequests(RightId);
	// Exactly three requests: the step at index Before, then the tail, then the closing one. Even
	// an overdue tail is sent and not skipped.
	ASSERT_EQ(Requests.size(), Before + 3);
	EXPECT_EQ(Requests[Before + 1], Tail);
}

TEST_F(BlueprintLibraryTest, FilterPrimesThenSmoothsPerIndex)
{
	FDeviceId RightId = VirtualHid::InvalidDeviceId;
	FJoyconAdapter* Right = AddJoycon(true, "/dev/hidraw-right", RightId);
	ASSERT_NE(Right, nullptr);
	const FVector A1 = SetAccel(RightId, *Right, 1000, -2000, 4000);

	// First call for an index only primes it.
	FFilterOutputs Out = CallFilter(1, 2.0f, 5.0f);
	EXPECT_FALSE(Out.Detected);
	EXPECT_EQ(Out.ResultAmount, 0.0f);
	EXPECT_EQ(Out.LP, A1);
	// HP is the tracker minus the current acceleration, and priming sets the tracker to that
	// acceleration.
	EXPECT_EQ(Out.HP, FVector(0.0f, 0.0f, 0.0f));

	// Index 2 is primed half a second after index 1, so the same later moment gives them different
	// elapsed times.
	FPlatformTime::AdvanceTestClock(0.5);
	Out = CallFilter(2, 2.0f, 5.0f);
	EXPECT_EQ(Out.LP, A1) << "a new index primes on its own";

	const FVector A2 = SetAccel(RightId, *Right, 3000, 0, -1000);
	// Set as an absolute time, so the elapsed times are 0.6 s for index 1 and 0.1 s for index 2.
	FPlatformTime::SetTestClock(StartTime + 0.6);
	// Index 1: 0.6 s since its priming; LP moves 2 x 0.6 = 1.2 -> all the way; HP's tracker too.
	Out = CallFilter(1, 2.0f, 5.0f);
	ExpectVectorNear(Out.LP, A2);
	ExpectVectorNear(Out.HP, FVector(0.0f, 0.0f, 0.0f));
	// Index 2: 0.1 s since its priming; LP moves a fifth of the way, the tracker half of it.
	Out = CallFilter(2, 2.0f, 5.0f);
	// Subtracted in double and then narrowed, because writing 0.1f would leave out the rounding of
	// the large clock values.
	const float Dt = static_cast<float>((StartTime + 0.6) - (StartTime + 0.5));
	const FVector D = A2 - A1;
	// 0.1 s at speed 2 moves LP by 0.2 of D; at speed 5 the tracker moves by 0.5 of D.
	const FVector ExpectedLP = A1 + D * (Dt * 2.0f);
	const FVector ExpectedTracker = A1 + D * (Dt * 5.0f);
	ExpectVectorNear(Out.LP, ExpectedLP);
	// The tracker is half-way from A1 to A2, so HP comes out as about -0.5 times D.
	ExpectVectorNear(Out.HP, ExpectedTracker - A2);
	EXPECT_FALSE(Out.Detected);
	EXPECT_EQ(Out.ResultAmount, 0.0f);

	// Same frame again: no time has passed, nothing moves.
	const FFilterOutputs Again = CallFilter(2, 2.0f, 5.0f);
	// With no time passed the fraction is 0, so a second call in one frame must not advance the
	// filter.
	ExpectVectorNear(Again.LP, ExpectedLP);
	ExpectVectorNear(Again.HP, ExpectedTracker - A2);

	// One state per index used, however many calls each had.
	EXPECT_EQ(Right->FilterStates.Num(), 2);
}

TEST_F(BlueprintLibraryTest, FilterSpeedsAtOrBelowZeroAndTinyDistancesSnapToTheAcceleration)
{
	FDeviceId RightId = VirtualHid::InvalidDeviceId;
	FJoyconAdapter* Right = AddJoycon(true, "/dev/hidraw-right", RightId);
	ASSERT_NE(Right, nullptr);
	SetAccel(RightId, *Right, 500, 500, 500);
	// These two calls only prime the indices. Index 0 gets speeds at or below zero and index 1
	// very slow ones.
	CallFilter(0, 0.0f, -1.0f);
	CallFilter(1, 0.01f, 0.01f);

	const FVector A = SetAccel(RightId, *Right, -3000, 2500, 100);
	FPlatformTime::AdvanceTestClock(0.01);
	FFilterOutputs Out = CallFilter(0, 0.0f, -1.0f);
	// Compared exactly: at speed 0 the value is taken over, not approached, so no rounding is
	// involved.
	EXPECT_EQ(Out.LP, A) << "LP follows exactly at speed 0";
	EXPECT_EQ(Out.HP, FVector(0.0f, 0.0f, 0.0f)) << "HP stays zero at a negative speed";

	// Slow speed, far away: barely moves.
	Out = CallFilter(1, 0.01f, 0.01f);
	const FVector Before = Out.LP;
	// 0.01 s at speed 0.01 covers a ten-thousandth of the way, so LP must still be far from A.
	EXPECT_GT((Before - A).SizeSquared(), 1.0f);

	// A long pause brought the trackers onto A (Dt x speed >= 1); one accelerometer step from there
	// is within 0.01, so they snap onto it however slow the speed.
	FPlatformTime::AdvanceTestClock(1000.0);
	// 1000 s at speed 0.01 gives a factor of 10, which is limited to the full distance and does
	// not overshoot.
	Out = CallFilter(1, 0.01f, 0.01f);
	ExpectVectorNear(Out.LP, A);
	EXPECT_GT((Out.LP - Before).SizeSquared(), 1.0f) << "moved all the way, not by 0.01 x Dt";
	const FVector Near = SetAccel(RightId, *Right, -3000, 2500, 101);
	// Checks the precondition for snapping: a squared distance below 1e-4 is a distance below
	// 0.01.
	ASSERT_LT((Near - A).SizeSquared(), 1e-4f);
	FPlatformTime::AdvanceTestClock(0.01);
	Out = CallFilter(1, 0.01f, 0.01f);
	// Exact equality tells a snap from a normal step, which would cover just a ten-thousandth of
	// the gap.
	EXPECT_EQ(Out.LP, Near);
	EXPECT_EQ(Out.HP, FVector(0.0f, 0.0f, 0.0f));
}
