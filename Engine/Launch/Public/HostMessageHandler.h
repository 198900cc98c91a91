#pragma once

#include "CoreTypes.h"
#include "Containers/Map.h"
#include "GenericPlatform/GenericApplicationMessageHandler.h"
#include "HostOutput.h"

/**
 * The host's application message handler: one line per button event, and motion in a compact form
 * (one line per second per controller, or every event when bAllMotion). Game thread only.
 */
class FHostMessageHandler : public FGenericApplicationMessageHandler
{
public:
	FHostMessageHandler(bool bInAllMotion, FHostLineWriter InWriteLine);

	virtual bool OnControllerButtonPressed(FGamepadKeyNames::Type KeyName, int32 ControllerId, bool IsRepeat) override;
	virtual bool OnControllerButtonReleased(FGamepadKeyNames::Type KeyName, int32 ControllerId, bool IsRepeat) override;
	virtual bool OnMotionDetected(const FVector& Tilt, const FVector& RotationRate, const FVector& Gravity, const FVector& Acceleration, int32 ControllerId) override;

private:
	/** Seconds between two motion lines of one controller in the compact form. */
	static constexpr double MotionLineInterval = 1.0;

	const bool bAllMotion;
	FHostLineWriter WriteLine;
	/** Clock reading of each controller's last motion line. */
	TMap<int32, double> LastMotionLineTime;
};
