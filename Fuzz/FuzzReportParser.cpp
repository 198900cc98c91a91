// The report parser on any bytes: each input holds the calibration of a left and a right Joy-Con,
// then reports (a length byte, 1 to 64, and that many bytes) that both adapters parse in turn.
// Dispatch runs behind every parse, through an input device that counts what reaches the engine.
#include "FuzzHid.h"
#include "FuzzTargetCommon.h"
#include "HIDAdapter.h"
#include "HIDInputDevice.h"

#include <cmath>
#include <cstring>

using namespace FuzzTarget;

namespace
{
	struct FOnce
	{
		FOnce()
		{
			QuietFullLogging();
			Handler = MakeShared<FCountingMessageHandler>();
			GHIDInputDevice = MakeShared<FHIDInputDevice>(Handler.ToSharedRef());
		}
		TSharedPtr<FCountingMessageHandler> Handler;
	};

	void TakeCalibration(FuzzHid::FCursor& Input, FJoyconAdapter& Adapter)
	{
		FJoyconStickCalibration& Stick = Adapter.StickCalibration;
		Stick.XMin = Input.Word();
		Stick.XCenter = Input.Word();
		Stick.XMax = Input.Word();
		Stick.YMin = Input.Word();
		Stick.YCenter = Input.Word();
		Stick.YMax = Input.Word();
		for (int16& Word : Adapter.ImuCalibration)
		{
			Word = static_cast<int16>(Input.Word());
		}
	}

	bool SameBits(const FJoyconState& A, const FJoyconState& B)
	{
		return A.Buttons == B.Buttons && A.StickXRaw == B.StickXRaw && A.StickYRaw == B.StickYRaw && A.Battery == B.Battery
			&& A.ConnectionInfo == B.ConnectionInfo && std::memcmp(A.GyroRaw, B.GyroRaw, sizeof(A.GyroRaw)) == 0
			&& std::memcmp(A.AccelRaw, B.AccelRaw, sizeof(A.AccelRaw)) == 0 && std::memcmp(&A.Stick, &B.Stick, sizeof(A.Stick)) == 0
			&& std::memcmp(&A.Gyro, &B.Gyro, sizeof(A.Gyro)) == 0 && std::memcmp(&A.Accel, &B.Accel, sizeof(A.Accel)) == 0;
	}

	// Checks what one parse may and may not have changed. Returns whether it queued an event.
	bool CheckParse(const FJoyconAdapter& Adapter, const FJoyconState& Before, const FJoyconState& PreviousBefore,
		double TimeBefore, const uint8* Report)
	{
		const FJoyconState& State = Adapter.CurrentState;
		const uint8 Id = Report[0];
		if (Id != 0x21 && Id != 0x30 && Id != 0x31)
		{
			FUZZ_CHECK(SameBits(State, Before) && SameBits(Adapter.PreviousState, PreviousBefore));
			FUZZ_CHECK(Adapter.LastReportTime == TimeBefore);
			return false;
		}

		FUZZ_CHECK(Adapter.LastReportTime > 0.0);
		FUZZ_CHECK(State.Battery == (Report[2] >> 4) && State.ConnectionInfo == (Report[2] & 0x0F));
		FUZZ_CHECK(State.Buttons == ((Report[4] << 8) | (Adapter.bIsRight ? Report[3] : Report[5])));
		FUZZ_CHECK(State.StickXRaw <= 0xFFF && State.StickYRaw <= 0xFFF);

		// The dead zone keeps the stick's length within 0 to 1 whatever the calibration.
		FUZZ_CHECK(std::isfinite(State.Stick.X) && std::isfinite(State.Stick.Y));
		FUZZ_CHECK(State.Stick.X * State.Stick.X + State.Stick.Y * State.Stick.Y <= 1.0001f);

		if (Id != 0x30)
		{
			// Header only: motion and the previous state stay.
			FUZZ_CHECK(std::memcmp(State.GyroRaw, Before.GyroRaw, sizeof(State.GyroRaw)) == 0);
			FUZZ_CHECK(std::memcmp(&State.Accel, &Before.Accel, sizeof(State.Accel)) == 0);
			FUZZ_CHECK(SameBits(Adapter.PreviousState, PreviousBefore));
			return false;
		}
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			FUZZ_CHECK(State.AccelRaw[Axis] == JoyconProtocol::ReadInt16LE(Report + 13 + 2 * Axis));
			FUZZ_CHECK(State.GyroRaw[Axis] == JoyconProtocol::ReadInt16LE(Report + 19 + 2 * Axis));
		}
		FUZZ_CHECK(SameBits(Adapter.PreviousState, State));
		return true;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static FOnce Once;
	FuzzHid::Begin(Data, Size, false);
	FuzzHid::FCursor& Input = FuzzHid::Cursor();

	const hid_device_info LeftEntry = MakeJoyconEntry(false);
	const hid_device_info RightEntry = MakeJoyconEntry(true);
	FJoyconAdapter Left(&LeftEntry, false);
	FJoyconAdapter Right(&RightEntry, true);
	TakeCalibration(Input, Left);
	TakeCalibration(Input, Right);

	int64 EventsQueued = 0;
	while (!Input.IsEmpty())
	{
		const int32 Length = 1 + Input.Byte() % JoyconProtocol::InputReportSize;
		uint8 Report[JoyconProtocol::InputReportSize];
		std::memset(Report, 0, sizeof(Report));
		Input.Bytes(Report, static_cast<size_t>(Length));

		for (FJoyconAdapter* Adapter : {&Left, &Right})
		{
			const FJoyconState Before = Adapter->CurrentState;
			const FJoyconState PreviousBefore = Adapter->PreviousState;
			const double TimeBefore = Adapter->LastReportTime;
			Adapter->ParseReport(Report, Length);
			EventsQueued += CheckParse(*Adapter, Before, PreviousBefore, TimeBefore, Report) ? 1 : 0;
		}
	}

	// One motion event per 0x30 report, whatever the buttons did.
	const int64 MotionsBefore = Once.Handler->Motions;
	FUZZ_CHECK(DrainGameThreadEvents() == EventsQueued);
	FUZZ_CHECK(Once.Handler->Motions - MotionsBefore == EventsQueued);
	return 0;
}
