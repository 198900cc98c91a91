// Button and motion events: run on the game thread from the event closures the parser queues.
#include "HIDAdapter.h"
#include "HIDInputDevice.h"
#include "HIDInputGlobals.h"

namespace
{
	// One row of the key table: a mask on the button word and the key each side sends for it.
	// An empty name means that side has no key for the bit.
	struct FJoyconKeyRow
	{
		uint16 Mask;
		FName LeftKey;
		FName RightKey;
	};

	constexpr int32 KeyTableRows = 8;

	// Walked in this order. High byte of the word: the byte both Joy-Cons share; low byte: the
	// side's own byte. Bits without a row, or with no key for the side, send nothing.
	const FJoyconKeyRow (&GetKeyTable())[KeyTableRows]
	{
		static const FJoyconKeyRow KeyTable[KeyTableRows] = {
			{0x0001, FGamepadKeyNames::DPadDown, FGamepadKeyNames::FaceButtonBottom},
			{0x0002, FGamepadKeyNames::DPadUp, FGamepadKeyNames::FaceButtonTop},
			{0x0004, FGamepadKeyNames::DPadRight, FGamepadKeyNames::FaceButtonRight},
			{0x0008, FGamepadKeyNames::DPadLeft, FGamepadKeyNames::FaceButtonLeft},
			{0x0100, FGamepadKeyNames::SpecialLeft, FName()},
			{0x0400, FName(), FGamepadKeyNames::RightThumb},
			{0x0800, FGamepadKeyNames::LeftThumb, FName()},
			{0x1000, FName(), FGamepadKeyNames::SpecialRight},
		};
		return KeyTable;
	}

	constexpr int32 RightControllerId = 0;
	constexpr int32 LeftControllerId = 1;

	// The handler of the device in GHIDInputDevice, looked up afresh for every call; the copy keeps
	// it alive through its own call. Empty when there is no device.
	TSharedPtr<FGenericApplicationMessageHandler> CurrentMessageHandler()
	{
		if (!GHIDInputDevice.IsValid())
		{
			return nullptr;
		}
		return GHIDInputDevice->MessageHandler;
	}

	// Walks the key table once: a pressed call for each row whose button is newly set, a released
	// call for each row whose button is newly cleared, each followed by its line.
	void DispatchButtonChanges(const FJoyconState& Current, const FJoyconState& Previous, int32 ControllerId, bool bIsRight)
	{
		const uint16 Pressed = static_cast<uint16>(Current.Buttons & ~Previous.Buttons);
		const uint16 Released = static_cast<uint16>(Previous.Buttons & ~Current.Buttons);

		for (const FJoyconKeyRow& Row : GetKeyTable())
		{
			const FName& Key = bIsRight ? Row.RightKey : Row.LeftKey;
			if (Key.IsNone())
			{
				continue;
			}
			if ((Row.Mask & Pressed) != 0)
			{
				if (TSharedPtr<FGenericApplicationMessageHandler> Handler = CurrentMessageHandler())
				{
					Handler->OnControllerButtonPressed(Key, ControllerId, false);
				}
				UE_LOG(LogHIDInput, Warning, TEXT("just pressed Buttons=0x%04X StickX=%d StickY=%d"),
					Current.Buttons, Current.StickXRaw, Current.StickYRaw);
			}
			if ((Row.Mask & Released) != 0)
			{
				if (TSharedPtr<FGenericApplicationMessageHandler> Handler = CurrentMessageHandler())
				{
					Handler->OnControllerButtonReleased(Key, ControllerId, false);
				}
				UE_LOG(LogHIDInput, Warning, TEXT("just released Buttons=0x%04X StickX=%d StickY=%d"),
					Current.Buttons, Current.StickXRaw, Current.StickYRaw);
			}
		}
	}
}

void DispatchJoyconEvent(FJoyconState Current, FJoyconState Previous, bool bIsRight)
{
	if (!GHIDInputDevice.IsValid())
	{
		return;
	}

	const int32 ControllerId = bIsRight ? RightControllerId : LeftControllerId;
	DispatchButtonChanges(Current, Previous, ControllerId, bIsRight);

	if (TSharedPtr<FGenericApplicationMessageHandler> Handler = CurrentMessageHandler())
	{
		// A Joy-Con reports no pose: gravity is fixed and the accelerometer stands in for tilt.
		const FVector Gravity(0.f, 0.f, 1.f);
		Handler->OnMotionDetected(Current.Accel, Current.Gyro, Gravity, Current.Accel, ControllerId);
	}
}

void DispatchJoyconRelease(FJoyconState Last, bool bIsRight)
{
	if (!GHIDInputDevice.IsValid())
	{
		return;
	}

	// As a report with nothing held would: every keyed button still down comes up. No motion goes
	// with it, since no report came.
	const int32 ControllerId = bIsRight ? RightControllerId : LeftControllerId;
	DispatchButtonChanges(FJoyconState(), Last, ControllerId, bIsRight);
}
