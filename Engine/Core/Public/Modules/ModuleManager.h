#pragma once

#include <new>

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Containers/UnrealString.h"
#include "Delegates/Delegate.h"
#include "Misc/AssertionMacros.h"
#include "Modules/ModuleInterface.h"
#include "Templates/SharedPointer.h"
#include "UObject/NameTypes.h"

class FOutputDevice;

/** What the manager knows about one module. */
struct FModuleStatus
{
	FString Name;
	/** Empty for statically linked modules. */
	FString FilePath;
	bool bIsLoaded = false;
	bool bIsGameModule = false;
};

/**
 * Creates, starts and shuts down modules by name. Every module here is statically linked: static
 * registrants enter a name and a creator during static initialisation, before the entry point.
 * Loading, look-ups and shut-down run on the game thread.
 */
class FModuleManager
{
public:
	DECLARE_DELEGATE_RetVal(IModuleInterface*, FInitializeStaticallyLinkedModule);

	/** Created on first use (possibly during static initialisation) and never destroyed. */
	static FModuleManager& Get();

	/**
	 * Appends the name literal and a copy of the creator to the pending list. No FName is made here:
	 * this runs during static initialisation, in whatever order the linker chose.
	 */
	static void RegisterStaticallyLinkedModule(const TCHAR* InModuleName, const FInitializeStaticallyLinkedModule& InInitializerDelegate);

	/** Moves every pending registration into the initializer table; a name registered twice is fatal. */
	void ProcessPendingStaticallyLinkedModules();

	/**
	 * Returns the loaded module, or creates and starts it. Null when no module of that name is linked
	 * or its creator returned null (the module is then not started).
	 */
	IModuleInterface* LoadModule(const FName InModuleName);

	/** LoadModule, then the module's PostLoadCallback; failures are written to Ar. */
	IModuleInterface* LoadModuleWithCallback(const FName InModuleName, FOutputDevice& Ar);

	IModuleInterface& LoadModuleChecked(const FName InModuleName);

	/** The loaded module, or null. Never loads. */
	IModuleInterface* GetModule(const FName InModuleName);

	bool IsModuleLoaded(const FName InModuleName);

	/** True when a module of that name is linked in (loaded or not). */
	bool ModuleExists(const TCHAR* ModuleName);

	/** False when no module of that name is known. */
	bool QueryModule(const FName InModuleName, FModuleStatus& OutModuleStatus);

	/** Number of modules loaded and not yet shut down. */
	int32 GetModuleCount();

	/**
	 * Shuts down every loaded module that supports automatic shut-down, newest first: all their
	 * PreUnloadCallbacks run, then each one is logged, shut down and deleted.
	 */
	void UnloadModulesAtShutdown();

	template<typename TModuleInterface>
	static TModuleInterface& LoadModuleChecked(const FName InModuleName)
	{
		IModuleInterface& ModuleInterface = Get().LoadModuleChecked(InModuleName);
		return static_cast<TModuleInterface&>(ModuleInterface);
	}

	template<typename TModuleInterface>
	static TModuleInterface* LoadModulePtr(const FName InModuleName)
	{
		return static_cast<TModuleInterface*>(Get().LoadModule(InModuleName));
	}

	template<typename TModuleInterface>
	static TModuleInterface& GetModuleChecked(const FName InModuleName)
	{
		IModuleInterface* Module = Get().GetModule(InModuleName);
		checkf(Module != nullptr, TEXT("Module '%s' is not loaded"), *InModuleName.ToString());
		return static_cast<TModuleInterface&>(*Module);
	}

	template<typename TModuleInterface>
	static TModuleInterface* GetModulePtr(const FName InModuleName)
	{
		return static_cast<TModuleInterface*>(Get().GetModule(InModuleName));
	}

private:
	FModuleManager() = default;
	FModuleManager(const FModuleManager&) = delete;
	FModuleManager& operator=(const FModuleManager&) = delete;

	struct FModuleInfo
	{
		FName Name;
		IModuleInterface* Module = nullptr;
		/** 1 for the first module loaded, then 2, 3, ... */
		int32 LoadOrder = 0;
	};

	struct FPendingModule
	{
		const TCHAR* Name;
		FInitializeStaticallyLinkedModule Initializer;
	};

	/** Filled during static initialisation; emptied by the first look-up. */
	TArray<FPendingModule> PendingStaticallyLinkedModuleInitializers;

	TMap<FName, FInitializeStaticallyLinkedModule> StaticallyLinkedModuleInitializers;

	/** Loaded modules. */
	TMap<FName, FModuleInfo> Modules;

	int32 NextLoadOrder = 1;
};

/** Registers ModuleClass under a name during static initialisation; holds no state. */
template<class ModuleClass>
class FStaticallyLinkedModuleRegistrant
{
public:
	FStaticallyLinkedModuleRegistrant(const TCHAR* InModuleName)
	{
		FModuleManager::FInitializeStaticallyLinkedModule Initializer =
			FModuleManager::FInitializeStaticallyLinkedModule::CreateRaw(this, &FStaticallyLinkedModuleRegistrant<ModuleClass>::InitializeModule);
		FModuleManager::RegisterStaticallyLinkedModule(InModuleName, Initializer);
	}

	/** A new module object each call, or null when there is no memory for one. */
	IModuleInterface* InitializeModule()
	{
		return new (std::nothrow) ModuleClass();
	}
};

#define IMPLEMENT_MODULE(ModuleImplClass, ModuleName) \
	static FStaticallyLinkedModuleRegistrant<ModuleImplClass> ModuleRegistrant##ModuleName(TEXT(#ModuleName)); \
	extern "C" void IMPLEMENT_MODULE_##ModuleName() {}

#define IMPLEMENT_GAME_MODULE(ModuleImplClass, ModuleName) \
	IMPLEMENT_MODULE(ModuleImplClass, ModuleName)

/** The engine directory relative to the executable's folder: forward slashes, trailing slash. */
#define IMPLEMENT_FOREIGN_ENGINE_DIR() const TCHAR* GForeignEngineDir = TEXT(UE_ENGINE_DIRECTORY);

/** The engine directory on the building machine: absolute, backslashes. */
#define IMPLEMENT_LIVE_CODING_ENGINE_DIR() const TCHAR* GLiveCodingEngineDir = TEXT(UE_LIVE_CODING_ENGINE_DIR);

/** The project file on the building machine: absolute. */
#define IMPLEMENT_LIVE_CODING_PROJECT() const TCHAR* GLiveCodingProject = TEXT(UE_LIVE_CODING_PROJECT);

#define IMPLEMENT_PRIMARY_GAME_MODULE(ModuleImplClass, ModuleName, GameName) \
	TCHAR GInternalProjectName[64] = TEXT(GameName); \
	IMPLEMENT_FOREIGN_ENGINE_DIR() \
	IMPLEMENT_LIVE_CODING_ENGINE_DIR() \
	IMPLEMENT_LIVE_CODING_PROJECT() \
	IMPLEMENT_GAME_MODULE(ModuleImplClass, ModuleName)
