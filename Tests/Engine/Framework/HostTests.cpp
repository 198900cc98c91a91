#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CoreMinimal.h"
#include "FrameworkTestUtils.h"
#include "HAL/PlatformTime.h"
#include "HostConsoleInput.h"
#include "HostMain.h"
#include "HostMessageHandler.h"

namespace
{
class HostMessageHandlerTest : public ::testing::Test
{
protected:
	void SetUp() override { FPlatformTime::SetTestClock(50.0); }
	void TearDown() override { FPlatformTime::ClearTestClock(); }

	FHostLineWriter Writer()
	{
		// The callback holds this, so a handler given it must not outlive the fixture; the tests
		// keep their handlers local.
		return [this](const FString& Line) { Lines.push_back(Line); };
	}

	std::vector<FString> Lines;
};

void Motion(FHostMessageHandler& Handler, int32 ControllerId)
{
	// The components are exact in binary, so MotionLine can expect exact three-decimal text, such
	// as -2.5 printed as -2.500.
	Handler.OnMotionDetected(FVector(1.0f, -2.5f, 0.125f), FVector(0.0f, 0.0f, 90.0f), FVector(0.0f, 0.0f, 1.0f), FVector(1.0f, 2.0f, 3.0f), ControllerId);
}

const TCHAR* const MotionLine =
	TEXT("Motion: controller 1 tilt=(X=1.000 Y=-2.500 Z=0.125) rotation=(X=0.000 Y=0.000 Z=90.000) gravity=(X=0.000 Y=0.000 Z=1.000) accel=(X=1.000 Y=2.000 Z=3.000)");
}

TEST_F(HostMessageHandlerTest, ButtonEventsPrintOneLineEach)
{
	FHostMessageHandler Handler(false, Writer());
	EXPECT_TRUE(Handler.OnControllerButtonPressed(FGamepadKeyNames::FaceButtonLeft, 0, false));
	EXPECT_TRUE(Handler.OnControllerButtonReleased(FGamepadKeyNames::DPadUp, 1, false));
	ASSERT_EQ(Lines.size(), 2u);
	EXPECT_TRUE(Lines[0].Equals(TEXT("Input: pressed Gamepad_FaceButton_Left controller 0"))) << TCHAR_TO_UTF8(*Lines[0]);
	EXPECT_TRUE(Lines[1].Equals(TEXT("Input: released Gamepad_DPad_Up controller 1"))) << TCHAR_TO_UTF8(*Lines[1]);
}

TEST_F(HostMessageHandlerTest, MotionIsOneLinePerSecondPerController)
{
	FHostMessageHandler Handler(false, Writer());
	// The clock starts at 50.0. Controller 1 prints at 50.0, is held back at 50.5 and prints again
	// at 51.0; controller 0 has its own limit, so its first event at 50.5 prints. Four events give
	// three lines.
	Motion(Handler, 1);
	FPlatformTime::AdvanceTestClock(0.5);
	Motion(Handler, 1);
	Motion(Handler, 0);
	FPlatformTime::AdvanceTestClock(0.5);
	Motion(Handler, 1);

	ASSERT_EQ(Lines.size(), 3u);
	EXPECT_TRUE(Lines[0].Equals(MotionLine)) << TCHAR_TO_UTF8(*Lines[0]);
	EXPECT_TRUE(Lines[1].StartsWith(TEXT("Motion: controller 0 "), ESearchCase::CaseSensitive));
	EXPECT_TRUE(Lines[2].Equals(MotionLine));
}

TEST_F(HostMessageHandlerTest, AllMotionPrintsEveryEvent)
{
	FHostMessageHandler Handler(true, Writer());
	Motion(Handler, 1);
	Motion(Handler, 1);
	Motion(Handler, 1);
	EXPECT_EQ(Lines.size(), 3u);
}

namespace
{
class FPipe
{
public:
	// A constructor cannot use ASSERT_EQ, which returns from the function, so a failure is only
	// recorded here.
	FPipe() { EXPECT_EQ(::pipe(Fds), 0); }
	~FPipe()
	{
		CloseWrite();
		::close(Fds[0]);
	}
	void Write(const std::string& Text) { ASSERT_EQ(::write(Fds[1], Text.data(), Text.size()), static_cast<ssize_t>(Text.size())); }
	void CloseWrite()
	{
		if (Fds[1] >= 0)
		{
			::close(Fds[1]);
			// Keeps the destructor from closing the same descriptor number again after a test has
			// called CloseWrite.
			Fds[1] = -1;
		}
	}
	int ReadEnd() const { return Fds[0]; }

private:
	int Fds[2] = {-1, -1};
};
}

TEST(HostConsoleInputTest, LinesArriveInOrderThenTheEndOfInput)
{
	FPipe Pipe;
	FHostConsoleInput Input(Pipe.ReadEnd());
	ASSERT_TRUE(Input.Start());
	Pipe.Write("SendBoop\nLog LogHIDInput Warning\r\n");
	// Two writes without a line break form one line, which the end of input completes.
	Pipe.Write("par");
	Pipe.Write("tial");
	Pipe.CloseWrite();

	std::vector<FString> Lines;
	EXPECT_TRUE(FrameworkTest::WaitUntil([&] {
		FString Line;
		while (Input.TryGetLine(Line))
		{
			Lines.push_back(Line);
		}
		return Input.IsEndOfInput();
	}));
	ASSERT_EQ(Lines.size(), 3u);
	EXPECT_TRUE(Lines[0].Equals(TEXT("SendBoop")));
	EXPECT_TRUE(Lines[1].Equals(TEXT("Log LogHIDInput Warning")));
	EXPECT_TRUE(Lines[2].Equals(TEXT("partial")));
	Input.Shutdown();
}

TEST(HostConsoleInputTest, ShutdownEndsAReaderThatIsStillWaiting)
{
	FPipe Pipe;
	FHostConsoleInput Input(Pipe.ReadEnd());
	ASSERT_TRUE(Input.Start());
	// The write end is still open and nothing was written, so the pipe cannot signal the end of
	// input; Shutdown has to bring it about.
	Input.Shutdown();
	EXPECT_TRUE(Input.IsEndOfInput());
}

namespace
{
/** Runs the host in a child process with Input on its stdin; its stdout goes to stderr for matching. */
[[noreturn]] void RunHost(const std::string& Input, std::vector<std::string> Args, bool bEndInput = true)
{
	int Fds[2];
	// The whole input is written before anything reads it, so it has to fit in the pipe's buffer
	// or the write blocks.
	if (::pipe(Fds) != 0 || ::write(Fds[1], Input.data(), Input.size()) != static_cast<ssize_t>(Input.size()))
	{
		// Differs from the codes the tests expect, 0 and 2, so a failed set-up cannot pass for a
		// result.
		std::_Exit(90);
	}
	if (bEndInput)
	{
		::close(Fds[1]);
	}
	::dup2(Fds[0], STDIN_FILENO);
	::dup2(STDERR_FILENO, STDOUT_FILENO);
	// Inserted before the pointers are taken, because an insert can move the strings and leave
	// earlier pointers dangling.
	Args.insert(Args.begin(), "Kestrova");
	std::vector<char*> ArgV;
	for (std::string& Arg : Args)
	{
		ArgV.push_back(Arg.data());
	}
	ArgV.push_back(nullptr);
	std::exit(GuardedMain(static_cast<int32>(Args.size()), ArgV.data(), TEXT("/nonexistent-project")));
}
}

TEST(HostMainDeathTest, UnknownCommandsAreReportedAndQuitEndsTheGame)
{
	// This style starts the test program afresh for the child instead of carrying on from a fork,
	// which matters once threads are in use.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The double space must come back unchanged in the report, and the run must end with code 0 at
	// quit.
	EXPECT_EXIT(RunHost("Bogus  command\n\nLog LogTemp Warning\nquit\nNever.Run\n", {}), ::testing::ExitedWithCode(0),
		"Command not recognized: Bogus  command\n(.*\n)*LogTemp Warning\n");
}

TEST(HostMainDeathTest, StopsAfterTheGivenFrames)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// Input stays open: the frame count alone ends the run, and the engine then shuts down.
	EXPECT_EXIT(RunHost("", {"--frames", "3"}, false), ::testing::ExitedWithCode(0), "Shutting down and abandoning module FrameworkTestGame");
}

TEST(HostMainDeathTest, HelpAndBadArguments)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(RunHost("", {"--help"}), ::testing::ExitedWithCode(0), "Usage: Kestrova");
	EXPECT_EXIT(RunHost("", {"--frames", "many"}), ::testing::ExitedWithCode(2), "--frames needs a whole number");
	EXPECT_EXIT(RunHost("", {"--loud"}), ::testing::ExitedWithCode(2), "Unknown argument '--loud'");
}

#include "FakeJoyconLibrary.h"
#include "HostScript.h"
#include "UObject/UObjectGlobals.h"

TEST(HostScriptTest, PrintsTheFiveOutputsOnceASecondWhenTheyChange)
{
	ProcessNewlyLoadedUObjects();
	FPlatformTime::SetTestClock(10.0);
	// Also sets Calls back to zero, which the counts below rely on.
	GFakeJoyconState = FFakeJoyconState();
	GFakeJoyconState.bLeftConnected = true;
	GFakeJoyconState.LeftBattery = 1.0f;

	std::vector<FString> Lines;
	FHostScriptStandIn Script([&Lines](const FString& Line) { Lines.push_back(Line); });
	// The ticks fall at 10.0, 10.5, 11.0 and 12.0. The first calls and prints, the second comes
	// too early to call, the third calls but finds nothing new, and the last calls and prints the
	// changed state.
	Script.Tick();
	FPlatformTime::AdvanceTestClock(0.5);
	Script.Tick();
	EXPECT_EQ(GFakeJoyconState.Calls, 1);

	// A second later with the same state: called, nothing printed.
	FPlatformTime::AdvanceTestClock(0.5);
	Script.Tick();
	EXPECT_EQ(GFakeJoyconState.Calls, 2);

	GFakeJoyconState.bRightConnected = true;
	GFakeJoyconState.RightBattery = 0.625f;
	GFakeJoyconState.bRightInRing = true;
	FPlatformTime::AdvanceTestClock(1.0);
	Script.Tick();
	// Done before the ASSERT below, which would return early on failure and leave the test clock
	// set for later tests.
	FPlatformTime::ClearTestClock();

	ASSERT_EQ(Lines.size(), 2u);
	EXPECT_TRUE(Lines[0].Equals(TEXT("Blueprint: GetJoyconState bLeftConnected=true bRightConnected=false LeftBattery=1.000 RightBattery=0.000 bRightInRing=false")))
		<< TCHAR_TO_UTF8(*Lines[0]);
	EXPECT_TRUE(Lines[1].Equals(TEXT("Blueprint: GetJoyconState bLeftConnected=true bRightConnected=true LeftBattery=1.000 RightBattery=0.625 bRightInRing=true")))
		<< TCHAR_TO_UTF8(*Lines[1]);
}
