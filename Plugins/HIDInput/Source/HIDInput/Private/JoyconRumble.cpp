// The poll step, the rumble player and the boop. All of it runs on the adapter's poll thread.
#include "HIDAdapter.h"
#include "HIDInputGlobals.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"

#include <cstring>

using namespace JoyconProtocol;

void FJoyconAdapter::Update()
{
	const double Now = FPlatformTime::Seconds();
	const float DeltaTime = LastUpdateTime > 0.0 ? static_cast<float>(Now - LastUpdateTime) : 0.f;
	LastUpdateTime = Now;

	UpdateRumble(DeltaTime);
	ReadReport(PollReadTimeoutMs);
	FPlatformProcess::Sleep(PollSleepSeconds);
}

void FJoyconAdapter::UpdateRumble(float DeltaTime)
{
	const int32 NumSteps = RumbleSequence.Steps.Num();
	if (RumbleSequence.StepIndex < 0)
	{
		// The first call starts the sequence: step 0 goes out whatever time has passed.
		++RumbleSequence.StepIndex;
	}
	else
	{
		if (RumbleSequence.StepIndex >= NumSteps)
		{
			return;
		}
		RumbleSequence.Elapsed += DeltaTime;
		// A NaN end time never compares as reached, so such a step plays for good.
		if (!(RumbleSequence.Elapsed >= RumbleSequence.Steps[RumbleSequence.StepIndex].EndTime))
		{
			return;
		}
		++RumbleSequence.StepIndex;
	}

	// Outside the steps: the closing report, slot 0 and value 0.
	int32 Slot = 0;
	int32 Value = 0;
	if (RumbleSequence.StepIndex >= 0 && RumbleSequence.StepIndex < NumSteps)
	{
		const FRumbleStep& Step = RumbleSequence.Steps[RumbleSequence.StepIndex];
		Slot = FMath::Clamp(Step.Slot, 0, 3);
		Value = FMath::Clamp(Step.Value, 0, 255);
	}

	// Data byte k is report byte k + 1: one 0x01 in each four-byte block, then the value at
	// data byte 4, which wins over the first block's 0x01 when the slot is 3.
	uint8 Data[RumbleDataLength];
	std::memset(Data, 0, sizeof(Data));
	Data[1 + Slot] = 0x01;
	Data[5 + Slot] = 0x01;
	Data[4] = static_cast<uint8>(Value);
	WriteReport(OutputReport::RumbleOnly, Data, RumbleDataLength);
}

void FJoyconAdapter::Boop()
{
	UE_LOG(LogHIDInput, Log, TEXT("\n\nBeing booped"));
	UE_LOG(LogHIDInput, Log, TEXT("\n\nBMore boopening"));
	RumbleSequence = MakeGreetingRumbleSequence();
	UE_LOG(LogInit, Warning, TEXT("Gyro: %s"), *CurrentState.Gyro.ToString());
	UE_LOG(LogInit, Warning, TEXT("Accel: %s"), *CurrentState.Accel.ToString());
	UE_LOG(LogInit, Warning, TEXT("Stick: %s"), *CurrentState.Stick.ToString());
}
