// Input reports: reading one, and parsing it into the Joy-Con's state.
#include "HIDAdapter.h"
#include "HIDInputGlobals.h"
#include "HAL/PlatformTime.h"

#include <cmath>
#include <cstring>

using namespace JoyconProtocol;

namespace
{
	// One axis to -1..1: clamped to the calibrated range, then scaled by the half on its side.
	float NormalizeStickAxis(uint16 Raw, uint16 Min, uint16 Center, uint16 Max)
	{
		const uint16 Clamped = Raw < Min ? Min : (Raw < Max ? Raw : Max);
		const float Offset = static_cast<float>(static_cast<int32>(Clamped) - static_cast<int32>(Center));
		if (Clamped >= Center)
		{
			return Offset / static_cast<float>(static_cast<int32>(Max) - static_cast<int32>(Center));
		}
		return -(Offset / static_cast<float>(static_cast<int32>(Min) - static_cast<int32>(Center)));
	}

	FVector2D ApplyStickDeadZone(float X, float Y)
	{
		float Magnitude = std::sqrt(Y * Y + X * X);
		if (std::isinf(Magnitude))
		{
			// An axis divided by a zero span of a wrapped calibration (minimum above maximum) is
			// infinite; k would be 0 and x * k NaN. Such an axis is at full deflection: keep the
			// direction of the infinite axes alone.
			X = std::isinf(X) ? std::copysign(1.f, X) : 0.f;
			Y = std::isinf(Y) ? std::copysign(1.f, Y) : 0.f;
			Magnitude = std::sqrt(Y * Y + X * X);
		}
		// A NaN magnitude fails the comparison and reads as centred.
		if (Magnitude > StickDeadZone)
		{
			const float Scale = FMath::Min((Magnitude - StickDeadZone) * StickDeadZoneScale, 1.0f) / Magnitude;
			return FVector2D(X * Scale, Y * Scale);
		}
		return FVector2D(0.f, 0.f);
	}

	void LogSubcommandReply(const uint8* Report, int32 Length)
	{
		const uint8 Ack = Report[InputOffset::ReplyAck];
		const uint8 SubcommandId = Report[InputOffset::ReplySubcommand];
		const bool bAcknowledged = (Ack & AckBit) != 0;
		UE_LOG(LogHIDInput, Warning, TEXT("Subcommand 0x%02X %s (type %d): %s"),
			SubcommandId,
			bAcknowledged ? TEXT("ACK") : TEXT("nack"),
			Ack & ReplyTypeMask,
			*BytesToHexString(Report + InputOffset::ReplyData, Length - InputOffset::ReplyData));

		if (bAcknowledged && SubcommandId == Subcommand::RequestDeviceInfo)
		{
			UE_LOG(LogHIDInput, Warning, TEXT("Device Info (FW version %d.%d, Type: %d, Unk: %d, MAC: %s, Unk10: %d, Unk11: %d)"),
				Report[InputOffset::InfoFirmwareMajor],
				Report[InputOffset::InfoFirmwareMinor],
				Report[InputOffset::InfoType],
				Report[InputOffset::InfoUnknown],
				*BytesToHexString(Report + InputOffset::InfoMac, InputOffset::InfoMacLength),
				Report[InputOffset::InfoUnknown10],
				Report[InputOffset::InfoUnknown11]);
		}
	}
}

bool FJoyconAdapter::ReadReport(int32 TimeoutMs)
{
	// One byte more than a read may return, cleared so a short report reads zeros past its end.
	uint8 ReadBuffer[InputReportSize + 1];
	std::memset(ReadBuffer, 0, sizeof(ReadBuffer));
	const int32 ReadResult = hid_read_timeout(Device, ReadBuffer, InputReportSize, TimeoutMs);
	if (ReadResult < 1)
	{
		if (ReadResult < 0)
		{
			bDeviceFailed.store(true, std::memory_order_release);
		}
		return false;
	}
	// hidapi never returns more than asked for; a misbehaving back end must not make us read past the buffer.
	ParseReport(ReadBuffer, FMath::Min(ReadResult, InputReportSize));
	return true;
}

void FJoyconAdapter::ParseReport(const uint8* Report, int32 Length)
{
	const uint8 ReportId = Report[0];
	if (ReportId != InputReport::SubcommandReply && ReportId != InputReport::FullWithMotion && ReportId != InputReport::FullWithMcu)
	{
		return;
	}
	if (ReportId == InputReport::SubcommandReply)
	{
		// UE_LOG formats nothing, hex strings included, while Warnings are off.
		LogSubcommandReply(Report, Length);
	}

	LastReportTime = FPlatformTime::Seconds();
	const uint8 Status = Report[InputOffset::BatteryAndConnection];
	CurrentState.Battery = Status >> 4;
	CurrentState.ConnectionInfo = Status & 0x0F;
	const uint8 SideButtons = bIsRight ? Report[InputOffset::RightButtons] : Report[InputOffset::LeftButtons];
	CurrentState.Buttons = static_cast<uint16>((Report[InputOffset::SharedButtons] << 8) | SideButtons);
	ReadPacked12(Report + (bIsRight ? InputOffset::RightStick : InputOffset::LeftStick), CurrentState.StickXRaw, CurrentState.StickYRaw);

	const FJoyconStickCalibration& Cal = StickCalibration;
	const float X = NormalizeStickAxis(CurrentState.StickXRaw, Cal.XMin, Cal.XCenter, Cal.XMax);
	const float Y = NormalizeStickAxis(CurrentState.StickYRaw, Cal.YMin, Cal.YCenter, Cal.YMax);
	CurrentState.Stick = ApplyStickDeadZone(X, Y);

	if (ReportId == InputReport::FullWithMotion)
	{
		float Accel[3];
		float Gyro[3];
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			// Worked out afresh from the calibration words for every report. A word equal to its
			// scale's base would divide by zero; that axis is scaled as if its word were 0.
			const int32 AccelOrigin = ImuCalibration[Axis] != AccelSensitivityBase ? ImuCalibration[Axis] : 0;
			const int32 GyroOrigin = ImuCalibration[6 + Axis] != GyroSensitivityBase ? ImuCalibration[6 + Axis] : 0;
			const float AccelScale = AccelRange / static_cast<float>(AccelSensitivityBase - AccelOrigin);
			const float GyroScale = static_cast<float>(
				GyroRangeRadians / static_cast<double>(static_cast<float>(GyroSensitivityBase - GyroOrigin)));

			CurrentState.AccelRaw[Axis] = ReadInt16LE(Report + InputOffset::FirstAccel + 2 * Axis);
			CurrentState.GyroRaw[Axis] = ReadInt16LE(Report + InputOffset::FirstGyro + 2 * Axis);
			Accel[Axis] = static_cast<float>(CurrentState.AccelRaw[Axis]) * AccelScale;
			Gyro[Axis] = static_cast<float>(CurrentState.GyroRaw[Axis]) * GyroScale;
		}
		CurrentState.Accel = FVector(Accel[0], Accel[1], Accel[2]);
		CurrentState.Gyro = FVector(Gyro[0], Gyro[1], Gyro[2]);
	}

	LatestSnapshot.Write(FJoyconSnapshot{CurrentState, LastReportTime});

	if (ReportId == InputReport::FullWithMotion)
	{
		FHIDInputClosure Event = [Current = CurrentState, Previous = PreviousState, bRight = bIsRight]()
		{
			DispatchJoyconEvent(Current, Previous, bRight);
		};
		PreviousState = CurrentState;
		GGameThreadEvents.Enqueue(MoveTemp(Event));
	}
}

void FJoyconAdapter::QueueReleaseOfHeldButtons()
{
	check(!Poller.IsValid());
	// PreviousState is the last full report's state; with the poll thread gone it is ours to read,
	// and every event that thread queued is already ahead of this one.
	FHIDInputClosure Release = [Last = PreviousState, bRight = bIsRight]()
	{
		DispatchJoyconRelease(Last, bRight);
	};
	GGameThreadEvents.Enqueue(MoveTemp(Release));
}
