#pragma once

#include "CoreTypes.h"

/** Controllers that play haptic feedback buffers. */
class IHapticDevice
{
public:
	virtual ~IHapticDevice() {}

	/** The device's haptic sample rate and buffer limits. */
	virtual void GetHapticFrequencyRange(float& MinFrequency, float& MaxFrequency) const = 0;
	virtual float GetHapticAmplitudeScale() const = 0;
};
