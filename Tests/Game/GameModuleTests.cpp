// The game's primary module as the engine sees it: registered under "Kestrova", loaded and shut
// down through the module manager, and the build-time texts it defines.
#include "Kestrova.h"

#include "CoreMinimal.h"
#include "Misc/App.h"
#include "Modules/ModuleManager.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>

namespace
{
// Runs every operation the engine may call that must have no effect, in an odd order, repeatedly.
void CallDefaultOperations(IModuleInterface& Module)
{
	// Shutdown comes before the first start-up, and each round starts up twice against one
	// shutdown, so an override that counted on paired or ordered calls would show itself.
	for (int32 Round = 0; Round < 3; ++Round)
	{
		Module.ShutdownModule();
		Module.PostLoadCallback();
		Module.StartupModule();
		Module.PreUnloadCallback();
		Module.StartupModule();
	}
}

// The name array is shared by the whole process. All 64 elements are saved, not just the text,
// because another test checks the zeros behind the name.
class FProjectNameRestorer
{
public:
	FProjectNameRestorer() { std::wmemcpy(Saved, GInternalProjectName, 64); }
	~FProjectNameRestorer() { std::wmemcpy(GInternalProjectName, Saved, 64); }

private:
	TCHAR Saved[64];
};
} // namespace

TEST(GameModule, AnswersAsGameModuleAndOtherwiseLikeTheDefaultModule)
{
	FPrimaryGameModule Game;
	FDefaultModuleImpl Default;
	IModuleInterface& GameInterface = Game;
	IModuleInterface& DefaultInterface = Default;

	EXPECT_TRUE(GameInterface.IsGameModule());
	EXPECT_FALSE(DefaultInterface.IsGameModule());

	CallDefaultOperations(GameInterface);
	CallDefaultOperations(DefaultInterface);
	// Equality shows that the game module kept the default answer; the literal check after it
	// catches both answers changing together.
	EXPECT_EQ(GameInterface.SupportsDynamicReloading(), DefaultInterface.SupportsDynamicReloading());
	EXPECT_TRUE(GameInterface.SupportsDynamicReloading());
	EXPECT_EQ(GameInterface.SupportsAutomaticShutdown(), DefaultInterface.SupportsAutomaticShutdown());
	EXPECT_TRUE(GameInterface.SupportsAutomaticShutdown());
	// Asked again because none of the calls above may change the answer.
	EXPECT_TRUE(GameInterface.IsGameModule());
}

TEST(GameModule, IsRegisteredAtStaticInitialisationAndLoadsAsGameModule)
{
	FModuleManager& Manager = FModuleManager::Get();
	// Nothing in this test registers the module, so the name has to come from a static object
	// linked in with it.
	ASSERT_TRUE(Manager.ModuleExists(TEXT("Kestrova")));

	IModuleInterface* Module = Manager.LoadModule(FName(TEXT("Kestrova")));
	ASSERT_NE(Module, nullptr);
	EXPECT_NE(dynamic_cast<FPrimaryGameModule*>(Module), nullptr);
	EXPECT_EQ(Manager.LoadModule(FName(TEXT("Kestrova"))), Module) << "a loaded module is loaded once";

	FModuleStatus Status;
	ASSERT_TRUE(Manager.QueryModule(FName(TEXT("Kestrova")), Status));
	EXPECT_TRUE(Status.bIsLoaded);
	EXPECT_TRUE(Status.bIsGameModule);
	EXPECT_TRUE(Status.FilePath.IsEmpty());

	// Shut-down ends the loaded state but keeps the registration, and the two checks below tell
	// these apart. Module is not used from here on.
	Manager.UnloadModulesAtShutdown();
	EXPECT_FALSE(Manager.IsModuleLoaded(FName(TEXT("Kestrova"))));
	EXPECT_TRUE(Manager.ModuleExists(TEXT("Kestrova"))) << "still linked in after shut-down";
}

TEST(GameModule, EachInitializeModuleMakesANewObject)
{
	// The same registrant type the game's registration uses, under a name of its own.
	static FStaticallyLinkedModuleRegistrant<FPrimaryGameModule> Registrant(TEXT("KestrovaCreatorProbe"));
	// InitializeModule hands over a raw pointer that the caller owns.
	std::unique_ptr<IModuleInterface> First(Registrant.InitializeModule());
	std::unique_ptr<IModuleInterface> Second(Registrant.InitializeModule());
	ASSERT_NE(First, nullptr);
	ASSERT_NE(Second, nullptr);
	// Both objects are alive here, so different addresses prove two objects and not reused memory.
	EXPECT_NE(First.get(), Second.get());
	EXPECT_TRUE(First->IsGameModule());
	EXPECT_TRUE(Second->IsGameModule());
}

TEST(GameModule, ProjectNameIsKestrovaPaddedWithZeros)
{
	EXPECT_STREQ(FApp::GetProjectName(), TEXT("Kestrova"));
	// The name has 8 characters, so the loop checks elements 8 to 63.
	const size_t NameLength = std::wcslen(L"Kestrova");
	for (size_t Index = NameLength; Index < 64; ++Index)
	{
		EXPECT_EQ(GInternalProjectName[Index], 0) << "element " << Index;
	}
}

TEST(GameModule, EngineSetProjectNameKeepsAtMost63Characters)
{
	// Puts the real name back however the test ends; other tests compare it.
	FProjectNameRestorer Restore;
	// 63 characters and the terminator fill the array exactly.
	const std::wstring Exact(63, L'a');
	FApp::SetProjectName(Exact.c_str());
	EXPECT_EQ(std::wstring(GInternalProjectName), Exact);
	EXPECT_EQ(GInternalProjectName[63], 0);

	// 67 characters, with a tail unlike the rest, so a wrong cut would be visible.
	std::wstring Longer = std::wstring(63, L'b') + L"cdef";
	FApp::SetProjectName(Longer.c_str());
	EXPECT_EQ(std::wstring(GInternalProjectName), std::wstring(63, L'b'));
	EXPECT_EQ(GInternalProjectName[63], 0);

	// Leftover b's from the longer name would show up behind the terminator if the setter did not
	// clear the rest.
	FApp::SetProjectName(TEXT("Short"));
	EXPECT_STREQ(GInternalProjectName, TEXT("Short"));
	for (size_t Index = 5; Index < 64; ++Index)
	{
		EXPECT_EQ(GInternalProjectName[Index], 0) << "element " << Index;
	}
}

TEST(GameModule, BuildTimePathTextsHaveTheirForms)
{
	const std::wstring EngineDir(GForeignEngineDir);
	EXPECT_EQ(EngineDir, L"../../../Engine/");

	const std::wstring LiveCodingEngineDir(GLiveCodingEngineDir);
	EXPECT_EQ(LiveCodingEngineDir, L"C:\\Program Files\\Epic Games\\UE_4.24\\Engine");
	EXPECT_EQ(LiveCodingEngineDir.find(L'/'), std::wstring::npos);

	const std::wstring Project(GLiveCodingProject);
	EXPECT_EQ(Project, L"C:\\Projects\\Kestrova\\Kestrova.uproject");
}

TEST(GameModuleDeathTest, SecondModuleUnderTheGameNameStopsTheProgram)
{
	// This style runs the test binary afresh for the child instead of only forking, so the child
	// does not depend on threads of the parent.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The statement runs in the child, so the duplicate never reaches this process's manager. The
	// text is a regular expression, hence the escaped parentheses.
	EXPECT_DEATH(
		{
			static FStaticallyLinkedModuleRegistrant<FDefaultModuleImpl> Duplicate(TEXT("Kestrova"));
			FModuleManager::Get().ProcessPendingStaticallyLinkedModules();
		},
		"Assertion failed: !StaticallyLinkedModuleInitializers.Contains\\(NameKey\\) Duplicate module 'Kestrova' registered");
}
