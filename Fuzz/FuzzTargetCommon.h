// What every fuzz target sets up once: quiet logging at full verbosity, enumeration entries for
// both Joy-Cons, and a message handler that counts what dispatch sends.
#pragma once

#include "GameThreadEvents.h"

#include "CoreMinimal.h"
#include "GenericPlatform/GenericApplicationMessageHandler.h"
#include "HIDInputGlobals.h"
#include "Misc/OutputDeviceRedirector.h"

#include <hidapi/hidapi.h>

#include <cstdio>
#include <cstdlib>

namespace FuzzTarget
{
// Stops the target with a message naming the broken condition: libFuzzer keeps the input.
#define FUZZ_CHECK(Condition) \
	do \
	{ \
		if (!(Condition)) \
		{ \
			std::fprintf(stderr, "Fuzz check failed: %s (%s:%d)\n", #Condition, __FILE__, __LINE__); \
			std::abort(); \
		} \
	} while (0)

// Every line is formatted (Verbose lets all of them through) and none is printed.
inline void QuietFullLogging()
{
	GLog->SetStdoutEnabled(false);
	LogHIDInput.SetVerbosity(ELogVerbosity::Verbose);
}

inline hid_device_info MakeJoyconEntry(bool bRight)
{
	hid_device_info Entry{};
	Entry.path = const_cast<char*>(bRight ? "fuzz/joycon-r" : "fuzz/joycon-l");
	Entry.vendor_id = 0x057E;
	Entry.product_id = bRight ? 0x2007 : 0x2006;
	Entry.manufacturer_string = const_cast<wchar_t*>(L"Nintendo");
	Entry.product_string = const_cast<wchar_t*>(L"Wireless Gamepad");
	return Entry;
}

class FCountingMessageHandler : public FGenericApplicationMessageHandler
{
public:
	virtual bool OnControllerButtonPressed(FGamepadKeyNames::Type KeyName, int32 ControllerId, bool IsRepeat) override
	{
		FUZZ_CHECK(!KeyName.IsNone() && (ControllerId == 0 || ControllerId == 1) && !IsRepeat);
		++Buttons;
		return false;
	}
	virtual bool OnControllerButtonReleased(FGamepadKeyNames::Type KeyName, int32 ControllerId, bool IsRepeat) override
	{
		FUZZ_CHECK(!KeyName.IsNone() && (ControllerId == 0 || ControllerId == 1) && !IsRepeat);
		++Buttons;
		return false;
	}
	virtual bool OnMotionDetected(const FVector& Tilt, const FVector& RotationRate, const FVector& Gravity,
		const FVector& Acceleration, int32 ControllerId) override
	{
		(void)Tilt;
		(void)RotationRate;
		(void)Acceleration;
		FUZZ_CHECK(Gravity.X == 0.f && Gravity.Y == 0.f && Gravity.Z == 1.f);
		FUZZ_CHECK(ControllerId == 0 || ControllerId == 1);
		++Motions;
		return false;
	}

	int64 Buttons = 0;
	int64 Motions = 0;
};

// Runs every queued event closure; returns how many ran.
inline int32 DrainGameThreadEvents()
{
	return RunQueuedGameThreadEvents();
}
} // namespace FuzzTarget
