/*
 * Turns controller events into text lines, sent through the writer given at construction. Button
 * events are written at once, repeats included. Motion first passes a time check kept per
 * controller, so a busy controller does not silence another.
 */
#include "HostMessageHandler.h"

#include "HAL/PlatformTime.h"

FHostMessageHandler::FHostMessageHandler(bool bInAllMotion, FHostLineWriter InWriteLine)
	: bAllMotion(bInAllMotion)
	, WriteLine(MoveTemp(InWriteLine))
{
}

bool FHostMessageHandler::OnControllerButtonPressed(FGamepadKeyNames::Type KeyName, int32 ControllerId, bool IsRepeat)
{
	(void)IsRepeat;
	WriteLine(FString::Printf(TEXT("Input: pressed %s controller %d"), *KeyName.ToString(), ControllerId));
	return true;
}

bool FHostMessageHandler::OnControllerButtonReleased(FGamepadKeyNames::Type KeyName, int32 ControllerId, bool IsRepeat)
{
	(void)IsRepeat;
	WriteLine(FString::Printf(TEXT("Input: released %s controller %d"), *KeyName.ToString(), ControllerId));
	return true;
}

bool FHostMessageHandler::OnMotionDetected(const FVector& Tilt, const FVector& RotationRate, const FVector& Gravity, const FVector& Acceleration, int32 ControllerId)
{
	const double Now = FPlatformTime::Seconds();
	if (!bAllMotion)
	{
		// A dropped event leaves the stored time alone, so the interval runs from the last printed
		// line: after one at 10.0 s, an event at 10.9 s is dropped and one at 11.5 s prints.
		const double* Last = LastMotionLineTime.Find(ControllerId);
		if (Last != nullptr && Now - *Last < MotionLineInterval)
		{
			return true;
		}
	}
	LastMotionLineTime.Add(ControllerId, Now);
	WriteLine(FString::Printf(TEXT("Motion: controller %d tilt=(%s) rotation=(%s) gravity=(%s) accel=(%s)"), ControllerId,
		*Tilt.ToString(), *RotationRate.ToString(), *Gravity.ToString(), *Acceleration.ToString()));
	return true;
}
