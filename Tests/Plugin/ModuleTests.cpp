// The module's start-up (modular feature, hidapi), its registration with the module manager, and
// the console commands "SendBoop" and "RescanHID".
#include "DeviceTestFixtures.h"
#include "ModuleTestSupport.h"

#include "Features/IModularFeatures.h"
#include "HAL/IConsoleManager.h"
#include "Modules/ModuleManager.h"

using namespace DeviceTest;
using namespace ModuleTest;
using VirtualHid::Bus;
using VirtualHid::FDeviceDesc;
using VirtualHid::FDeviceId;

namespace
{
	// Log texts that the boop test counts, leading newlines included; a change to the logged
	// wording has to be matched here, spelling and all.
	const TCHAR* const BoopLine = TEXT("\n\nBeing booped");
	const TCHAR* const MoreBoopLine = TEXT("\n\nBMore boopening");

	// Finds a feature by address among the implementations registered under the input device name,
	// and returns INDEX_NONE when it isn't there. Callers pass the module itself; the conversion
	// to IModularFeature yields the base address that the registry's entries are compared with.
	int32 InputDeviceFeatureIndexOf(IModularFeature* Feature)
	{
		const FName Type = IInputDeviceModule::GetModularFeatureName();
		for (int32 Index = 0; Index < IModularFeatures::Get().GetModularFeatureImplementationCount(Type); ++Index)
		{
			if (IModularFeatures::Get().GetModularFeatureImplementation(Type, Index) == Feature)
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}

	// Counts captured lines that agree in category and verbosity and begin with Prefix. A line
	// that holds the text further in is not counted.
	int32 CountWithPrefix(const FLogCapture& Capture, const TCHAR* Category, ELogVerbosity::Type Verbosity, const std::wstring& Prefix)
	{
		int32 Count = 0;
		for (const FCapturedLogLine& Line : Capture.Lines())
		{
			// rfind with position 0 can only match at the very start, so this is a starts-with
			// test that doesn't scan the rest of the line.
			if (Line.Category == FName(Category) && Line.Verbosity == Verbosity && Line.Text.GetStdString().rfind(Prefix, 0) == 0)
			{
				++Count;
			}
		}
		return Count;
	}

	// Capture is a fixture member, so it records from before the test body until after TearDown.
	// Tests that count lines clear it once their own set-up has logged.
	class ModuleTest : public FDeviceTestBase
	{
	protected:
		void TearDown() override
		{
			// The log category is global and the start-up test lowers its verbosity. Without this
			// reset later tests would miss Log lines, and TearDown runs even when an assertion has
			// ended the test early.
			LogHIDInput.ResetToDefault();
			FDeviceTestBase::TearDown();
		}

		// Runs a typed console line as the engine's console does; the plug-in's commands succeed and
		// write nothing to the console.
		void RunConsole(const TCHAR* Line)
		{
			FRecordingOutputDevice Replies;
			// The result tells whether the console recognised the command. The null argument is
			// the world, which neither of these commands is given.
			EXPECT_TRUE(IConsoleManager::Get().ProcessUserConsoleInput(Line, Replies, nullptr)) << "command " << TCHAR_TO_UTF8(Line);
			EXPECT_EQ(Replies.Lines.Num(), 0) << "command " << TCHAR_TO_UTF8(Line);
		}

		FLogCapture Capture;
	};
}

// Starts a fresh module for each pair of hid_init result and log verbosity. Any non-zero result,
// positive or negative, must give the Error line; success gives a Log line, which the Warning
// verbosity filters out, so the row {0, Warning} expects no line at all.
TEST_F(ModuleTest, StartupRegistersInputDeviceFeatureAndReportsHidInit)
{
	struct FCase
	{
		int InitResult;
		ELogVerbosity::Type CategoryVerbosity;
		bool bExpectInitializedLine;
		const TCHAR* ExpectedError; // null: no Error line
	};
	const FCase Cases[] = {
		{0, ELogVerbosity::Verbose, true, nullptr},
		{1, ELogVerbosity::Verbose, false, TEXT("Failed to initialize hidapi (result 1)")},
		{-1, ELogVerbosity::Verbose, false, TEXT("Failed to initialize hidapi (result -1)")},
		{0, ELogVerbosity::Warning, false, nullptr},
		{1, ELogVerbosity::Warning, false, TEXT("Failed to initialize hidapi (result 1)")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << "hid_init " << Case.InitResult << ", verbosity " << int(Case.CategoryVerbosity));
		// The reset comes first because it puts the init result back to 0 and the call counters to
		// zero; that is what lets every row expect exactly one init call.
		Bus().Reset();
		Bus().SetInitResult(Case.InitResult);
		LogHIDInput.SetVerbosity(Case.CategoryVerbosity);
		Capture.Clear();

		// A local module whose address goes into the global registry, so it has to be unregistered
		// before the end of the pass.
		FHIDInputModule Module;
		Module.StartupModule();

		EXPECT_EQ(Bus().InitCalls(), 1);
		EXPECT_EQ(Bus().OpenHandles(), 0) << "start-up opens no device";
		EXPECT_NE(InputDeviceFeatureIndexOf(&Module), INDEX_NONE);
		EXPECT_EQ(Capture.Count(TEXT("LogHIDInput"), TEXT("hidapi initialized")), Case.bExpectInitializedLine ? 1 : 0);
		if (Case.bExpectInitializedLine)
		{
			EXPECT_TRUE(Capture.Contains(TEXT("LogHIDInput"), ELogVerbosity::Log, TEXT("hidapi initialized")));
		}
		if (Case.ExpectedError != nullptr)
		{
			EXPECT_TRUE(Capture.Contains(TEXT("LogHIDInput"), ELogVerbosity::Error, Case.ExpectedError));
		}
		// Guards against extra lines of other wording. No row expects both the success line and an
		// error, so the total is 1 or 0.
		EXPECT_EQ(Capture.Texts(TEXT("LogHIDInput")).Num(), (Case.bExpectInitializedLine || Case.ExpectedError) ? 1 : 0);

		Module.ShutdownModule();
		EXPECT_EQ(Bus().ExitCalls(), 0) << "hidapi goes with the input device, not the module";
		EXPECT_NE(InputDeviceFeatureIndexOf(&Module), INDEX_NONE) << "the feature stays registered";
		// The registry never owns features; this one is about to go.
		IModularFeatures::Get().UnregisterModularFeature(IInputDeviceModule::GetModularFeatureName(), &Module);
	}
}

// Loads the plug-in through the module manager with hid_init failing, then follows the engine's
// route from the registered feature to a working input device. The failure is only logged: the
// module stays loaded and its provider still creates a device.
TEST_F(ModuleTest, ModuleManagerLoadsHIDInputAndAFailedHidInitKeepsItLoaded)
{
	FModuleManager& Manager = FModuleManager::Get();
	ASSERT_TRUE(Manager.ModuleExists(TEXT("HIDInput")));
	// The error line checked below is written during start-up, so the load has to happen inside
	// this test.
	ASSERT_FALSE(Manager.IsModuleLoaded(FName(TEXT("HIDInput")))) << "only this test loads the module";
	// Set before LoadModule, since start-up is what calls hid_init.
	Bus().SetInitResult(1);

	IModuleInterface* Module = Manager.LoadModule(FName(TEXT("HIDInput")));

	ASSERT_NE(Module, nullptr);
	FHIDInputModule* HIDModule = dynamic_cast<FHIDInputModule*>(Module);
	ASSERT_NE(HIDModule, nullptr);
	EXPECT_TRUE(Manager.IsModuleLoaded(FName(TEXT("HIDInput"))));
	EXPECT_TRUE(Capture.Contains(TEXT("LogHIDInput"), ELogVerbosity::Error, TEXT("Failed to initialize hidapi (result 1)")));
	EXPECT_EQ(Capture.Count(TEXT("LogHIDInput"), TEXT("hidapi initialized")), 0);
	EXPECT_FALSE(Module->IsGameModule());
	EXPECT_TRUE(Module->SupportsDynamicReloading());
	EXPECT_TRUE(Module->SupportsAutomaticShutdown());

	// The engine finds the provider under "InputDevice" and asks it for its device.
	const int32 FeatureIndex = InputDeviceFeatureIndexOf(static_cast<IInputDeviceModule*>(HIDModule));
	ASSERT_NE(FeatureIndex, INDEX_NONE);
	// The registry hands back the IModularFeature base; the downcast holds because what is
	// registered under this name is an IInputDeviceModule.
	IInputDeviceModule* Provider = static_cast<IInputDeviceModule*>(
		IModularFeatures::Get().GetModularFeatureImplementation(IInputDeviceModule::GetModularFeatureName(), FeatureIndex));
	// Plugged in before the device is created, so that the scan made during creation finds it
	// without a rescan.
	const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("/dev/hidraw-right"));
	const TSharedPtr<IInputDevice> Created = Provider->CreateInputDevice(Handler.ToSharedRef());
	ASSERT_TRUE(Created.IsValid());
	EXPECT_EQ(Created.Get(), static_cast<IInputDevice*>(GHIDInputDevice.Get()));
	EXPECT_EQ(GHIDInputDevice->Adapters.Num(), 1) << "the device scans at once";
	EXPECT_EQ(Bus().OpenHandles(Right), 1);
}

// Asks one module for two devices and checks that the global reference follows the newer one.
// First and Second are both held, so the two objects can't share an address and comparing pointers
// is meaningful.
TEST_F(ModuleTest, CreateInputDeviceReplacesTheDeviceHeldBefore)
{
	FHIDInputModule Module;
	const TSharedPtr<IInputDevice> First = Module.CreateInputDevice(Handler.ToSharedRef());
	const TSharedPtr<IInputDevice> Second = Module.CreateInputDevice(Handler.ToSharedRef());
	ASSERT_TRUE(First.IsValid());
	ASSERT_TRUE(Second.IsValid());
	EXPECT_NE(First.Get(), Second.Get());
	EXPECT_EQ(Second.Get(), static_cast<IInputDevice*>(GHIDInputDevice.Get()));
	EXPECT_FALSE(First.Get() == static_cast<IInputDevice*>(GHIDInputDevice.Get()));
}

TEST_F(ModuleTest, ConsoleCommandsAreRegisteredWithTheirHelpTexts)
{
	struct FCase
	{
		const TCHAR* Name;
		const TCHAR* Help;
	};
	const FCase Cases[] = {
		{TEXT("SendBoop"), TEXT("Boops all the supported HID adapters")},
		{TEXT("RescanHID"), TEXT("Rescans the HID devices for supported adapters")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		IConsoleObject* Object = IConsoleManager::Get().FindConsoleObject(Case.Name);
		ASSERT_NE(Object, nullptr);
		// AsCommand gives null for a console variable, so this also proves the kind of the object.
		EXPECT_NE(Object->AsCommand(), nullptr);
		EXPECT_STREQ(Object->GetHelp(), Case.Help);
		EXPECT_EQ(Object->GetFlags(), 0u);
	}
}

// Covers two idle states: no input device at all, then a device without adapters. In both the
// command still counts as handled, and words after its name change nothing.
TEST_F(ModuleTest, SendBoopWithoutDeviceOrAdaptersDoesNothing)
{
	RunConsole(TEXT("SendBoop"));
	RunConsole(TEXT("SendBoop with some words"));
	EXPECT_FALSE(GHIDInputDevice.IsValid());

	Device = CreateDevice();
	ASSERT_EQ(Device->Adapters.Num(), 0);
	// Drops whatever creating the device logged, so the final count covers only the command and
	// the tick.
	Capture.Clear();
	RunConsole(TEXT("SendBoop"));
	// The tick would run event closures if the command had queued any.
	Device->Tick(0.016f);
	EXPECT_EQ(Capture.Lines().Num(), 0);
}

TEST_F(ModuleTest, SendBoopBoopsEveryJoyconAndRestartsItsGreeting)
{
	// A frozen clock: each rumble step stays until the test moves time on.
	FPlatformTime::SetTestClock(50.0);
	const FDeviceId Left = Bus().AddDevice(FDeviceDesc::JoyconLeft("/dev/hidraw-left"));
	const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("/dev/hidraw-right"));
	Device = CreateDevice();
	ASSERT_EQ(Device->Adapters.Num(), 2);

	// Value and slot as DecodeRumble reads them: {100, 1} is a report with 100 in byte 5 and 0x01
	// in byte 7, and {10, 3} has 10 in byte 5 and 0x01 in byte 9.
	const FRumbleRequest GreetingFirst{100, 1};
	const FRumbleRequest GreetingSecond{10, 3};
	for (const FDeviceId Joycon : {Left, Right})
	{
		ASSERT_TRUE(WaitForRumbleAfter(Joycon, 0, GreetingFirst));
	}
	// Half a second is enough for the greeting to leave its first step; with the test clock frozen
	// it can't get there by itself.
	FPlatformTime::AdvanceTestClock(0.5);
	for (const FDeviceId Joycon : {Left, Right})
	{
		ASSERT_TRUE(WaitForRumbleAfter(Joycon, 1, GreetingSecond));
	}
	// Baselines taken after the second step has arrived, so that reports beyond these counts
	// belong to the replay.
	const size_t LeftBefore = RumbleRequests(Left).size();
	const size_t RightBefore = RumbleRequests(Right).size();
	Capture.Clear();

	RunConsole(TEXT("SendBoop"));
	RunConsole(TEXT("SendBoop"));

	// Each closure writes the boop's lines: two per Joy-Con.
	EXPECT_TRUE(Capture.WaitForCount(TEXT("LogHIDInput"), MoreBoopLine, 4));
	// Two commands times two Joy-Cons make four boops, and each writes this line once.
	EXPECT_EQ(Capture.Count(TEXT("LogHIDInput"), BoopLine), 4);
	// The gyro and accel counts below are read without waiting, so they rely on the stick line
	// being the last that a boop writes. The poll threads log on their own time, which is why this
	// has to wait.
	EXPECT_TRUE(Capture.WaitFor([](const std::vector<FCapturedLogLine>& Lines) {
		int32 Stick = 0;
		for (const FCapturedLogLine& Line : Lines)
		{
			Stick += Line.Text.GetStdString().rfind(L"Stick: ", 0) == 0 ? 1 : 0;
		}
		return Stick >= 4;
	}));
	EXPECT_EQ(CountWithPrefix(Capture, TEXT("LogInit"), ELogVerbosity::Warning, L"Gyro: X="), 4);
	EXPECT_EQ(CountWithPrefix(Capture, TEXT("LogInit"), ELogVerbosity::Warning, L"Accel: X="), 4);
	EXPECT_EQ(CountWithPrefix(Capture, TEXT("LogInit"), ELogVerbosity::Warning, L"Stick: X="), 4);

	// The greeting plays again from its first step, then moves on with time.
	EXPECT_TRUE(WaitForRumbleAfter(Left, LeftBefore, GreetingFirst));
	EXPECT_TRUE(WaitForRumbleAfter(Right, RightBefore, GreetingFirst));
	FPlatformTime::AdvanceTestClock(0.5);
	// The replayed first step has already added a report, so the bound rises by one and only a
	// later report can satisfy the wait.
	EXPECT_TRUE(WaitForRumbleAfter(Left, LeftBefore + 1, GreetingSecond));
	EXPECT_TRUE(WaitForRumbleAfter(Right, RightBefore + 1, GreetingSecond));
}

TEST_F(ModuleTest, RescanHIDFindsANewJoyconAtOnce)
{
	RunConsole(TEXT("RescanHID"));
	EXPECT_FALSE(GHIDInputDevice.IsValid()) << "no device is made by the command";

	Device = CreateDevice();
	ASSERT_EQ(Device->Adapters.Num(), 0);
	// Added after the device made its own scan, so only the command can bring it in.
	const FDeviceId Right = Bus().AddDevice(FDeviceDesc::JoyconRight("/dev/hidraw-right"));

	RunConsole(TEXT("RescanHID"));

	// No tick runs in between: the adapter must exist by the time the command returns.
	ASSERT_EQ(Device->Adapters.Num(), 1);
	EXPECT_EQ(Device->Adapters[0]->ProductId, 0x2007);
	EXPECT_EQ(Bus().OpenHandles(Right), 1);

	// Known devices are not opened again.
	RunConsole(TEXT("RescanHID"));
	EXPECT_EQ(Device->Adapters.Num(), 1);
	// The bus allows several handles on one path, so opening the Joy-Con again would show here as
	// 2.
	EXPECT_EQ(Bus().OpenHandles(Right), 1);
}
