/*
 * Creates statically linked modules on request and shuts them down in reverse order of loading.
 * Registration only puts an entry in a pending list; the loads, queries and the shutdown first
 * move that list into a map from name to initialiser. A successful load then records the new
 * module in a second map, together with a number from a running counter. That number is what the
 * shutdown sorts on.
 */
#include "Modules/ModuleManager.h"

#include "CoreGlobals.h"
#include "Logging/LogMacros.h"
#include "Misc/OutputDevice.h"

FModuleManager& FModuleManager::Get()
{
	// Leaked on purpose: registrants and modules may be reached during static destruction.
	static FModuleManager* const Instance = new FModuleManager();
	return *Instance;
}

void FModuleManager::RegisterStaticallyLinkedModule(const TCHAR* InModuleName, const FInitializeStaticallyLinkedModule& InInitializerDelegate)
{
	// The name becomes an FName and is checked for duplicates only when the queue is processed,
	// not at registration.
	Get().PendingStaticallyLinkedModuleInitializers.Add(FPendingModule{InModuleName, InInitializerDelegate});
}

void FModuleManager::ProcessPendingStaticallyLinkedModules()
{
	for (const FPendingModule& Pending : PendingStaticallyLinkedModuleInitializers)
	{
		const FName NameKey(Pending.Name);
		checkf(!StaticallyLinkedModuleInitializers.Contains(NameKey), TEXT("Duplicate module '%s' registered"), *NameKey.ToString());
		StaticallyLinkedModuleInitializers.Add(NameKey, Pending.Initializer);
	}
	// Emptied so that the next call doesn't add the same entries again and trip the duplicate
	// check.
	PendingStaticallyLinkedModuleInitializers.Empty();
}

IModuleInterface* FModuleManager::LoadModule(const FName InModuleName)
{
	ProcessPendingStaticallyLinkedModules();

	// A repeated load returns the existing instance without running its initialiser or
	// StartupModule again. A module that is still inside StartupModule is found here too.
	if (FModuleInfo* Loaded = Modules.Find(InModuleName))
	{
		return Loaded->Module;
	}

	const FInitializeStaticallyLinkedModule* Initializer = StaticallyLinkedModuleInitializers.Find(InModuleName);
	if (Initializer == nullptr || !Initializer->IsBound())
	{
		UE_LOG(LogModuleManager, Warning, TEXT("ModuleManager: Unable to load module '%s' because no module of that name is linked in."), *InModuleName.ToString());
		return nullptr;
	}

	// The manager takes over the returned object: UnloadModulesAtShutdown deletes it if it
	// supports automatic shutdown.
	IModuleInterface* NewModule = Initializer->Execute();
	if (NewModule == nullptr)
	{
		UE_LOG(LogModuleManager, Warning, TEXT("ModuleManager: Unable to load module '%s' because InitializeModule function failed (returned nullptr.)"), *InModuleName.ToString());
		return nullptr;
	}

	// Kept before start-up so that a module can look itself up from StartupModule.
	FModuleInfo Info;
	Info.Name = InModuleName;
	Info.Module = NewModule;
	// Taken before StartupModule runs. With the counter at 5, a module A that loads B from its own
	// StartupModule gets 5 and B gets 6, so B is shut down before A.
	Info.LoadOrder = NextLoadOrder++;
	Modules.Add(InModuleName, Info);

	NewModule->StartupModule();
	return NewModule;
}

IModuleInterface* FModuleManager::LoadModuleWithCallback(const FName InModuleName, FOutputDevice& Ar)
{
	IModuleInterface* Module = LoadModule(InModuleName);
	if (Module == nullptr)
	{
		Ar.Logf(TEXT("Module couldn't be loaded."));
		return nullptr;
	}
	// Runs on each successful call, also when the module was loaded earlier and LoadModule only
	// looked it up.
	Module->PostLoadCallback();
	return Module;
}

IModuleInterface& FModuleManager::LoadModuleChecked(const FName InModuleName)
{
	IModuleInterface* Module = LoadModule(InModuleName);
	checkf(Module != nullptr, TEXT("Module '%s' could not be loaded"), *InModuleName.ToString());
	return *Module;
}

IModuleInterface* FModuleManager::GetModule(const FName InModuleName)
{
	ProcessPendingStaticallyLinkedModules();
	const FModuleInfo* Loaded = Modules.Find(InModuleName);
	return Loaded != nullptr ? Loaded->Module : nullptr;
}

bool FModuleManager::IsModuleLoaded(const FName InModuleName)
{
	return GetModule(InModuleName) != nullptr;
}

bool FModuleManager::ModuleExists(const TCHAR* ModuleName)
{
	ProcessPendingStaticallyLinkedModules();
	const FName Name(ModuleName);
	return Modules.Contains(Name) || StaticallyLinkedModuleInitializers.Contains(Name);
}

bool FModuleManager::QueryModule(const FName InModuleName, FModuleStatus& OutModuleStatus)
{
	ProcessPendingStaticallyLinkedModules();

	const FModuleInfo* Loaded = Modules.Find(InModuleName);
	// A module is known if it is loaded or linked in. For an unknown name OutModuleStatus is left
	// untouched.
	if (Loaded == nullptr && !StaticallyLinkedModuleInitializers.Contains(InModuleName))
	{
		return false;
	}

	OutModuleStatus.Name = InModuleName.ToString();
	OutModuleStatus.FilePath = FString();
	OutModuleStatus.bIsLoaded = Loaded != nullptr;
	// There is no instance to ask before loading, so a module that is only linked in reports
	// false.
	OutModuleStatus.bIsGameModule = Loaded != nullptr && Loaded->Module->IsGameModule();
	return true;
}

int32 FModuleManager::GetModuleCount()
{
	ProcessPendingStaticallyLinkedModules();
	return Modules.Num();
}

void FModuleManager::UnloadModulesAtShutdown()
{
	ProcessPendingStaticallyLinkedModules();

	// Collected as copies because the last loop removes entries from Modules, which must not
	// happen while iterating over it. Modules that decline automatic shutdown stay loaded and
	// listed.
	TArray<FModuleInfo> ToShutDown;
	for (const auto& Pair : Modules)
	{
		if (Pair.Value.Module->SupportsAutomaticShutdown())
		{
			ToShutDown.Add(Pair.Value);
		}
	}

	// Newest first.
	ToShutDown.Sort([](const FModuleInfo& A, const FModuleInfo& B) { return A.LoadOrder > B.LoadOrder; });

	// A separate pass, so that each callback runs while all the modules in the list still exist.
	for (const FModuleInfo& Info : ToShutDown)
	{
		Info.Module->PreUnloadCallback();
	}

	for (const FModuleInfo& Info : ToShutDown)
	{
		UE_LOG(LogModuleManager, Log, TEXT("Shutting down and abandoning module %s (%d)"), *Info.Name.ToString(), Info.LoadOrder);
		Info.Module->ShutdownModule();
		// Removed before the delete, so that the map never holds a pointer to a destroyed module.
		Modules.Remove(Info.Name);
		delete Info.Module;
	}
}
