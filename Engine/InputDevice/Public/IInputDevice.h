#pragma once

#include "CoreTypes.h"
#include "GenericPlatform/GenericApplicationMessageHandler.h"
#include "GenericPlatform/IInputInterface.h"
#include "Math/Color.h"
#include "Templates/SharedPointer.h"

class FOutputDevice;
class UWorld;
class IHapticDevice;

/** A source of controller input that the engine ticks once per frame on the game thread. */
class IInputDevice
{
public:
	virtual ~IInputDevice() {}

	/** Called every frame with the frame time in seconds. */
	virtual void Tick(float DeltaTime) = 0;

	/** Called every frame right after Tick. */
	virtual void SendControllerEvents() = 0;

	virtual void SetMessageHandler(const TSharedRef<FGenericApplicationMessageHandler>& InMessageHandler) = 0;

	/** True when the device handled the console command. */
	virtual bool Exec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar) = 0;

	virtual void SetChannelValue(int32 ControllerId, FForceFeedbackChannelType ChannelType, float Value) = 0;
	virtual void SetChannelValues(int32 ControllerId, const FForceFeedbackValues& values) = 0;

	virtual bool SupportsForceFeedback(int32 ControllerId)
	{
		(void)ControllerId;
		return true;
	}

	virtual void SetLightColor(int32 ControllerId, FColor Color)
	{
		(void)ControllerId;
		(void)Color;
	}

	virtual void ResetLightColor(int32 ControllerId)
	{
		(void)ControllerId;
	}

	virtual void SetDeviceProperty(int32 ControllerId, const FInputDeviceProperty* Property)
	{
		(void)ControllerId;
		(void)Property;
	}

	virtual IHapticDevice* GetHapticDevice()
	{
		return nullptr;
	}

	virtual bool IsGamepadAttached() const
	{
		return false;
	}
};
