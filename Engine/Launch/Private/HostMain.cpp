#include "HostMain.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "CoreGlobals.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "HostConsoleInput.h"
#include "HostMessageHandler.h"
#include "HostOutput.h"
#include "HostScript.h"
#include "LaunchEngineLoop.h"
#include "Misc/OutputDevice.h"

namespace
{
/** About 60 frames a second. */
constexpr double TargetFrameSeconds = 1.0 / 60.0;

const TCHAR* const UsageText =
	TEXT("Usage: Kestrova [--frames N] [--all-motion] [--project <dir>] [--help]\n")
	TEXT("  --frames N       stop after N frames (then the end of standard input does not stop the run)\n")
	TEXT("  --all-motion     print every motion event (default: one line per second per controller)\n")
	TEXT("  --project <dir>  the folder holding the project descriptor and Plugins/\n")
	TEXT("  --help           print this text\n")
	TEXT("Standard input is the console: type a command per line; \"quit\" or \"exit\" ends the game.");

struct FHostOptions
{
	// Negative means no limit; ParseOptions refuses negative counts, so -1 can only be the
	// default.
	int64 MaxFrames = -1;
	bool bAllMotion = false;
	bool bHelp = false;
};

/** Console replies go to stdout as plain lines. */
class FConsoleReplyDevice : public FOutputDevice
{
public:
	virtual void Serialize(const TCHAR* V, ELogVerbosity::Type Verbosity, const FName& Category) override
	{
		(void)Verbosity;
		(void)Category;
		HostWriteStdoutLine(FString(V));
	}
};

bool ParseOptions(int32 ArgC, char* ArgV[], FHostOptions& Out)
{
	for (int32 Index = 1; Index < ArgC; ++Index)
	{
		const FString Arg(ArgV[Index]);
		if (Arg == TEXT("--help") || Arg == TEXT("-h"))
		{
			Out.bHelp = true;
		}
		else if (Arg == TEXT("--all-motion"))
		{
			Out.bAllMotion = true;
		}
		else if (Arg == TEXT("--frames") || Arg == TEXT("--project"))
		{
			if (Index + 1 >= ArgC)
			{
				HostWriteStdoutLine(FString::Printf(TEXT("%s needs a value"), *Arg));
				return false;
			}
			// Advancing Index keeps the value from being parsed as an argument of its own. A
			// --project value is only stepped over here, because PreInit scans the same arguments
			// for the folder.
			const char* Value = ArgV[++Index];
			if (Arg == TEXT("--frames"))
			{
				char* End = nullptr;
				errno = 0;
				const long long Frames = std::strtoll(Value, &End, 10);
				// Refuses an empty value, trailing text such as "10x", and numbers out of range,
				// which strtoll reports through errno. Zero is accepted and runs no frame.
				if (End == Value || *End != 0 || errno != 0 || Frames < 0)
				{
					HostWriteStdoutLine(FString::Printf(TEXT("--frames needs a whole number of frames, not '%s'"), *FString(Value)));
					return false;
				}
				Out.MaxFrames = Frames;
			}
		}
		else
		{
			HostWriteStdoutLine(FString::Printf(TEXT("Unknown argument '%s'"), *Arg));
			return false;
		}
	}
	return true;
}

bool IsQuitCommand(const FString& Line)
{
	return Line.Equals(TEXT("quit"), ESearchCase::IgnoreCase) || Line.Equals(TEXT("exit"), ESearchCase::IgnoreCase);
}
}

int32 GuardedMain(int32 ArgC, char* ArgV[], const TCHAR* DefaultProjectDir)
{
	FHostOptions Options;
	if (!ParseOptions(ArgC, ArgV, Options))
	{
		HostWriteStdoutLine(UsageText);
		// Status 2 marks a bad command line, 1 a failed start-up, and 0 a normal end or --help.
		return 2;
	}
	if (Options.bHelp)
	{
		HostWriteStdoutLine(UsageText);
		return 0;
	}

	FEngineLoop EngineLoop;
	if (EngineLoop.PreInit(ArgC, ArgV, DefaultProjectDir) != 0 || EngineLoop.Init() != 0)
	{
		return 1;
	}
	// Must come before the first Tick, which creates the input devices with whatever handler the
	// loop holds then.
	EngineLoop.SetMessageHandler(MakeShared<FHostMessageHandler>(Options.bAllMotion, &HostWriteStdoutLine));

	FHostConsoleInput ConsoleInput(STDIN_FILENO);
	if (!ConsoleInput.Start())
	{
		UE_LOG(LogInit, Error, TEXT("Could not start the console input thread; the console is off"));
	}
	FHostScriptStandIn Script(&HostWriteStdoutLine);
	FConsoleReplyDevice ConsoleReplies;

	bool bQuit = false;
	while (!bQuit)
	{
		const double FrameStart = FPlatformTime::Seconds();

		FString Line;
		// bQuit is tested before dequeuing, so lines typed after "quit" are not executed.
		while (!bQuit && ConsoleInput.TryGetLine(Line))
		{
			Line.TrimStartAndEndInline();
			if (Line.IsEmpty())
			{
				continue;
			}
			if (IsQuitCommand(Line))
			{
				bQuit = true;
			}
			else if (!IConsoleManager::Get().ProcessUserConsoleInput(*Line, ConsoleReplies, nullptr))
			{
				HostWriteStdoutLine(FString(TEXT("Command not recognized: ")) + Line);
			}
		}
		// With a frame count given, the end of standard input does not end the run: the count does.
		if (bQuit || (ConsoleInput.IsEndOfInput() && Options.MaxFrames < 0))
		{
			break;
		}
		// Checked before the tick, so --frames 3 gives exactly three: counts 0, 1 and 2 pass, and
		// 3 stops.
		if (Options.MaxFrames >= 0 && EngineLoop.GetFrameCount() >= static_cast<uint64>(Options.MaxFrames))
		{
			break;
		}

		EngineLoop.Tick();
		Script.Tick();

		// A pass that took 5 ms sleeps about 11.7 ms; one longer than the target does not sleep,
		// and the lost time is not made up later.
		const double Remaining = TargetFrameSeconds - (FPlatformTime::Seconds() - FrameStart);
		if (Remaining > 0.0)
		{
			FPlatformProcess::Sleep(static_cast<float>(Remaining));
		}
	}

	ConsoleInput.Shutdown();
	EngineLoop.Exit();
	return 0;
}
