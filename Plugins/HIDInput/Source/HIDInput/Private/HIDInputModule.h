// The plug-in's module: an input-device provider registered under "InputDevice".
#pragma once

#include "CoreMinimal.h"
#include "IInputDeviceModule.h"

class FHIDInputModule : public IInputDeviceModule
{
public:
	virtual void StartupModule() override;
	virtual void ShutdownModule() override;
	virtual TSharedPtr<IInputDevice> CreateInputDevice(const TSharedRef<FGenericApplicationMessageHandler>& InMessageHandler) override;
};

// The "SendBoop" console command: queues a boop for every adapter that has a poll thread.
void SendBoopToAllAdapters();
