/*
 * Drives FEngineLoop through start-up, frames and exit with fake input devices, fake modules and
 * throw-away project folders. The fakes append lines to the shared list GCalls, and tests compare
 * the whole list, so the order of calls is checked along with the calls themselves. Device tests
 * register their modules as modular features and set the clock by hand, while start-up tests pass
 * a temporary folder to PreInit. GCalls and the module manager outlast a single test, so the list
 * is cleared before it is compared and the fake modules have names of their own.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "CoreMinimal.h"
#include "Features/IModularFeatures.h"
#include "FrameworkTestUtils.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "IInputDevice.h"
#include "IInputDeviceModule.h"
#include "LaunchEngineLoop.h"
#include "Misc/App.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"

namespace
{
/** Calls the engine made on the fake devices and modules, in order. Game thread only. */
std::vector<FString> GCalls;

// Logs calls under its name and keeps the handler it was last given, so that tests can compare it
// with the loop's.
class FFakeInputDevice : public IInputDevice
{
public:
	FFakeInputDevice(const TCHAR* InName, const TSharedRef<FGenericApplicationMessageHandler>& InHandler)
		: Name(InName)
		, Handler(InHandler)
	{
	}
	// Logging from the destructor makes the moment of release visible, which the exit test depends
	// on.
	virtual ~FFakeInputDevice() override { GCalls.push_back(TEXT("Destroy ") + Name); }

	// Rounding to four decimals lets the time be compared as text: a float near 1/60 reads as
	// 0.0167.
	virtual void Tick(float DeltaTime) override { GCalls.push_back(FString::Printf(TEXT("Tick %s %.4f"), *Name, static_cast<double>(DeltaTime))); }
	virtual void SendControllerEvents() override { GCalls.push_back(TEXT("Send ") + Name); }
	virtual void SetMessageHandler(const TSharedRef<FGenericApplicationMessageHandler>& InHandler) override
	{
		Handler = InHandler;
		GCalls.push_back(TEXT("SetHandler ") + Name);
	}
	virtual bool Exec(UWorld*, const TCHAR*, FOutputDevice&) override { return false; }
	virtual void SetChannelValue(int32, FForceFeedbackChannelType, float) override {}
	virtual void SetChannelValues(int32, const FForceFeedbackValues&) override {}

	FString Name;
	TSharedRef<FGenericApplicationMessageHandler> Handler;
};

// Creates a fake device on each request, or returns null if bCreates is false, which stands for a
// module that has no device to offer.
class FFakeInputDeviceModule : public IInputDeviceModule
{
public:
	FFakeInputDeviceModule(const TCHAR* InName, bool bInCreates)
		: Name(InName)
		, bCreates(bInCreates)
	{
	}

	virtual TSharedPtr<IInputDevice> CreateInputDevice(const TSharedRef<FGenericApplicationMessageHandler>& InMessageHandler) override
	{
		// Logged before the null return, so that a request which yields no device is seen as well.
		GCalls.push_back(TEXT("Create ") + Name);
		if (!bCreates)
		{
			return nullptr;
		}
		TSharedPtr<FFakeInputDevice> Device = MakeShared<FFakeInputDevice>(*Name, InMessageHandler);
		// Kept as a weak reference, so the loop's own reference is what keeps the device alive and
		// IsValid() later tells whether it was released.
		Created = Device;
		return Device;
	}

	FString Name;
	bool bCreates;
	TWeakPtr<FFakeInputDevice> Created;
};

// Registers two modules that create devices, with one that creates none between them, and sets the
// clock to 100 s. The modules are registered by address and are members of the fixture, so
// TearDown must unregister them before they are destroyed.
class EngineLoopDevicesTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		GCalls.clear();
		for (FFakeInputDeviceModule* Module : {&First, &Empty, &Second})
		{
			IModularFeatures::Get().RegisterModularFeature(IInputDeviceModule::GetModularFeatureName(), Module);
		}
		FPlatformTime::SetTestClock(100.0);
	}

	void TearDown() override
	{
		for (FFakeInputDeviceModule* Module : {&First, &Empty, &Second})
		{
			IModularFeatures::Get().UnregisterModularFeature(IInputDeviceModule::GetModularFeatureName(), Module);
		}
		FPlatformTime::ClearTestClock();
	}

	FFakeInputDeviceModule First{TEXT("A"), true};
	FFakeInputDeviceModule Empty{TEXT("Null"), false};
	FFakeInputDeviceModule Second{TEXT("B"), true};
};
}

TEST_F(EngineLoopDevicesTest, FirstFrameCreatesDevicesThenEveryFrameTicksThenSendsEach)
{
	// Constructing the loop creates no devices; that is left to the first Tick.
	FEngineLoop Loop;
	EXPECT_TRUE(GCalls.empty());

	Loop.Tick();
	FPlatformTime::AdvanceTestClock(0.25);
	Loop.Tick();

	// The first frame has no earlier one to measure from and is expected to last about 1/60 s; the
	// second gets the 0.25 s by which the clock was advanced. Within a frame, A is ticked and sent
	// before B is ticked.
	EXPECT_EQ(GCalls, (std::vector<FString>{
		TEXT("Create A"), TEXT("Create Null"), TEXT("Create B"),
		TEXT("Tick A 0.0167"), TEXT("Send A"), TEXT("Tick B 0.0167"), TEXT("Send B"),
		TEXT("Tick A 0.2500"), TEXT("Send A"), TEXT("Tick B 0.2500"), TEXT("Send B")}));
	// Three modules give two devices, as the null one is not kept.
	EXPECT_EQ(Loop.GetInputDevices().Num(), 2);
	EXPECT_EQ(Loop.GetFrameCount(), 2u);

	// Each device got the loop's handler at creation.
	ASSERT_TRUE(First.Created.IsValid());
	EXPECT_EQ(First.Created.Pin()->Handler, Loop.GetMessageHandler());
}

TEST_F(EngineLoopDevicesTest, NewHandlerReachesEveryDevice)
{
	FEngineLoop Loop;
	Loop.Tick();
	// Drops the lines of the first frame, so that only what SetMessageHandler causes is compared.
	GCalls.clear();

	TSharedRef<FGenericApplicationMessageHandler> Handler = MakeShared<FGenericApplicationMessageHandler>();
	Loop.SetMessageHandler(Handler);
	EXPECT_EQ(GCalls, (std::vector<FString>{TEXT("SetHandler A"), TEXT("SetHandler B")}));
	EXPECT_EQ(First.Created.Pin()->Handler, Handler);
	EXPECT_EQ(Second.Created.Pin()->Handler, Handler);
	EXPECT_EQ(Loop.GetMessageHandler(), Handler);
}

TEST_F(EngineLoopDevicesTest, ExitShutsModulesDownThenReleasesTheDevices)
{
	// This registers only a factory. The module object is made when LoadModule runs it below, and
	// the module manager then owns what it returns.
	FModuleManager::RegisterStaticallyLinkedModule(TEXT("FwExitModule"), FModuleManager::FInitializeStaticallyLinkedModule::CreateLambda([]() -> IModuleInterface* {
		struct FModule : public FDefaultModuleImpl
		{
			virtual void ShutdownModule() override { GCalls.push_back(TEXT("Shutdown FwExitModule")); }
		};
		return new FModule();
	}));
	ASSERT_NE(FModuleManager::Get().LoadModule(FName(TEXT("FwExitModule"))), nullptr);

	FEngineLoop Loop;
	Loop.Tick();
	GCalls.clear();
	// The switch is global, so it is turned back on right after the call.
	GLog->SetStdoutEnabled(false);
	Loop.Exit();
	GLog->SetStdoutEnabled(true);

	// The module shuts down while the devices still exist, and they go in the order of their
	// creation. Loop is still in scope here, so it is Exit that releases them and not the loop's
	// destructor.
	EXPECT_EQ(GCalls, (std::vector<FString>{TEXT("Shutdown FwExitModule"), TEXT("Destroy A"), TEXT("Destroy B")}));
	EXPECT_FALSE(First.Created.IsValid());
	EXPECT_TRUE(Loop.GetInputDevices().IsEmpty());
}

namespace
{
/** A throw-away project folder. */
class FTempProject
{
public:
	FTempProject()
	{
		// mkdtemp overwrites the six X characters in place, so this has to be a writable array and
		// not a pointer to a literal.
		char Template[] = "/tmp/FwProjectXXXXXX";
		Root = mkdtemp(Template);
	}
	~FTempProject()
	{
		// With an error_code, remove_all reports a file system error there instead of throwing,
		// which a destructor must not do. The error is ignored.
		std::error_code Error;
		std::filesystem::remove_all(Root, Error);
	}
	void Write(const std::string& RelativePath, const std::string& Text) const
	{
		const std::filesystem::path Path = std::filesystem::path(Root) / RelativePath;
		// An ofstream creates the file but not its folders.
		std::filesystem::create_directories(Path.parent_path());
		std::ofstream(Path) << Text;
	}
	std::string Root;
};

class FPhaseModule : public FDefaultModuleImpl
{
public:
	explicit FPhaseModule(const TCHAR* InName) : Name(InName) {}
	virtual void StartupModule() override { GCalls.push_back(TEXT("Startup ") + Name); }
	FString Name;
};

// The lambda keeps the bare pointer and uses it only when the module is loaded, so Name must be a
// literal or other text that lives that long.
void RegisterPhaseModule(const TCHAR* Name)
{
	FModuleManager::RegisterStaticallyLinkedModule(Name, FModuleManager::FInitializeStaticallyLinkedModule::CreateLambda(
		[Name]() -> IModuleInterface* { return new FPhaseModule(Name); }));
}

// Runs PreInit with the arguments --project and the given folder. The strings are local copies
// because argv takes writable characters, and the closing null pointer is not part of the count of
// 3.
int32 PreInitWith(FEngineLoop& Loop, const std::string& ProjectDir)
{
	std::string Program = "Kestrova";
	std::string Flag = "--project";
	std::string Dir = ProjectDir;
	char* Args[] = {Program.data(), Flag.data(), Dir.data(), nullptr};
	return Loop.PreInit(3, Args, TEXT("/nonexistent-default"));
}
}

TEST(EngineLoopStartupTest, ModulesLoadByPhasePluginsBeforeTheProject)
{
	GCalls.clear();
	for (const TCHAR* Name : {TEXT("FwPhaseEarly"), TEXT("FwPhaseLate"), TEXT("FwPhasePrimary"), TEXT("FwPhaseDisabled"), TEXT("FwPhaseEditor")})
	{
		RegisterPhaseModule(Name);
	}
	FTempProject Project;
	Project.Write("FrameworkTestGame.uproject", R"({
		"Modules": [ { "Name": "FwPhasePrimary", "Type": "Runtime", "LoadingPhase": "Default" } ],
		"Plugins": [ { "Name": "FwOff", "Enabled": false } ] })");
	// PostEngineInit is listed before PreDefault on purpose: the expected order can then come only
	// from the phases, not from the order in the file.
	Project.Write("Plugins/FwOn/FwOn.uplugin", R"({ "Modules": [
		{ "Name": "FwPhaseLate", "Type": "Runtime", "LoadingPhase": "PostEngineInit" },
		{ "Name": "FwPhaseEditor", "Type": "Editor", "LoadingPhase": "Default" },
		{ "Name": "FwPhaseEarly", "Type": "Runtime", "LoadingPhase": "PreDefault" } ] })");
	// The module is registered and its descriptor is well formed, so it is the project's
	// "Enabled": false that has to keep it out.
	Project.Write("Plugins/FwOff/FwOff.uplugin", R"({ "Modules": [ { "Name": "FwPhaseDisabled", "Type": "Runtime" } ] })");

	FrameworkTest::FLogLines Log;
	GLog->SetStdoutEnabled(false);
	FEngineLoop Loop;
	ASSERT_EQ(PreInitWith(Loop, Project.Root), 0);
	// PreInit covers the PreDefault and Default phases. The PostEngineInit module starts only in
	// Init, as the next comparison shows.
	EXPECT_EQ(GCalls, (std::vector<FString>{TEXT("Startup FwPhaseEarly"), TEXT("Startup FwPhasePrimary")}));
	ASSERT_EQ(Loop.Init(), 0);
	EXPECT_EQ(GCalls, (std::vector<FString>{TEXT("Startup FwPhaseEarly"), TEXT("Startup FwPhasePrimary"), TEXT("Startup FwPhaseLate")}));
	GLog->SetStdoutEnabled(true);

	EXPECT_FALSE(FModuleManager::Get().IsModuleLoaded(FName(TEXT("FwPhaseDisabled"))));
	EXPECT_FALSE(FModuleManager::Get().IsModuleLoaded(FName(TEXT("FwPhaseEditor"))));
	// Leaving out the disabled module and the editor module is normal and must not be logged under
	// LogInit.
	EXPECT_TRUE(Log.Texts(TEXT("LogInit")).empty());
	EXPECT_TRUE(Loop.GetProjectDir().Equals(FString(Project.Root.c_str())));
}

TEST(EngineLoopStartupTest, MissingDescriptorsAreErrorsAndTheProductPluginIsStillTried)
{
	// The folder stays empty, so there is no descriptor to read, yet PreInit must still return 0
	// and go on with its defaults.
	FTempProject Project;
	FrameworkTest::FLogLines Log;
	GLog->SetStdoutEnabled(false);
	FEngineLoop Loop;
	ASSERT_EQ(PreInitWith(Loop, Project.Root), 0);
	GLog->SetStdoutEnabled(true);

	// The primary module falls back to the project's name, and the plug-in to its default phase.
	EXPECT_TRUE(FModuleManager::Get().IsModuleLoaded(FName(TEXT("FrameworkTestGame"))));
	bool bTriedPlugin = false;
	// Searches the list of start-up modules because the load itself fails here, and IsModuleLoaded
	// could not tell a failed attempt from none.
	for (const FEngineLoop::FStartupModule& Module : Loop.GetStartupModules())
	{
		if (Module.Descriptor.Name == FName(TEXT("HIDInput")))
		{
			bTriedPlugin = true;
			EXPECT_EQ(Module.Descriptor.LoadingPhase, ELoadingPhase::Default);
		}
	}
	EXPECT_TRUE(bTriedPlugin);

	int32 Errors = 0;
	for (const FrameworkTest::FLine& Line : Log.Get())
	{
		if (Line.Category == FName(TEXT("LogInit")) && Line.Verbosity == ELogVerbosity::Error)
		{
			++Errors;
		}
	}
	// The project file, the plug-in's descriptor, and the plug-in's module (not linked here).
	EXPECT_EQ(Errors, 3);
}

TEST(EngineLoopStartupTest, AMalformedProjectDescriptorIsNotUsedInPart)
{
	// The first module and plug-in entries read well; the faults after them make each file unreadable,
	// so neither the module list nor the plug-in switch of the file may count.
	GCalls.clear();
	RegisterPhaseModule(TEXT("FwHalfRead"));
	RegisterPhaseModule(TEXT("FwHalfOffModule"));
	// Two projects, as each file holds one fault: an unknown Type in the first, a plug-in entry
	// without "Enabled" in the second.
	FTempProject Modules;
	Modules.Write("FrameworkTestGame.uproject", R"({
		"Modules": [ { "Name": "FwHalfRead", "Type": "Runtime" }, { "Name": "FwBroken", "Type": "NoSuchType" } ] })");
	FTempProject Plugins;
	Plugins.Write("FrameworkTestGame.uproject", R"({
		"Plugins": [ { "Name": "FwHalfOff", "Enabled": false }, { "Name": "FwNoFlag" } ] })");
	Plugins.Write("Plugins/FwHalfOff/FwHalfOff.uplugin", R"({ "Modules": [ { "Name": "FwHalfOffModule", "Type": "Runtime" } ] })");

	GLog->SetStdoutEnabled(false);
	FEngineLoop ModulesLoop;
	ASSERT_EQ(PreInitWith(ModulesLoop, Modules.Root), 0);
	FEngineLoop PluginsLoop;
	ASSERT_EQ(PreInitWith(PluginsLoop, Plugins.Root), 0);
	GLog->SetStdoutEnabled(true);

	EXPECT_FALSE(FModuleManager::Get().IsModuleLoaded(FName(TEXT("FwHalfRead"))));
	// A project plug-in is on unless a readable project descriptor turns it off.
	EXPECT_TRUE(FModuleManager::Get().IsModuleLoaded(FName(TEXT("FwHalfOffModule"))));
	// Had the first file counted in part, "Startup FwHalfRead" would come first here; had the
	// second, the list would be empty.
	EXPECT_EQ(GCalls, (std::vector<FString>{TEXT("Startup FwHalfOffModule")}));
}

TEST(EngineLoopStartupTest, APlugInFileNameThatIsNotUtf8IsAnErrorNotAnException)
{
	FTempProject Project;
	Project.Write("FrameworkTestGame.uproject", R"({ "Modules": [] })");
	// The bytes ff and fe never occur in valid UTF-8, so a strict conversion of this file name has
	// to fail.
	Project.Write("Plugins/Odd/\xff\xfe.uplugin", R"({ "Modules": [] })");
	FrameworkTest::FLogLines Log;
	GLog->SetStdoutEnabled(false);
	FEngineLoop Loop;
	EXPECT_EQ(PreInitWith(Loop, Project.Root), 0);
	GLog->SetStdoutEnabled(true);
	int32 Errors = 0;
	for (const FrameworkTest::FLine& Line : Log.Get())
	{
		// U+FFFD is the replacement character that lenient decoding puts in place of bytes it
		// cannot read, so an error line containing it must be about the odd file name.
		Errors += Line.Verbosity == ELogVerbosity::Error && Line.Text.Contains(TEXT("\uFFFD")) ? 1 : 0;
	}
	EXPECT_GE(Errors, 1) << "the odd plug-in's descriptor is reported under its name, read leniently";
}

TEST(EngineLoopStartupTest, MalformedCommandLineFails)
{
	std::string Program = "Kestrova";
	std::string Flag = "--project";
	// The flag comes last, with no folder after it.
	char* Args[] = {Program.data(), Flag.data(), nullptr};
	GLog->SetStdoutEnabled(false);
	FEngineLoop Loop;
	EXPECT_NE(Loop.PreInit(2, Args), 0);
	GLog->SetStdoutEnabled(true);
}

TEST(EngineLoopStartupTest, LiveCodingSettingsComeFromThePrimaryModule)
{
	// With no project file the primary module falls back to FrameworkTestGame, the module whose
	// paths are expected below.
	FTempProject Project;
	GLog->SetStdoutEnabled(false);
	FEngineLoop Loop;
	ASSERT_EQ(PreInitWith(Loop, Project.Root), 0);
	GLog->SetStdoutEnabled(true);

	// Both variables must exist after PreInit alone, since Init is not called.
	IConsoleVariable* ConsolePath = IConsoleManager::Get().FindConsoleVariable(TEXT("LiveCoding.ConsolePath"));
	IConsoleVariable* SourceProject = IConsoleManager::Get().FindConsoleVariable(TEXT("LiveCoding.SourceProject"));
	ASSERT_NE(ConsolePath, nullptr);
	ASSERT_NE(SourceProject, nullptr);
	EXPECT_TRUE(ConsolePath->GetString().Equals(TEXT("C:\\Builds\\UE_4.24\\Engine\\Binaries\\Win64\\LiveCodingConsole.exe")))
		<< TCHAR_TO_UTF8(*ConsolePath->GetString());
	EXPECT_TRUE(SourceProject->GetString().Equals(TEXT("C:\\Builds\\FrameworkTestGame\\FrameworkTestGame.uproject")));
	// Tests the one bit, as other flags may be set beside it.
	EXPECT_NE(ConsolePath->GetFlags() & ECVF_ReadOnly, 0u);
}

TEST(EngineLoopStartupTest, EngineDirIsTheForeignDirWhenItHoldsBinaries)
{
	EXPECT_TRUE(FString(GForeignEngineDir).Equals(TEXT("FrameworkTestEngine/")));
	const FString Foreign = FPaths::ExecutableDir() + GForeignEngineDir;
	const std::filesystem::path Binaries = std::filesystem::path((Foreign + TEXT("Binaries")).GetStdString());
	std::error_code Error;
	// A run that was cut short may have left the folder behind, and the first check needs it
	// absent. The parent of Binaries is the foreign engine folder itself, so the whole of it goes.
	std::filesystem::remove_all(Binaries.parent_path(), Error);

	// The same question is asked before and after the folder is created, so EngineDir must look at
	// the disk each time and not keep its first answer.
	EXPECT_TRUE(FPaths::EngineDir().Equals(TEXT("../../../Engine/")));
	ASSERT_TRUE(std::filesystem::create_directories(Binaries));
	EXPECT_TRUE(FPaths::EngineDir().Equals(Foreign)) << TCHAR_TO_UTF8(*FPaths::EngineDir());
	// Leaves no folder behind that would change EngineDir for later tests.
	std::filesystem::remove_all(Binaries.parent_path(), Error);
}
