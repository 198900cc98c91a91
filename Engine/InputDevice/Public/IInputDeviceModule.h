#pragma once

#include "CoreTypes.h"
#include "Features/IModularFeature.h"
#include "GenericPlatform/GenericApplicationMessageHandler.h"
#include "Modules/ModuleInterface.h"
#include "Templates/SharedPointer.h"
#include "UObject/NameTypes.h"

class IInputDevice;

/**
 * A module that provides an input device. It registers itself as a modular feature under
 * GetModularFeatureName(); the engine asks each one for its device at its first game-device poll.
 */
class IInputDeviceModule : public IModuleInterface, public IModularFeature
{
public:
	static FName GetModularFeatureName()
	{
		return FName(TEXT("InputDevice"));
	}

	virtual TSharedPtr<class IInputDevice> CreateInputDevice(const TSharedRef<FGenericApplicationMessageHandler>& InMessageHandler) = 0;
};
