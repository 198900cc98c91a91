/*
 * Declares the gamepad key names and the interface through which input reaches the application. A
 * sender passes a key name or motion vectors together with a controller id, and the bool that
 * comes back tells whether the event was handled. A receiver derives from the handler and
 * overrides just the events it wants, since no method is pure.
 */
#pragma once

#include "CoreTypes.h"
#include "Math/Vector.h"
#include "UObject/NameTypes.h"

/**
 * The engine's gamepad key names. The statics are constructed before ordinary static initialisers,
 * so tables in other translation units may copy them during static initialisation.
 */
struct FGamepadKeyNames
{
	/* The handler methods take their keys through this alias, by value. */
	typedef FName Type;

	static const FName Invalid;

	/* These are declarations; a key added here also needs a definition with the same early
	   priority, or tables copying it during static initialisation may read it before it is built. */
	static const FName LeftAnalogX;
	static const FName LeftAnalogY;
	static const FName RightAnalogX;
	static const FName RightAnalogY;
	static const FName LeftTriggerAnalog;
	static const FName RightTriggerAnalog;

	static const FName LeftThumb;
	static const FName RightThumb;
	static const FName SpecialLeft;
	static const FName SpecialLeft_X;
	static const FName SpecialLeft_Y;
	static const FName SpecialRight;
	static const FName FaceButtonBottom;
	static const FName FaceButtonRight;
	static const FName FaceButtonLeft;
	static const FName FaceButtonTop;
	static const FName LeftShoulder;
	static const FName RightShoulder;
	static const FName LeftTriggerThreshold;
	static const FName RightTriggerThreshold;
	static const FName DPadUp;
	static const FName DPadDown;
	static const FName DPadRight;
	static const FName DPadLeft;

	static const FName LeftStickUp;
	static const FName LeftStickDown;
	static const FName LeftStickRight;
	static const FName LeftStickLeft;

	static const FName RightStickUp;
	static const FName RightStickDown;
	static const FName RightStickRight;
	static const FName RightStickLeft;
};

/** Receives platform input. Every default ignores the event and answers false (not handled). */
class FGenericApplicationMessageHandler
{
public:
	/* Virtual, so that a derived handler can be destroyed through a pointer to this class. */
	virtual ~FGenericApplicationMessageHandler();

	virtual bool OnControllerAnalog(FGamepadKeyNames::Type KeyName, int32 ControllerId, float AnalogValue)
	{
		(void)KeyName;
		(void)ControllerId;
		(void)AnalogValue;
		return false;
	}

	virtual bool OnControllerButtonPressed(FGamepadKeyNames::Type KeyName, int32 ControllerId, bool IsRepeat)
	{
		(void)KeyName;
		(void)ControllerId;
		(void)IsRepeat;
		return false;
	}

	virtual bool OnControllerButtonReleased(FGamepadKeyNames::Type KeyName, int32 ControllerId, bool IsRepeat)
	{
		(void)KeyName;
		(void)ControllerId;
		(void)IsRepeat;
		return false;
	}

	virtual bool OnMotionDetected(const FVector& Tilt, const FVector& RotationRate, const FVector& Gravity, const FVector& Acceleration, int32 ControllerId)
	{
		(void)Tilt;
		(void)RotationRate;
		(void)Gravity;
		(void)Acceleration;
		(void)ControllerId;
		return false;
	}
};
