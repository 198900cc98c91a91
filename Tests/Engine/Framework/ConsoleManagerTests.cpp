/*
 * Exercises the process-wide console manager: registering commands and variables, finding them by
 * name, running typed input and removing them again. Input goes through ProcessUserConsoleInput,
 * whose result tells whether the name was recognised, while replies are gathered in an
 * FReplyLines. As the manager is shared between tests, whatever a test registers is taken out
 * again, by hand or by the destructor of an auto object.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CoreMinimal.h"
#include "FrameworkTestUtils.h"
#include "HAL/IConsoleManager.h"

namespace
{
// One run of the command as its delegate saw it. Args is copied, while World and Ar are bare
// pointers kept for identity checks.
struct FCall
{
	TArray<FString> Args;
	UWorld* World = nullptr;
	FOutputDevice* Ar = nullptr;
};

// Only handed through and compared, never dereferenced here. Any non-null address would do, as it
// must differ from the nullptr of the second call.
UWorld* const FakeWorld = reinterpret_cast<UWorld*>(0x1000);
}

TEST(ConsoleManagerTest, RegisteredCommandRunsWithTheWordsAfterItsName)
{
	IConsoleManager& Console = IConsoleManager::Get();
	std::vector<FCall> Calls;
	// The lambda holds Calls by reference, so the command must be unregistered while Calls still
	// exists.
	IConsoleCommand* Command = Console.RegisterConsoleCommand(TEXT("Fw.Command"), TEXT("Runs the test command"),
		FConsoleCommandWithWorldArgsAndOutputDeviceDelegate::CreateLambda(
			[&Calls](const TArray<FString>& Args, UWorld* World, FOutputDevice& Ar) { Calls.push_back(FCall{Args, World, &Ar}); }),
		ECVF_Default);
	ASSERT_NE(Command, nullptr);

	// Names ignore ASCII case.
	EXPECT_EQ(Console.FindConsoleObject(TEXT("fw.COMMAND")), Command);
	EXPECT_EQ(Console.FindConsoleObject(TEXT("Fw.Command"))->AsCommand(), Command);
	EXPECT_TRUE(FString(Command->GetHelp()).Equals(TEXT("Runs the test command")));

	FrameworkTest::FReplyLines Ar;
	// Leading blanks are skipped and runs of spaces or tabs separate the words, so this gives
	// exactly "one" and "two", with no empty argument for the trailing blanks.
	EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("  fw.command  one\ttwo  "), Ar, FakeWorld));
	EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("Fw.Command"), Ar, nullptr));
	ASSERT_EQ(Calls.size(), 2u);
	ASSERT_EQ(Calls[0].Args.Num(), 2);
	EXPECT_TRUE(Calls[0].Args[0].Equals(TEXT("one")));
	EXPECT_TRUE(Calls[0].Args[1].Equals(TEXT("two")));
	EXPECT_EQ(Calls[0].World, FakeWorld);
	EXPECT_EQ(Calls[0].Ar, &Ar);
	EXPECT_EQ(Calls[1].Args.Num(), 0);

	// A second object of the same name is refused; the first stays.
	EXPECT_EQ(Console.RegisterConsoleCommand(TEXT("FW.command"), TEXT("Other"), FConsoleCommandDelegate::CreateLambda([] {})), nullptr);
	EXPECT_EQ(Console.FindConsoleObject(TEXT("Fw.Command")), Command);

	Console.UnregisterConsoleObject(Command);
	EXPECT_EQ(Console.FindConsoleObject(TEXT("Fw.Command")), nullptr);
	// Once the name is gone the same input is no longer recognised, and the call count stays at 2.
	EXPECT_FALSE(Console.ProcessUserConsoleInput(TEXT("Fw.Command one"), Ar, nullptr));
	EXPECT_EQ(Calls.size(), 2u);
	// Unregistering null must be harmless.
	Console.UnregisterConsoleObject(nullptr);
}

TEST(ConsoleManagerTest, UnknownOrEmptyInputIsNotRecognised)
{
	FrameworkTest::FReplyLines Ar;
	EXPECT_FALSE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("Fw.NoSuchCommand 1 2"), Ar, nullptr));
	EXPECT_FALSE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("   "), Ar, nullptr));
	// The false result is the only sign of unrecognised input; no reply line may be written for
	// it.
	EXPECT_TRUE(Ar.Lines.empty());
}

TEST(ConsoleManagerTest, SimpleAndArgumentDelegatesRun)
{
	int32 SimpleCalls = 0;
	TArray<FString> SeenArgs;
	FrameworkTest::FReplyLines Ar;
	{
		// Both commands unregister at the end of the block, while SimpleCalls and SeenArgs, which
		// their lambdas refer to, are still alive.
		FAutoConsoleCommand Simple(TEXT("Fw.Simple"), TEXT("Simple"), FConsoleCommandDelegate::CreateLambda([&SimpleCalls] { ++SimpleCalls; }));
		FAutoConsoleCommand WithArgs(TEXT("Fw.WithArgs"), TEXT("With arguments"),
			FConsoleCommandWithArgsDelegate::CreateLambda([&SeenArgs](const TArray<FString>& Args) { SeenArgs = Args; }));
		// A delegate without parameters still runs when words follow the name; they are dropped.
		EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("Fw.Simple ignored"), Ar, nullptr));
		EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(TEXT("Fw.WithArgs a b c"), Ar, nullptr));
	}
	EXPECT_EQ(SimpleCalls, 1);
	EXPECT_EQ(SeenArgs.Num(), 3);
}

TEST(ConsoleManagerTest, AutoObjectRegistersInItsConstructorAndUnregistersInItsDestructor)
{
	IConsoleManager& Console = IConsoleManager::Get();
	IConsoleObject* Registered = nullptr;
	{
		FAutoConsoleCommandWithWorldArgsAndOutputDevice Command(TEXT("Fw.Auto"), TEXT("Boops all the supported HID adapters"),
			FConsoleCommandWithWorldArgsAndOutputDeviceDelegate::CreateLambda([](const TArray<FString>&, UWorld*, FOutputDevice&) {}));
		Registered = Console.FindConsoleObject(TEXT("Fw.Auto"));
		ASSERT_NE(Registered, nullptr);
		EXPECT_EQ(Registered, Command.AsConsoleObject());
		EXPECT_TRUE(FString(Registered->GetHelp()).Equals(TEXT("Boops all the supported HID adapters")));
		EXPECT_EQ(Registered->GetFlags(), uint32(ECVF_Default));
	}
	EXPECT_EQ(Console.FindConsoleObject(TEXT("Fw.Auto")), nullptr);
}

TEST(ConsoleManagerTest, LogCommandReadsAndSetsACategoryVerbosity)
{
	IConsoleManager& Console = IConsoleManager::Get();
	// LogTemp is global, so its level is saved here and put back at the end for the tests that
	// follow.
	const ELogVerbosity::Type Saved = LogTemp.GetVerbosity();
	FrameworkTest::FReplyLines Ar;

	EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("Log LogTemp Warning"), Ar, nullptr));
	EXPECT_EQ(LogTemp.GetVerbosity(), ELogVerbosity::Warning);

	Ar.Lines.clear();
	EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("log logtemp"), Ar, nullptr));
	ASSERT_EQ(Ar.Lines.size(), 1u);
	EXPECT_TRUE(Ar.Lines[0].Equals(TEXT("LogTemp Warning"))) << TCHAR_TO_UTF8(*Ar.Lines[0]);

	// A bad level or category changes nothing and says so.
	Ar.Lines.clear();
	// True means that the command Log was found, not that it succeeded. This input and the one
	// with the unknown category leave two reply lines between them.
	EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("Log LogTemp Loud"), Ar, nullptr));
	EXPECT_EQ(LogTemp.GetVerbosity(), ELogVerbosity::Warning);
	EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("Log LogNoSuchCategory Log"), Ar, nullptr));
	EXPECT_EQ(Ar.Lines.size(), 2u);

	EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("Log LogTemp verbose"), Ar, nullptr));
	EXPECT_EQ(LogTemp.GetVerbosity(), ELogVerbosity::Verbose);
	LogTemp.SetVerbosity(Saved);
}

TEST(ConsoleManagerTest, ReadOnlyVariablePrintsItsValue)
{
	IConsoleManager& Console = IConsoleManager::Get();
	IConsoleVariable* Variable = Console.RegisterConsoleVariable(TEXT("Fw.Setting"), FString(TEXT("C:\\Path")), TEXT("A setting"), ECVF_ReadOnly);
	ASSERT_NE(Variable, nullptr);
	EXPECT_EQ(Console.FindConsoleVariable(TEXT("fw.setting")), Variable);

	FrameworkTest::FReplyLines Ar;
	EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("Fw.Setting"), Ar, nullptr));
	// Trying to set a read-only variable is still recognised and answered with a line of its own,
	// but the value stays as registered.
	EXPECT_TRUE(Console.ProcessUserConsoleInput(TEXT("Fw.Setting D:\\Other"), Ar, nullptr));
	ASSERT_EQ(Ar.Lines.size(), 2u);
	EXPECT_TRUE(Ar.Lines[0].Equals(TEXT("Fw.Setting = \"C:\\Path\""))) << TCHAR_TO_UTF8(*Ar.Lines[0]);
	EXPECT_TRUE(Variable->GetString().Equals(TEXT("C:\\Path")));
	Console.UnregisterConsoleObject(Variable);
}
