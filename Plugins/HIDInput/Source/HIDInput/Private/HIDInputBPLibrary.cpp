#include "HIDInputBPLibrary.h"

#include "HAL/PlatformTime.h"
#include "HIDAdapter.h"
#include "HIDInputDevice.h"
#include "HIDInputGlobals.h"
#include "HIDInputPollRunnable.h"
#include "JoyconProtocol.h"

namespace
{
// A report at most this old (inclusive) counts as connected.
constexpr double ConnectedWithinSeconds = 1.0;

constexpr float BatteryPerStep = 0.125f;

// A report time of 0.0 means no report yet: never connected, however early the clock reads.
bool IsConnected(const FJoyconSnapshot& Snapshot, double Limit)
{
	return Snapshot.ReportTime > 0.0 && Snapshot.ReportTime >= Limit;
}

// The left and right Joy-Cons in use: the last adapter of each product in Adapters, which is the
// newest one. Shared, so that they stay alive for the whole call. Game thread only.
struct FChosenJoycons
{
	TSharedPtr<FJoyconAdapter> Left;
	TSharedPtr<FJoyconAdapter> Right;
};

FChosenJoycons ChooseJoycons()
{
	FChosenJoycons Chosen;
	if (!GHIDInputDevice.IsValid())
	{
		return Chosen;
	}
	// Only Joy-Con adapters are ever made, so the product id tells the kind.
	for (const TSharedPtr<FHIDAdapter>& Adapter : GHIDInputDevice->Adapters)
	{
		if (!Adapter.IsValid())
		{
			continue;
		}
		if (Adapter->ProductId == JoyconProtocol::JoyconLeftProductId)
		{
			Chosen.Left = StaticCastSharedPtr<FJoyconAdapter>(Adapter);
		}
		else if (Adapter->ProductId == JoyconProtocol::JoyconRightProductId)
		{
			Chosen.Right = StaticCastSharedPtr<FJoyconAdapter>(Adapter);
		}
	}
	return Chosen;
}
} // namespace

int32 TruncateToInt32(float Value)
{
	// Compared in float before converting: -2^31 and 2^31 are exact there, and NaN fails both tests.
	if (Value >= -2147483648.0f && Value < 2147483648.0f)
	{
		return static_cast<int32>(Value);
	}
	return INT32_MIN;
}

UHIDInputBPLibrary::UHIDInputBPLibrary(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer)
{
}

void UHIDInputBPLibrary::GetJoyconState(bool& bLeftConnected, bool& bRightConnected, float& LeftBattery, float& RightBattery, bool& bRightInRing)
{
	const FChosenJoycons Chosen = ChooseJoycons();
	const double Limit = FPlatformTime::Seconds() - ConnectedWithinSeconds;

	bLeftConnected = false;
	LeftBattery = 0.0f;
	if (Chosen.Left.IsValid())
	{
		const FJoyconSnapshot Snapshot = Chosen.Left->GetLatestSnapshot();
		bLeftConnected = IsConnected(Snapshot, Limit);
		if (bLeftConnected)
		{
			LeftBattery = BatteryPerStep * Snapshot.State.Battery;
		}
	}

	bRightConnected = false;
	RightBattery = 0.0f;
	bRightInRing = false;
	if (Chosen.Right.IsValid())
	{
		const FJoyconSnapshot Snapshot = Chosen.Right->GetLatestSnapshot();
		bRightConnected = IsConnected(Snapshot, Limit);
		if (bRightConnected)
		{
			RightBattery = BatteryPerStep * Snapshot.State.Battery;
			bRightInRing = Snapshot.State.ConnectionInfo == JoyconProtocol::RingConnectionInfo;
		}
	}
}

void UHIDInputBPLibrary::PlayJoyconRumble(bool bRightJoycon, float Intensity, float Frequency, float Duration)
{
	const FChosenJoycons Chosen = ChooseJoycons();
	const TSharedPtr<FJoyconAdapter>& Target = bRightJoycon ? Chosen.Right : Chosen.Left;
	if (!Target.IsValid() || !Target->Poller.IsValid())
	{
		return;
	}

	// Nothing is clamped here: the rumble player clamps Value and Slot when it sends.
	FRumbleSequence Sequence;
	Sequence.Elapsed = 0.0f;
	Sequence.StepIndex = -1;
	Sequence.Steps.Reserve(2);
	FRumbleStep Main;
	Main.Value = TruncateToInt32(Frequency);
	Main.Slot = TruncateToInt32(Intensity);
	Main.EndTime = Duration;
	Sequence.Steps.Add(Main);
	FRumbleStep Tail;
	Tail.Value = 10;
	Tail.Slot = 3;
	Tail.EndTime = 1.0f;
	Sequence.Steps.Add(Tail);

	// A plain pointer: the adapter outlives its poller and the poller's queue. Once the poll thread
	// runs, RumbleSequence is only touched there.
	FJoyconAdapter* Adapter = Target.Get();
	Target->Poller->Commands.Enqueue([Adapter, Sequence = MoveTemp(Sequence)]() { Adapter->RumbleSequence = Sequence; });
}

void UHIDInputBPLibrary::FilterAccelerationHack(int32 FilterIndex, float AlphaLP, float BetaHP, bool& Detected, float& ResultAmount, FVector& LP, FVector& HP)
{
	const FChosenJoycons Chosen = ChooseJoycons();
	if (!Chosen.Right.IsValid())
	{
		return;
	}

	FFilterState& State = Chosen.Right->FilterStates.FindOrAdd(FilterIndex);
	const FVector Accel = Chosen.Right->GetLatestSnapshot().State.Accel;
	const bool bFirst = State.LastTime == 0.0;
	const double Now = FPlatformTime::Seconds();
	const double Delta = Now - State.LastTime;
	State.LastTime = Now;

	if (bFirst)
	{
		State.LowPass = Accel;
		State.HighPassTracker = Accel;
	}
	else
	{
		const float Dt = static_cast<float>(Delta);
		State.LowPass = FMath::VInterpTo(State.LowPass, Accel, Dt, AlphaLP);
		State.HighPassTracker = FMath::VInterpTo(State.HighPassTracker, Accel, Dt, BetaHP);
	}

	Detected = false;
	ResultAmount = 0.0f;
	HP = State.HighPassTracker - Accel;
	LP = State.LowPass;
}

void UHIDInputBPLibrary::InitializeJoycons()
{
}

float UHIDInputBPLibrary::HIDInputSampleFunction(float)
{
	return -1.0f;
}
