// Linked after the plug-in. Holds a real poll thread inside a boop while main returns, and lets it go
// from this file's static object: static destruction reaches that object after everything built
// later than the plug-in is gone, but before GHIDInputDevice joins the thread. The rest of the boop
// then logs on the engine's categories while the process exits.
#include "StaticOrderProbe.h"

#include "HIDAdapter.h"
#include "HIDInputDevice.h"
#include "HIDInputGlobals.h"
#include "HIDInputModule.h"
#include "HIDInputPollRunnable.h"
#include "Modules/ModuleManager.h"

#include <chrono>
#include <condition_variable>
#include <cwchar>
#include <mutex>

namespace
{
	// Only bounds a probe that went wrong; every wait below is woken by the event it waits for.
	constexpr std::chrono::seconds HoldTimeout{30};

	// Blocks the thread that writes the boop's first line until Release(). It is called with the
	// log's lock held, so nothing else may log until then.
	class FBoopHold final : public FOutputDevice
	{
	public:
		void Serialize(const TCHAR* V, ELogVerbosity::Type Verbosity, const FName& Category) override
		{
			(void)Verbosity;
			(void)Category;
			if (std::wcscmp(V, TEXT("\n\nBeing booped")) != 0)
			{
				return;
			}
			std::unique_lock<std::mutex> Lock(Mutex);
			bHeld = true;
			Changed.notify_all();
			if (!Changed.wait_for(Lock, HoldTimeout, [this] { return bReleased; }))
			{
				StaticOrderProbe::WriteLine("hold: never let go");
			}
		}

		bool WaitUntilHeld()
		{
			std::unique_lock<std::mutex> Lock(Mutex);
			return Changed.wait_for(Lock, HoldTimeout, [this] { return bHeld; });
		}

		void Release()
		{
			{
				std::lock_guard<std::mutex> Lock(Mutex);
				bReleased = true;
			}
			Changed.notify_all();
		}

	private:
		std::mutex Mutex;
		std::condition_variable Changed;
		bool bHeld = false;
		bool bReleased = false;
	};

	// Never destroyed: the poll thread is inside it until the end.
	FBoopHold& Hold()
	{
		static FBoopHold* const Instance = new FBoopHold();
		return *Instance;
	}

	// Whether the category object is still alive: categories leave the registry when destroyed.
	const char* Liveness(const FLogCategoryBase& Category, const TCHAR* Name)
	{
		return FLogCategoryRegistry::Find(FName(Name)) == &Category ? "live" : "destroyed";
	}

	struct FReleaseAtExit
	{
		~FReleaseAtExit()
		{
			StaticOrderProbe::WriteLine(std::string("exit release: LogInit=") + Liveness(LogInit, TEXT("LogInit")) +
				" LogModuleManager=" + Liveness(LogModuleManager, TEXT("LogModuleManager")) +
				" LogHIDInput=" + Liveness(LogHIDInput, TEXT("LogHIDInput")) + " hid_exit=" +
				std::to_string(VirtualHid::Bus().ExitCalls()));
			Hold().Release();
		}
	};

	FReleaseAtExit GReleaseAtExit;
}

int main()
{
	VirtualHid::Bus().AddDevice(VirtualHid::FDeviceDesc::JoyconRight("/virtual/joycon-right"));

	IInputDeviceModule* Module = FModuleManager::LoadModulePtr<IInputDeviceModule>(FName(TEXT("HIDInput")));
	if (Module == nullptr)
	{
		StaticOrderProbe::WriteLine("main: HIDInput did not load");
		return 1;
	}
	TSharedPtr<IInputDevice> EngineDevice = Module->CreateInputDevice(MakeShared<FGenericApplicationMessageHandler>());
	if (!GHIDInputDevice.IsValid() || GHIDInputDevice->Adapters.Num() != 1 || !GHIDInputDevice->Adapters[0]->Poller.IsValid() ||
		!GHIDInputDevice->Adapters[0]->Poller->Thread.IsValid())
	{
		StaticOrderProbe::WriteLine("main: no Joy-Con adapter with a poll thread");
		return 1;
	}

	// As the engine ends: modules shut down, the engine lets go of its copy of the device. The
	// plug-in's global keeps the device and its poll thread until static destruction.
	FModuleManager::Get().UnloadModulesAtShutdown();
	EngineDevice.Reset();

	GLog->AddOutputDevice(&Hold());
	if (!IConsoleManager::Get().ProcessUserConsoleInput(TEXT("SendBoop"), *GLog, nullptr))
	{
		StaticOrderProbe::WriteLine("main: SendBoop not run");
		return 1;
	}
	if (!Hold().WaitUntilHeld())
	{
		StaticOrderProbe::WriteLine("main: the boop never started");
		return 1;
	}
	StaticOrderProbe::WriteLine("main: returning inside a boop");
	return 0;
}
