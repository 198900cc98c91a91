// The HIDInput module: every static object of the plug-in, in the order they must be built (and, in
// reverse, destroyed at exit), the module's start-up, and the console commands' actions.
#include "HIDInputModule.h"

#include "CoreMinimal.h"
#include "Features/IModularFeatures.h"
#include "HAL/IConsoleManager.h"
#include "HIDAdapter.h"
#include "HIDInputDevice.h"
#include "HIDInputGlobals.h"
#include "HIDInputPollRunnable.h"
#include "Modules/ModuleManager.h"

#include <hidapi/hidapi.h>

namespace
{
// Both commands ignore the typed words, the world and the output device.
void RunSendBoop(const TArray<FString>&, UWorld*, FOutputDevice&)
{
	SendBoopToAllAdapters();
}

void RunRescanHID(const TArray<FString>&, UWorld*, FOutputDevice&)
{
	if (GHIDInputDevice.IsValid())
	{
		GHIDInputDevice->RescanDevices();
	}
}
} // namespace

// Built first, destroyed last: every other object here may log while it goes.
DEFINE_LOG_CATEGORY(LogHIDInput);

// Outlives the device, so closures still queued when the device goes are destroyed here, unrun.
FHIDInputEventQueue GGameThreadEvents;

TSharedPtr<FHIDInputDevice> GHIDInputDevice;

// The commands unregister before GHIDInputDevice lets go of the device.
static FAutoConsoleCommandWithWorldArgsAndOutputDevice GSendBoopCommand(
	TEXT("SendBoop"),
	TEXT("Boops all the supported HID adapters"),
	FConsoleCommandWithWorldArgsAndOutputDeviceDelegate::CreateStatic(&RunSendBoop),
	0);

static FAutoConsoleCommandWithWorldArgsAndOutputDevice GRescanHIDCommand(
	TEXT("RescanHID"),
	TEXT("Rescans the HID devices for supported adapters"),
	FConsoleCommandWithWorldArgsAndOutputDeviceDelegate::CreateStatic(&RunRescanHID),
	0);

IMPLEMENT_MODULE(FHIDInputModule, HIDInput)

void FHIDInputModule::StartupModule()
{
	IModularFeatures::Get().RegisterModularFeature(IInputDeviceModule::GetModularFeatureName(), this);

	const int Result = hid_init();
	if (Result != 0)
	{
		// The rest of the plug-in carries on; each hidapi call reports its own failure.
		UE_LOG(LogHIDInput, Error, TEXT("Failed to initialize hidapi (result %d)"), Result);
	}
	else
	{
		UE_LOG(LogHIDInput, Log, TEXT("hidapi initialized"));
	}
}

void FHIDInputModule::ShutdownModule()
{
	// hidapi goes with the input device; the modular feature stays registered.
}

TSharedPtr<IInputDevice> FHIDInputModule::CreateInputDevice(const TSharedRef<FGenericApplicationMessageHandler>& InMessageHandler)
{
	TSharedPtr<FHIDInputDevice> Device = MakeShared<FHIDInputDevice>(InMessageHandler);
	Device->RescanDevices();
	GHIDInputDevice = Device;
	return Device;
}

void SendBoopToAllAdapters()
{
	if (!GHIDInputDevice.IsValid())
	{
		return;
	}
	for (const TSharedPtr<FHIDAdapter>& AdapterPtr : GHIDInputDevice->Adapters)
	{
		if (!AdapterPtr.IsValid() || !AdapterPtr->Poller.IsValid())
		{
			continue;
		}
		// A plain pointer: the adapter outlives its poller and the poller's queue.
		FHIDAdapter* Adapter = AdapterPtr.Get();
		AdapterPtr->Poller->Commands.Enqueue([Adapter]() { Adapter->Boop(); });
	}
}

// The reflected class's deferred registration: the last static object of the plug-in.
#include "HIDInputBPLibrary.gen.cpp"
