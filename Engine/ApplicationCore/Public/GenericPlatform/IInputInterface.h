#pragma once

#include "CoreTypes.h"
#include "UObject/NameTypes.h"

enum class FForceFeedbackChannelType
{
	LEFT_LARGE,
	LEFT_SMALL,
	RIGHT_LARGE,
	RIGHT_SMALL
};

struct FForceFeedbackValues
{
	float LeftLarge = 0.0f;
	float LeftSmall = 0.0f;
	float RightLarge = 0.0f;
	float RightSmall = 0.0f;
};

/** Base of the per-device properties that the engine hands to SetDeviceProperty. */
struct FInputDeviceProperty
{
	explicit FInputDeviceProperty(FName InName)
		: Name(InName)
	{
	}

	FName Name;
};
