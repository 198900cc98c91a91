#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "GenericPlatform/GenericApplicationMessageHandler.h"
#include "IInputDevice.h"
#include "ModuleDescriptor.h"
#include "Templates/SharedPointer.h"

/**
 * Start-up, frames and shut-down of the engine. Everything here runs on the game thread: the thread
 * that calls PreInit.
 */
class FEngineLoop
{
public:
	FEngineLoop();
	~FEngineLoop();

	FEngineLoop(const FEngineLoop&) = delete;
	FEngineLoop& operator=(const FEngineLoop&) = delete;

	/**
	 * Takes in the statically linked modules, reads the project and plug-in descriptors from the
	 * project folder ("--project <dir>" on the command line, else DefaultProjectDir, else the current
	 * folder), loads every module up to the PostDefault phase and builds the compiled-in classes.
	 * Returns 0, or non-zero for a malformed command line. Descriptor problems are logged, not fatal.
	 */
	int32 PreInit(int32 ArgC, char* ArgV[], const TCHAR* DefaultProjectDir = nullptr);

	/** Loads the PostEngineInit modules. Returns 0. */
	int32 Init();

	/** One frame: polls the game devices (creating them on the first frame), then ticks each. */
	void Tick();

	/** Shuts the modules down, then lets go of the input devices. */
	void Exit();

	/** Hands a new handler to every input device; later devices are created with it. */
	void SetMessageHandler(const TSharedRef<FGenericApplicationMessageHandler>& InMessageHandler);

	const TSharedRef<FGenericApplicationMessageHandler>& GetMessageHandler() const { return MessageHandler; }
	const TArray<TSharedPtr<IInputDevice>>& GetInputDevices() const { return InputDevices; }
	uint64 GetFrameCount() const { return FrameCount; }
	const FString& GetProjectDir() const { return ProjectDir; }

	/** A module to load at start-up, and who asked for it. */
	struct FStartupModule
	{
		FModuleDescriptor Descriptor;
		FString Owner;
	};

	/** The modules found in the descriptors, plug-ins first, in the order they will be considered. */
	const TArray<FStartupModule>& GetStartupModules() const { return StartupModules; }

private:
	void ReadDescriptors();
	void LoadModulesForPhase(ELoadingPhase::Type Phase);
	void RegisterLiveCodingSettings();
	void PollGameDeviceState(float DeltaTime);

	TSharedRef<FGenericApplicationMessageHandler> MessageHandler;

	/** Created at the first poll of the game devices. */
	TArray<TSharedPtr<IInputDevice>> InputDevices;
	bool bHasLoadedInputPlugins = false;

	TArray<FStartupModule> StartupModules;
	FString ProjectDir;

	double LastFrameTime = 0.0;
	uint64 FrameCount = 0;
};
