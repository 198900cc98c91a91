// The plug-in's input device: owns the adapters, rescans once a second and runs queued events.
#pragma once

#include "CoreMinimal.h"
#include "GenericPlatform/GenericApplicationMessageHandler.h"
#include "IInputDevice.h"

#include <hidapi/hidapi.h>

class FHIDAdapter;

// One row of the table of devices that discovery makes adapters for.
struct FSupportedHIDDevice
{
	uint16 VendorId;
	uint16 ProductId;
	TFunction<TSharedPtr<FHIDAdapter>(const hid_device_info*)> Factory;
};

class FHIDInputDevice : public IInputDevice
{
public:
	explicit FHIDInputDevice(const TSharedRef<FGenericApplicationMessageHandler>& InMessageHandler);
	virtual ~FHIDInputDevice() override;

	virtual void Tick(float DeltaTime) override;
	virtual void SendControllerEvents() override;
	virtual void SetMessageHandler(const TSharedRef<FGenericApplicationMessageHandler>& InMessageHandler) override;
	virtual bool Exec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar) override;
	virtual void SetChannelValue(int32 ControllerId, FForceFeedbackChannelType ChannelType, float Value) override;
	virtual void SetChannelValues(int32 ControllerId, const FForceFeedbackValues& Values) override;

	// Finds supported devices not seen before, sets them up and starts their poll threads;
	// releases the adapters whose handle has failed and that no longer answer for a listed device,
	// with a button release for whatever they held. Game thread only.
	void RescanDevices();

	// Game thread only.
	TArray<TSharedPtr<FHIDAdapter>> Adapters;
	TSharedRef<FGenericApplicationMessageHandler> MessageHandler;
	double NextScanTime = 0.0;
};
