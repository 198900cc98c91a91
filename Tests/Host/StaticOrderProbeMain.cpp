// Linked last. Starts the plug-in as the engine does, leaves one unrun closure in a poll runnable's
// command queue and one in the event queue, and returns: the closures' captures report, as static
// destruction frees them, what had already gone.
#include "StaticOrderProbe.h"

#include "HAL/RunnableThread.h"
#include "HIDAdapter.h"
#include "HIDInputDevice.h"
#include "HIDInputGlobals.h"
#include "HIDInputModule.h"
#include "HIDInputPollRunnable.h"
#include "Modules/ModuleManager.h"

#include <memory>

namespace
{
	struct FReportOnRelease
	{
		explicit FReportOnRelease(std::string InLabel) : Label(std::move(InLabel)) {}
		~FReportOnRelease() { StaticOrderProbe::WriteLine(Label + ": " + StaticOrderProbe::PluginState(false)); }
		std::string Label;
	};

	struct FLastProbe
	{
		FLastProbe()
		{
			StaticOrderProbe::WriteLine("last: Kestrova=" +
				std::string(StaticOrderProbe::Presence(FModuleManager::Get().ModuleExists(TEXT("Kestrova")))));
		}
	};

	FLastProbe GLastProbe;
}

int main()
{
	VirtualHid::Bus().AddDevice(VirtualHid::FDeviceDesc::JoyconRight("/virtual/joycon-right"));
	// No poll thread: the command queue keeps what is put on it until its runnable goes.
	FRunnableThread::SetCreateFailureForTesting(true);

	IInputDeviceModule* Module = FModuleManager::LoadModulePtr<IInputDeviceModule>(FName(TEXT("HIDInput")));
	if (Module == nullptr)
	{
		StaticOrderProbe::WriteLine("main: HIDInput did not load");
		return 1;
	}
	TSharedPtr<IInputDevice> EngineDevice = Module->CreateInputDevice(MakeShared<FGenericApplicationMessageHandler>());
	if (!GHIDInputDevice.IsValid() || GHIDInputDevice->Adapters.Num() != 1 || !GHIDInputDevice->Adapters[0]->Poller.IsValid())
	{
		StaticOrderProbe::WriteLine("main: no Joy-Con adapter with a poll runnable");
		return 1;
	}
	FRunnableThread::SetCreateFailureForTesting(false);

	std::shared_ptr<FReportOnRelease> Command = std::make_shared<FReportOnRelease>("exit command queue");
	GHIDInputDevice->Adapters[0]->Poller->Commands.Enqueue([Command]() {});
	std::shared_ptr<FReportOnRelease> Event = std::make_shared<FReportOnRelease>("exit event queue");
	GGameThreadEvents.Enqueue([Event]() {});
	Command.reset();
	Event.reset();

	// As the engine ends: modules shut down, the engine lets go of its copy of the device.
	FModuleManager::Get().UnloadModulesAtShutdown();
	EngineDevice.Reset();
	StaticOrderProbe::WriteLine("main: returning " + StaticOrderProbe::PluginState(true));
	return 0;
}
