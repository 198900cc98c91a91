#include "LaunchEngineLoop.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "CoreGlobals.h"
#include "Features/IModularFeatures.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "IInputDeviceModule.h"
#include "Logging/LogMacros.h"
#include "Misc/App.h"
#include "Modules/ModuleManager.h"
#include "PluginDescriptor.h"
#include "ProjectDescriptor.h"
#include "UObject/UObjectGlobals.h"

namespace
{
/** The product's plug-ins, assumed enabled when the project descriptor cannot be read. */
const TCHAR* const FallbackProjectPlugins[] = {
	TEXT("HIDInput"),
};

/** The frame time reported for the first frame, which has no previous frame. */
constexpr float FirstFrameDeltaTime = 1.0f / 60.0f;

/** The phases loaded by PreInit, in order; PostEngineInit follows in Init. */
const ELoadingPhase::Type PreInitPhases[] = {
	ELoadingPhase::EarliestPossible,
	ELoadingPhase::PostConfigInit,
	ELoadingPhase::PostSplashScreen,
	ELoadingPhase::PreEarlyLoadingScreen,
	ELoadingPhase::PreLoadingScreen,
	ELoadingPhase::PreDefault,
	ELoadingPhase::Default,
	ELoadingPhase::PostDefault,
};

// Paths go between FString and the file system as UTF-8 through the engine's own lenient converters:
// the library's wide conversions throw on a name that is not valid UTF-8.
FString ToFString(const std::filesystem::path& Path)
{
	return FString(Path.c_str());
}

std::filesystem::path ToPath(const FString& Text)
{
	return std::filesystem::path(UE::Core::WideToUtf8(*Text));
}

/** A plug-in without a readable descriptor is taken to hold one runtime module of its own name. */
FModuleDescriptor DefaultPluginModule(const FString& PluginName)
{
	FModuleDescriptor Module;
	Module.Name = FName(*PluginName);
	Module.Type = EHostType::Runtime;
	Module.LoadingPhase = ELoadingPhase::Default;
	return Module;
}
}

FEngineLoop::FEngineLoop()
	: MessageHandler(MakeShared<FGenericApplicationMessageHandler>())
{
}

FEngineLoop::~FEngineLoop() = default;

int32 FEngineLoop::PreInit(int32 ArgC, char* ArgV[], const TCHAR* DefaultProjectDir)
{
	ProjectDir = DefaultProjectDir != nullptr && DefaultProjectDir[0] != 0 ? FString(DefaultProjectDir) : FString(TEXT("."));
	for (int32 Index = 1; Index < ArgC; ++Index)
	{
		if (FString(ArgV[Index]) == TEXT("--project"))
		{
			if (Index + 1 >= ArgC)
			{
				UE_LOG(LogInit, Error, TEXT("--project needs a folder"));
				return 1;
			}
			ProjectDir = FString(ArgV[++Index]);
		}
	}

	FModuleManager::Get().ProcessPendingStaticallyLinkedModules();
	RegisterLiveCodingSettings();
	ReadDescriptors();

	for (const ELoadingPhase::Type Phase : PreInitPhases)
	{
		LoadModulesForPhase(Phase);
	}

	ProcessNewlyLoadedUObjects();
	return 0;
}

int32 FEngineLoop::Init()
{
	LoadModulesForPhase(ELoadingPhase::PostEngineInit);
	return 0;
}

void FEngineLoop::Tick()
{
	const double Now = FPlatformTime::Seconds();
	const float DeltaTime = LastFrameTime > 0.0 ? static_cast<float>(Now - LastFrameTime) : FirstFrameDeltaTime;
	LastFrameTime = Now;

	PollGameDeviceState(DeltaTime);
	++FrameCount;
}

void FEngineLoop::Exit()
{
	FModuleManager::Get().UnloadModulesAtShutdown();
	InputDevices.Empty();
}

void FEngineLoop::SetMessageHandler(const TSharedRef<FGenericApplicationMessageHandler>& InMessageHandler)
{
	MessageHandler = InMessageHandler;
	for (const TSharedPtr<IInputDevice>& Device : InputDevices)
	{
		Device->SetMessageHandler(InMessageHandler);
	}
}

void FEngineLoop::PollGameDeviceState(float DeltaTime)
{
	if (!bHasLoadedInputPlugins)
	{
		bHasLoadedInputPlugins = true;
		const TArray<IInputDeviceModule*> Providers =
			IModularFeatures::Get().GetModularFeatureImplementations<IInputDeviceModule>(IInputDeviceModule::GetModularFeatureName());
		for (IInputDeviceModule* Provider : Providers)
		{
			TSharedPtr<IInputDevice> Device = Provider->CreateInputDevice(MessageHandler);
			if (Device.IsValid())
			{
				InputDevices.Add(Device);
			}
		}
	}

	for (const TSharedPtr<IInputDevice>& Device : InputDevices)
	{
		Device->Tick(DeltaTime);
		Device->SendControllerEvents();
	}
}

void FEngineLoop::RegisterLiveCodingSettings()
{
	IConsoleManager& Console = IConsoleManager::Get();
	if (Console.FindConsoleObject(TEXT("LiveCoding.ConsolePath")) == nullptr)
	{
		// The engine directory normally ends in a backslash; one is added when it does not.
		FString EngineDir(GLiveCodingEngineDir);
		if (!EngineDir.IsEmpty() && !EngineDir.EndsWith(TEXT("\\")) && !EngineDir.EndsWith(TEXT("/")))
		{
			EngineDir += TEXT("\\");
		}
		Console.RegisterConsoleVariable(TEXT("LiveCoding.ConsolePath"),
			EngineDir + TEXT("Binaries\\Win64\\LiveCodingConsole.exe"),
			TEXT("Path to the live coding console application"), ECVF_ReadOnly);
	}
	if (Console.FindConsoleObject(TEXT("LiveCoding.SourceProject")) == nullptr)
	{
		Console.RegisterConsoleVariable(TEXT("LiveCoding.SourceProject"), FString(GLiveCodingProject),
			TEXT("Path to the project that this target was built from"), ECVF_ReadOnly);
	}
}

void FEngineLoop::ReadDescriptors()
{
	StartupModules.Empty();
	namespace fs = std::filesystem;
	const fs::path Root = ToPath(ProjectDir);

	// The project: its own modules and which plug-ins it turns on or off.
	FProjectDescriptor Project;
	FString FailReason;
	const FString ProjectFile = ToFString(Root / ToPath(FString(FApp::GetProjectName()) + TEXT(".uproject")));
	const bool bProjectRead = Project.Load(ProjectFile, FailReason);
	if (!bProjectRead)
	{
		UE_LOG(LogInit, Error, TEXT("Failed to read the project descriptor: %s"), *FailReason);
		// Nothing of a malformed file is used, not even the entries read before the fault.
		Project = FProjectDescriptor();
		FModuleDescriptor PrimaryModule;
		PrimaryModule.Name = FName(FApp::GetProjectName());
		Project.Modules.Add(PrimaryModule);
		for (const TCHAR* PluginName : FallbackProjectPlugins)
		{
			FPluginReferenceDescriptor Reference;
			Reference.Name = PluginName;
			Reference.bEnabled = true;
			Project.Plugins.Add(Reference);
		}
	}

	// The project's plug-ins: every *.uplugin under Plugins/, in path order.
	std::vector<fs::path> PluginFiles;
	std::error_code Error;
	const fs::path PluginRoot = Root / "Plugins";
	if (fs::is_directory(PluginRoot, Error))
	{
		for (fs::recursive_directory_iterator It(PluginRoot, fs::directory_options::skip_permission_denied, Error), End; !Error && It != End; It.increment(Error))
		{
			if (It->path().extension() == ".uplugin" && It->is_regular_file(Error))
			{
				PluginFiles.push_back(It->path());
			}
		}
	}
	std::sort(PluginFiles.begin(), PluginFiles.end());

	TArray<FString> FoundPlugins;
	for (const fs::path& PluginFile : PluginFiles)
	{
		const FString PluginName = ToFString(PluginFile.stem());
		FoundPlugins.Add(PluginName);

		// Project plug-ins are on unless the project turns them off.
		bool bEnabled = true;
		for (const FPluginReferenceDescriptor& Reference : Project.Plugins)
		{
			if (Reference.Name == PluginName)
			{
				bEnabled = Reference.bEnabled;
			}
		}
		if (!bEnabled)
		{
			continue;
		}

		FPluginDescriptor Plugin;
		if (!Plugin.Load(ToFString(PluginFile), FailReason))
		{
			UE_LOG(LogInit, Error, TEXT("Failed to read the descriptor of plug-in '%s': %s"), *PluginName, *FailReason);
			StartupModules.Add(FStartupModule{DefaultPluginModule(PluginName), PluginName});
			continue;
		}
		for (const FModuleDescriptor& Module : Plugin.Modules)
		{
			StartupModules.Add(FStartupModule{Module, PluginName});
		}
	}

	// Enabled plug-ins that have no descriptor at all.
	for (const FPluginReferenceDescriptor& Reference : Project.Plugins)
	{
		if (Reference.bEnabled && !FoundPlugins.Contains(Reference.Name))
		{
			UE_LOG(LogInit, Error, TEXT("Unable to find the descriptor of plug-in '%s' under %s"), *Reference.Name, *ToFString(PluginRoot));
			FoundPlugins.Add(Reference.Name);
			StartupModules.Add(FStartupModule{DefaultPluginModule(Reference.Name), Reference.Name});
		}
	}

	const FString ProjectOwner(FApp::GetProjectName());
	for (const FModuleDescriptor& Module : Project.Modules)
	{
		StartupModules.Add(FStartupModule{Module, ProjectOwner});
	}
}

void FEngineLoop::LoadModulesForPhase(ELoadingPhase::Type Phase)
{
	FModuleManager& ModuleManager = FModuleManager::Get();
	for (const FStartupModule& Startup : StartupModules)
	{
		const FModuleDescriptor& Module = Startup.Descriptor;
		if (Module.LoadingPhase != Phase || !Module.IsLoadedInGame())
		{
			continue;
		}
		if (ModuleManager.LoadModule(Module.Name) == nullptr)
		{
			UE_LOG(LogInit, Error, TEXT("Unable to load module '%s' of '%s'"), *Module.Name.ToString(), *Startup.Owner);
		}
	}
}
