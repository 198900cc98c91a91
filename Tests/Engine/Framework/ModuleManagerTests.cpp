/*
 * Tests the module manager from registration through loading and queries to shutdown, and then the
 * project name buffer. Most modules here are registered at run time with a creator function, and
 * recording modules append their callbacks to GModuleEvents, so a test can compare the exact order
 * of calls. The manager is one object for the whole process and keeps its registrations between
 * tests, which is why each test registers names of its own. A name registered twice stops the
 * program at the next look-up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreMinimal.h"
#include "FrameworkTestUtils.h"
#include "Misc/App.h"
#include "Modules/ModuleManager.h"

namespace
{
/** Every module event of the tests below, in order. Game thread only. */
std::vector<FString> GModuleEvents;

// Writes each life-cycle call as "Event:Name", for example "Startup:FwLoadOnce". The destructor
// records too, so a test can see when the manager deletes the module as well as when it shuts it
// down.
class FRecordingModule : public IModuleInterface
{
public:
	FRecordingModule(const TCHAR* InName, bool bInAutomaticShutdown = true)
		: Name(InName)
		, bAutomaticShutdown(bInAutomaticShutdown)
	{
	}
	virtual ~FRecordingModule() override { GModuleEvents.push_back(TEXT("Destroy:") + Name); }
	virtual void StartupModule() override { GModuleEvents.push_back(TEXT("Startup:") + Name); }
	virtual void PreUnloadCallback() override { GModuleEvents.push_back(TEXT("PreUnload:") + Name); }
	virtual void PostLoadCallback() override { GModuleEvents.push_back(TEXT("PostLoad:") + Name); }
	virtual void ShutdownModule() override { GModuleEvents.push_back(TEXT("Shutdown:") + Name); }
	// When this is false, UnloadModulesAtShutdown passes the module over, which the FwKeep case
	// relies on.
	virtual bool SupportsAutomaticShutdown() override { return bAutomaticShutdown; }

private:
	FString Name;
	bool bAutomaticShutdown;
};

// A type of its own, so that a dynamic_cast can prove which class the registered name produced.
class FStaticTestModule : public FDefaultModuleImpl
{
};

/** Registers a module whose creator counts its calls and records the module's events. */
void RegisterRecordingModule(const TCHAR* Name, int32* CreatorCalls = nullptr, bool bAutomaticShutdown = true)
{
	// Name and CreatorCalls are captured as plain pointers and must still be valid whenever the
	// creator runs. Callers pass string literals, and a local counter only where no load follows
	// after the test returns.
	FModuleManager::RegisterStaticallyLinkedModule(Name, FModuleManager::FInitializeStaticallyLinkedModule::CreateLambda(
		[Name, CreatorCalls, bAutomaticShutdown]() -> IModuleInterface* {
			if (CreatorCalls != nullptr)
			{
				++*CreatorCalls;
			}
			return new FRecordingModule(Name, bAutomaticShutdown);
		}));
}

class ModuleManagerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Modules from earlier tests may have recorded events, so each test starts with an empty
		// list.
		GModuleEvents.clear();
		// Silences standard output only; devices added to GLog, such as FLogLines, still receive
		// their lines.
		GLog->SetStdoutEnabled(false);
	}
	void TearDown() override { GLog->SetStdoutEnabled(true); }
};
}

// Registers the module during static initialisation, so the first test finds it without a
// registration call of its own.
IMPLEMENT_MODULE(FStaticTestModule, FwStaticModule)

TEST_F(ModuleManagerTest, StaticRegistrantIsFoundByName)
{
	FModuleStatus Status;
	ASSERT_TRUE(FModuleManager::Get().QueryModule(FName(TEXT("FwStaticModule")), Status));
	EXPECT_EQ(Status.Name, TEXT("FwStaticModule"));
	// A statically linked module has no file to point to.
	EXPECT_TRUE(Status.FilePath.IsEmpty());
	// Holds only while nothing has loaded FwStaticModule; the load comes after the query for that
	// reason.
	EXPECT_FALSE(Status.bIsLoaded);

	IModuleInterface* Module = FModuleManager::Get().LoadModule(FName(TEXT("FwStaticModule")));
	ASSERT_NE(Module, nullptr);
	EXPECT_NE(dynamic_cast<FStaticTestModule*>(Module), nullptr);
	EXPECT_TRUE(FModuleManager::Get().IsModuleLoaded(FName(TEXT("fwstaticmodule"))));
}

TEST_F(ModuleManagerTest, RegistrationWaitsUntilTheNextLookUp)
{
	// A duplicate is only detected when the pending list is taken in, so registering it twice is
	// harmless until something looks a module up.
	int32 CreatorCalls = 0;
	RegisterRecordingModule(TEXT("FwPendingModule"), &CreatorCalls);
	EXPECT_EQ(CreatorCalls, 0);
	// Looking a module up takes in the pending registration but does not run the creator; only a
	// load does that.
	EXPECT_TRUE(FModuleManager::Get().ModuleExists(TEXT("FwPendingModule")));
	EXPECT_FALSE(FModuleManager::Get().IsModuleLoaded(FName(TEXT("FwPendingModule"))));
	EXPECT_EQ(CreatorCalls, 0);
}

TEST_F(ModuleManagerTest, LoadRunsTheCreatorThenStartupOnce)
{
	int32 CreatorCalls = 0;
	RegisterRecordingModule(TEXT("FwLoadOnce"), &CreatorCalls);

	IModuleInterface* First = FModuleManager::Get().LoadModule(FName(TEXT("FwLoadOnce")));
	// The other spelling names the same module, so this load returns the existing object and runs
	// neither the creator nor StartupModule again.
	IModuleInterface* Second = FModuleManager::Get().LoadModule(FName(TEXT("FWLOADONCE")));
	ASSERT_NE(First, nullptr);
	EXPECT_EQ(First, Second);
	EXPECT_EQ(CreatorCalls, 1);
	EXPECT_EQ(GModuleEvents, (std::vector<FString>{TEXT("Startup:FwLoadOnce")}));
	EXPECT_EQ(FModuleManager::Get().GetModule(FName(TEXT("FwLoadOnce"))), First);
	EXPECT_EQ(&FModuleManager::GetModuleChecked<IModuleInterface>(FName(TEXT("FwLoadOnce"))), First);
}

TEST_F(ModuleManagerTest, PostLoadCallbackOnlyThroughLoadWithCallback)
{
	RegisterRecordingModule(TEXT("FwPostLoad"));
	FrameworkTest::FReplyLines Ar;
	ASSERT_NE(FModuleManager::Get().LoadModuleWithCallback(FName(TEXT("FwPostLoad")), Ar), nullptr);
	// PostLoadCallback comes after StartupModule. The plain LoadModule in the test above records
	// Startup alone.
	EXPECT_EQ(GModuleEvents, (std::vector<FString>{TEXT("Startup:FwPostLoad"), TEXT("PostLoad:FwPostLoad")}));
}

TEST_F(ModuleManagerTest, NullCreatorResultWarnsAndStartsNothing)
{
	int32 CreatorCalls = 0;
	FModuleManager::RegisterStaticallyLinkedModule(TEXT("FwNullModule"),
		FModuleManager::FInitializeStaticallyLinkedModule::CreateLambda([&CreatorCalls]() -> IModuleInterface* {
			// Counted to show that the creator really ran, so the null result below comes from the
			// creator and not from a failed look-up.
			++CreatorCalls;
			return nullptr;
		}));

	// Starts listening after the registration, so the single line expected below belongs to the
	// load.
	FrameworkTest::FLogLines Log;
	EXPECT_EQ(FModuleManager::Get().LoadModule(FName(TEXT("FwNullModule"))), nullptr);
	EXPECT_EQ(CreatorCalls, 1);
	EXPECT_FALSE(FModuleManager::Get().IsModuleLoaded(FName(TEXT("FwNullModule"))));

	const std::vector<FrameworkTest::FLine> Lines = Log.Get();
	ASSERT_EQ(Lines.size(), 1u);
	EXPECT_EQ(Lines[0].Category, FName(TEXT("LogModuleManager")));
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning);
	EXPECT_TRUE(Lines[0].Text.Equals(TEXT("ModuleManager: Unable to load module 'FwNullModule' because InitializeModule function failed (returned nullptr.)")));
}

TEST_F(ModuleManagerTest, UnknownModuleIsNotLoaded)
{
	FrameworkTest::FLogLines Log;
	EXPECT_EQ(FModuleManager::Get().LoadModule(FName(TEXT("FwNoSuchModule"))), nullptr);
	FModuleStatus Status;
	EXPECT_FALSE(FModuleManager::Get().QueryModule(FName(TEXT("FwNoSuchModule")), Status));
	// Only the failed load writes to this category; the failed query adds no line.
	EXPECT_EQ(Log.Texts(TEXT("LogModuleManager")).size(), 1u);
}

TEST(ModuleManagerDeathTest, DuplicateNameStopsAtTheNextLookUp)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The duplicate has to be registered inside the child. In the parent it would stay pending and
	// stop the program at the next test's look-up.
	EXPECT_DEATH(
		{
			RegisterRecordingModule(TEXT("FwDuplicate"));
			RegisterRecordingModule(TEXT("FwDuplicate"));
			FModuleManager::Get().IsModuleLoaded(FName(TEXT("FwDuplicate")));
		},
		"!StaticallyLinkedModuleInitializers\\.Contains\\(NameKey\\).*Duplicate module 'FwDuplicate' registered");
}

TEST_F(ModuleManagerTest, QueryReportsGameModules)
{
	// The two creators differ only in the class they make, so the difference in bIsGameModule has
	// to come from the module object.
	FModuleManager::RegisterStaticallyLinkedModule(TEXT("FwGameModule"),
		FModuleManager::FInitializeStaticallyLinkedModule::CreateLambda([]() -> IModuleInterface* { return new FDefaultGameModuleImpl(); }));
	FModuleManager::RegisterStaticallyLinkedModule(TEXT("FwPlainModule"),
		FModuleManager::FInitializeStaticallyLinkedModule::CreateLambda([]() -> IModuleInterface* { return new FDefaultModuleImpl(); }));
	FModuleManager& Manager = FModuleManager::Get();
	ASSERT_NE(Manager.LoadModule(FName(TEXT("FwGameModule"))), nullptr);
	ASSERT_NE(Manager.LoadModule(FName(TEXT("FwPlainModule"))), nullptr);
	ASSERT_NE(Manager.LoadModule(FName(TEXT("FrameworkTestGame"))), nullptr);

	FModuleStatus Status;
	ASSERT_TRUE(Manager.QueryModule(FName(TEXT("FwGameModule")), Status));
	EXPECT_TRUE(Status.bIsLoaded);
	EXPECT_TRUE(Status.bIsGameModule);
	ASSERT_TRUE(Manager.QueryModule(FName(TEXT("FwPlainModule")), Status));
	EXPECT_TRUE(Status.bIsLoaded);
	EXPECT_FALSE(Status.bIsGameModule);
	// The primary module declared with IMPLEMENT_PRIMARY_GAME_MODULE.
	ASSERT_TRUE(Manager.QueryModule(FName(TEXT("FrameworkTestGame")), Status));
	EXPECT_TRUE(Status.bIsGameModule);
}

TEST_F(ModuleManagerTest, RegistrantMakesADistinctModuleEachCall)
{
	FStaticallyLinkedModuleRegistrant<FDefaultGameModuleImpl> Registrant(TEXT("FwRegistrantCalls"));
	// Calling the registrant directly bypasses the manager, so the test owns both objects and
	// deletes them itself.
	IModuleInterface* First = Registrant.InitializeModule();
	IModuleInterface* Second = Registrant.InitializeModule();
	ASSERT_NE(First, nullptr);
	ASSERT_NE(Second, nullptr);
	EXPECT_NE(First, Second);
	EXPECT_TRUE(First->IsGameModule());
	EXPECT_TRUE(First->SupportsAutomaticShutdown());
	EXPECT_TRUE(First->SupportsDynamicReloading());
	delete First;
	delete Second;
}

TEST_F(ModuleManagerTest, ShutdownIsNewestFirstWithAllPreUnloadsBeforeAnyShutdown)
{
	RegisterRecordingModule(TEXT("FwShutA"));
	RegisterRecordingModule(TEXT("FwShutB"));
	RegisterRecordingModule(TEXT("FwKeep"), nullptr, false);
	FModuleManager& Manager = FModuleManager::Get();
	Manager.LoadModule(FName(TEXT("FwShutA")));
	Manager.LoadModule(FName(TEXT("FwShutB")));
	IModuleInterface* Kept = Manager.LoadModule(FName(TEXT("FwKeep")));
	// Drops the Startup events, leaving only what the shutdown records.
	GModuleEvents.clear();

	FrameworkTest::FLogLines Log;
	Manager.UnloadModulesAtShutdown();

	// Modules left loaded by earlier tests are shut down as well and may record events, so only
	// this test's three are compared.
	std::vector<FString> Mine;
	for (const FString& Event : GModuleEvents)
	{
		// FwKeep is let through the filter on purpose: any event from it would make the comparison
		// below fail.
		if (Event.EndsWith(TEXT("FwShutA")) || Event.EndsWith(TEXT("FwShutB")) || Event.EndsWith(TEXT("FwKeep")))
		{
			Mine.push_back(Event);
		}
	}
	// All PreUnload calls come first, newest module first. After that each module is shut down and
	// destroyed before the next one's turn, so FwShutA still exists while FwShutB shuts down.
	EXPECT_EQ(Mine, (std::vector<FString>{TEXT("PreUnload:FwShutB"), TEXT("PreUnload:FwShutA"), TEXT("Shutdown:FwShutB"),
						TEXT("Destroy:FwShutB"), TEXT("Shutdown:FwShutA"), TEXT("Destroy:FwShutA")}));

	// "Shutting down and abandoning module <name> (<load order>)", B loaded right after A.
	int32 OrderA = 0;
	// Zero means that no line has been seen yet for that module.
	int32 OrderB = 0;
	const std::wstring Prefix = L"Shutting down and abandoning module ";
	for (const FString& Text : Log.Texts(TEXT("LogModuleManager")))
	{
		const std::wstring& Line = Text.GetStdString();
		// Searched from the end, so that the load order is cut off at the last bracket.
		const size_t Open = Line.rfind(L" (");
		ASSERT_TRUE(Line.compare(0, Prefix.size(), Prefix) == 0 && Open != std::wstring::npos && Line.back() == L')') << TCHAR_TO_UTF8(*Text);
		const std::wstring Name = Line.substr(Prefix.size(), Open - Prefix.size());
		// For a line ending in " (12)", Open is the index of the space, Open + 2 skips the space
		// and the bracket, and stoi reads 12 and stops at the closing bracket.
		const int32 Order = std::stoi(Line.substr(Open + 2));
		if (Name == L"FwShutA")
		{
			OrderA = Order;
		}
		if (Name == L"FwShutB")
		{
			OrderB = Order;
			// Still zero when B's line is reached, because newest first puts B's line ahead of
			// A's.
			EXPECT_EQ(OrderA, 0) << "B is shut down before A";
		}
	}
	EXPECT_GT(OrderA, 0);
	EXPECT_EQ(OrderB, OrderA + 1);

	EXPECT_FALSE(Manager.IsModuleLoaded(FName(TEXT("FwShutA"))));
	// The module that refuses automatic shutdown is still loaded, as the same object.
	EXPECT_EQ(Manager.GetModule(FName(TEXT("FwKeep"))), Kept);
}

TEST(AppTest, ProjectNameComesFromThePrimaryModule)
{
	EXPECT_EQ(FString(FApp::GetProjectName()), TEXT("FrameworkTestGame"));
	// The name has 17 characters, so index 17 is its terminator and the rest of the 64-element
	// buffer must be zero too.
	for (int32 Index = 17; Index < 64; ++Index)
	{
		EXPECT_EQ(GInternalProjectName[Index], 0) << Index;
	}
}

TEST(AppTest, SetProjectNameKeepsAtMost63Characters)
{
	// Copied into an FString, because the calls below overwrite the name that has to be put back
	// at the end.
	const FString Saved(FApp::GetProjectName());
	// 63 characters and the terminator at index 63 fill the buffer exactly.
	const std::wstring Exact(63, L'x');

	FApp::SetProjectName(Exact.c_str());
	EXPECT_EQ(std::wstring(GInternalProjectName), Exact);
	EXPECT_EQ(GInternalProjectName[63], 0);

	// 67 characters long, so the four of "tail" are cut off and the terminator stays at index 63.
	const std::wstring Longer = std::wstring(63, L'y') + L"tail";
	FApp::SetProjectName(Longer.c_str());
	EXPECT_EQ(std::wstring(GInternalProjectName), std::wstring(63, L'y'));
	EXPECT_EQ(GInternalProjectName[63], 0);

	// A shorter name leaves nothing of the longer one behind.
	FApp::SetProjectName(TEXT("Short"));
	EXPECT_EQ(FString(GInternalProjectName), TEXT("Short"));
	// "Short" takes indexes 0 to 4. Checking from 5 up to 63 shows that the whole remainder is
	// cleared and not just terminated.
	for (int32 Index = 5; Index < 64; ++Index)
	{
		EXPECT_EQ(GInternalProjectName[Index], 0) << Index;
	}

	// The name is process-wide, and the test above expects the primary module's name whichever of
	// the two runs first.
	FApp::SetProjectName(*Saved);
}
