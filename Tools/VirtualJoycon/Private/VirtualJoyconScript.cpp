// The script of timed actions (format at the top of VirtualJoycon.h), its player, and, in the preload
// library, the loader that plays the file named by KESTROVA_VIRTUAL_JOYCONS.
#include "VirtualJoycon.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <thread>

namespace VirtualHid
{
namespace
{
// Turns script text into timed steps and plays them on the process-wide bus. ParseScript checks
// each line against a table of actions, sorts the steps by time and then checks that each side is
// plugged in before it is used. FScriptPlayer runs steps that are already due on the caller's
// thread and leaves later ones to a thread of its own. Both go through RunDueSteps and share one
// FState, whose mutex guards the position in the list, the stop flag and the device ids. The
// preload build creates a global object that feeds a file through the same two stages.
struct FActionSyntax
{
	const char* Name;
	EScriptAction Action;
	int ValueCount;
	int32_t Min;
	int32_t Max;
};

// One row per action: how many numbers follow the side, and their range.
constexpr FActionSyntax GActionSyntax[] = {
	{"press", EScriptAction::Press, 1, 0, 0xFFFF},
	{"release", EScriptAction::Release, 1, 0, 0xFFFF},
	{"buttons", EScriptAction::Buttons, 1, 0, 0xFFFF},
	{"stick", EScriptAction::Stick, 2, 0, 0xFFF},
	{"motion", EScriptAction::Motion, 6, -32768, 32767},
	{"battery", EScriptAction::Battery, 1, 0, 15},
	{"connection", EScriptAction::Connection, 1, 0, 15},
	{"unplug", EScriptAction::Unplug, 0, 0, 0},
	{"replug", EScriptAction::Replug, 0, 0, 0},
};

// Script times beyond this are refused: the player turns them into clock durations, which a larger
// value would overflow.
constexpr double MaxSeconds = 1.0e9;

// Decimal, or hexadecimal after "0x": a leading zero does not make a number octal.
bool ParseInt(const std::string& Token, int32_t Min, int32_t Max, int32_t& Out)
{
	// strtoll would leave End on the terminator of an empty string, which the check below would
	// accept as the number 0.
	if (Token.empty())
	{
		return false;
	}
	// Skips a sign so that the prefix is found after it: "-0x10" gives -16, while "010" is read in
	// base 10 and gives 10.
	const size_t Digits = (Token[0] == '-' || Token[0] == '+') ? 1 : 0;
	const bool bHex = Token.size() > Digits + 1 && Token[Digits] == '0' && (Token[Digits + 1] == 'x' || Token[Digits + 1] == 'X');
	errno = 0;
	char* End = nullptr;
	const long long Value = std::strtoll(Token.c_str(), &End, bHex ? 16 : 10);
	// End must have reached the terminator, so "12a" and a bare "0x" are refused. The range is
	// tested while the value is still a long long, so the later cast cannot truncate.
	if (errno != 0 || End == nullptr || *End != '\0' || Value < Min || Value > Max)
	{
		return false;
	}
	Out = static_cast<int32_t>(Value);
	return true;
}

bool ParseSeconds(const std::string& Token, double& Out)
{
	errno = 0;
	char* End = nullptr;
	const double Value = std::strtod(Token.c_str(), &End);
	// strtod accepts "inf" and "nan". A NaN would pass both range comparisons, so isfinite has to
	// reject it.
	if (Token.empty() || errno != 0 || End == nullptr || *End != '\0' || !std::isfinite(Value) || Value < 0.0 || Value > MaxSeconds)
	{
		return false;
	}
	Out = Value;
	return true;
}

// Starts from a new result, so a failed parse hands back no steps from the lines before the error.
FScriptParseResult Fail(int Line, const std::string& What)
{
	FScriptParseResult Result;
	Result.Error = "line " + std::to_string(Line) + ": " + What;
	return Result;
}
} // namespace

FScriptParseResult ParseScript(std::string_view Text)
{
	FScriptParseResult Result;
	std::istringstream Lines{std::string(Text)};
	std::string Raw;
	int LineNumber = 0;
	while (std::getline(Lines, Raw))
	{
		++LineNumber;
		// The comment is cut off before the line is split, so a path can contain neither '#' nor
		// white space. A carriage return counts as white space, so CRLF files parse too.
		const size_t Hash = Raw.find('#');
		std::istringstream Fields(Hash == std::string::npos ? Raw : Raw.substr(0, Hash));
		std::vector<std::string> Tokens;
		for (std::string Token; Fields >> Token;)
		{
			Tokens.push_back(Token);
		}
		if (Tokens.empty())
		{
			continue;
		}
		FScriptStep Step;
		Step.Line = LineNumber;
		if (!ParseSeconds(Tokens[0], Step.Seconds))
		{
			return Fail(LineNumber, "bad time '" + Tokens[0] + "'");
		}
		if (Tokens.size() < 3)
		{
			return Fail(LineNumber, "expected: <seconds> <action> <left|right> ...");
		}
		if (Tokens[2] != "left" && Tokens[2] != "right")
		{
			return Fail(LineNumber, "side must be left or right, not '" + Tokens[2] + "'");
		}
		Step.bRight = Tokens[2] == "right";
		const std::string& Action = Tokens[1];
		if (Action == "joycon")
		{
			if (Tokens.size() != 4)
			{
				return Fail(LineNumber, "expected: <seconds> joycon <left|right> <path>");
			}
			Step.Action = EScriptAction::Joycon;
			Step.Path = Tokens[3];
			Result.Steps.push_back(std::move(Step));
			continue;
		}
		const auto Syntax = std::find_if(std::begin(GActionSyntax), std::end(GActionSyntax),
			[&](const FActionSyntax& S) { return Action == S.Name; });
		if (Syntax == std::end(GActionSyntax))
		{
			return Fail(LineNumber, "unknown action '" + Action + "'");
		}
		// Time, action and side come first, so motion with its 6 values needs exactly 9 tokens.
		if (Tokens.size() != 3 + static_cast<size_t>(Syntax->ValueCount))
		{
			return Fail(LineNumber, Action + " takes " + std::to_string(Syntax->ValueCount) + " number(s)");
		}
		Step.Action = Syntax->Action;
		for (int I = 0; I < Syntax->ValueCount; ++I)
		{
			if (!ParseInt(Tokens[3 + I], Syntax->Min, Syntax->Max, Step.Values[I]))
			{
				return Fail(LineNumber, "bad number '" + Tokens[3 + I] + "' for " + Action);
			}
		}
		Result.Steps.push_back(std::move(Step));
	}

	// Has to come before the plug check below, which follows play order rather than file order: a
	// joycon line at 0 may stand below a press at 5. With equal times the joycon line must come
	// first in the file.
	std::stable_sort(Result.Steps.begin(), Result.Steps.end(),
		[](const FScriptStep& A, const FScriptStep& B) { return A.Seconds < B.Seconds; });
	bool bPlugged[2] = {false, false};
	for (const FScriptStep& Step : Result.Steps)
	{
		// Unplug does not clear this flag, because the device id outlives unplugging. A side
		// therefore gets one joycon line per script and comes back through replug.
		bool& bSide = bPlugged[Step.bRight ? 1 : 0];
		if (Step.Action == EScriptAction::Joycon)
		{
			if (bSide)
			{
				return Fail(Step.Line, "a second joycon for the same side");
			}
			bSide = true;
		}
		else if (!bSide)
		{
			return Fail(Step.Line, "no joycon line for this side at or before this time");
		}
	}
	Result.bOk = true;
	return Result;
}

struct FScriptPlayer::FState
{
	mutable std::mutex Mutex;
	// Wakes both the player thread and callers of WaitUntilDone, hence notify_all at each change.
	mutable std::condition_variable Changed;
	std::vector<FScriptStep> Steps;
	size_t NextStep = 0; // guarded by Mutex
	bool bStop = false;
	// Index 0 is left, 1 is right.
	FDeviceId Devices[2] = {InvalidDeviceId, InvalidDeviceId};
	FClock::time_point Start;
	std::thread Thread; // started and joined by the owner's thread
};

namespace
{
// Returns the id to store for the side: a new one for Joycon, otherwise the one passed in.
FDeviceId RunStep(const FScriptStep& Step, FDeviceId Device)
{
	FVirtualHidBus& B = Bus();
	const uint16_t V0 = static_cast<uint16_t>(Step.Values[0]);
	switch (Step.Action)
	{
	case EScriptAction::Joycon:
		return B.AddDevice(Step.bRight ? FDeviceDesc::JoyconRight(Step.Path) : FDeviceDesc::JoyconLeft(Step.Path));
	case EScriptAction::Press:
		B.Press(Device, V0);
		break;
	case EScriptAction::Release:
		B.Release(Device, V0);
		break;
	case EScriptAction::Buttons:
		B.SetButtons(Device, V0);
		break;
	case EScriptAction::Stick:
		B.SetOwnStick(Device, V0, static_cast<uint16_t>(Step.Values[1]));
		break;
	case EScriptAction::Motion:
	{
		FMotionSample Sample;
		for (int I = 0; I < 3; ++I)
		{
			Sample.Accel[I] = static_cast<int16_t>(Step.Values[I]);
			Sample.Gyro[I] = static_cast<int16_t>(Step.Values[3 + I]);
		}
		B.SetMotion(Device, Sample);
		break;
	}
	case EScriptAction::Battery:
		B.SetBattery(Device, static_cast<uint8_t>(V0));
		break;
	case EScriptAction::Connection:
		B.SetConnection(Device, static_cast<uint8_t>(V0));
		break;
	case EScriptAction::Unplug:
		B.Unplug(Device);
		break;
	case EScriptAction::Replug:
		B.Replug(Device);
		break;
	}
	return Device;
}

// Runs every step that is due; returns with the lock held. Steps run without the lock.
void RunDueSteps(FScriptPlayer::FState& S, std::unique_lock<std::mutex>& Lock, FClock::time_point Now)
{
	while (!S.bStop && S.NextStep < S.Steps.size())
	{
		// The reference stays valid while the lock is released below, because Start replaces Steps
		// only after Stop has joined the thread.
		const FScriptStep& Step = S.Steps[S.NextStep];
		const auto Due = S.Start + std::chrono::duration_cast<FClock::duration>(std::chrono::duration<double>(Step.Seconds));
		if (Due > Now)
		{
			return;
		}
		const int Side = Step.bRight ? 1 : 0;
		const FDeviceId Device = S.Devices[Side];
		// Unlocking lets Stop, DeviceOf and WaitUntilDone proceed while the bus call runs.
		Lock.unlock();
		const FDeviceId Result = RunStep(Step, Device);
		Lock.lock();
		S.Devices[Side] = Result;
		// Advances only after the step has run and its id is stored, so whoever sees the end of
		// the list also sees the effects of every step.
		++S.NextStep;
		S.Changed.notify_all();
	}
}
} // namespace

FScriptPlayer::FScriptPlayer()
	: State(new FState)
{
}

FScriptPlayer::~FScriptPlayer()
{
	// The thread holds a raw pointer to State, so it must be joined before the delete.
	Stop();
	delete State;
}

void FScriptPlayer::Start(std::vector<FScriptStep> Steps)
{
	// Ends an earlier run first; assigning to a std::thread that is still joinable would terminate
	// the process.
	Stop();
	std::unique_lock<std::mutex> Lock(State->Mutex);
	State->Steps = std::move(Steps);
	State->NextStep = 0;
	State->bStop = false;
	State->Devices[0] = State->Devices[1] = InvalidDeviceId;
	State->Start = FClock::now();
	RunDueSteps(*State, Lock, State->Start);
	if (State->NextStep == State->Steps.size())
	{
		return;
	}
	// The new thread blocks on the mutex until Start returns and releases it.
	State->Thread = std::thread([S = State] {
		std::unique_lock<std::mutex> ThreadLock(S->Mutex);
		while (!S->bStop && S->NextStep < S->Steps.size())
		{
			const auto Due = S->Start +
				std::chrono::duration_cast<FClock::duration>(std::chrono::duration<double>(S->Steps[S->NextStep].Seconds));
			// Sleeps until the step is due; only bStop ends the wait early. A time already past
			// returns at once, so steps that fell due during a slow one follow without delay.
			S->Changed.wait_until(ThreadLock, Due, [&] { return S->bStop; });
			RunDueSteps(*S, ThreadLock, FClock::now());
		}
	});
}

void FScriptPlayer::Stop()
{
	{
		std::lock_guard<std::mutex> Lock(State->Mutex);
		// Set under the mutex so that the thread cannot check the flag, miss the notification and
		// sleep on until its next step. The lock is released before the join because the thread
		// needs it to leave its wait. A step already running finishes; later ones are dropped.
		State->bStop = true;
	}
	State->Changed.notify_all();
	if (State->Thread.joinable())
	{
		State->Thread.join();
	}
}

// True also after Stop with steps left over, and at once on a player that was never started. False
// means the timeout passed.
bool FScriptPlayer::WaitUntilDone(FMilliseconds Timeout) const
{
	std::unique_lock<std::mutex> Lock(State->Mutex);
	return State->Changed.wait_for(
		Lock, Timeout, [&] { return State->bStop || State->NextStep == State->Steps.size(); });
}

FDeviceId FScriptPlayer::DeviceOf(bool bRight) const
{
	std::lock_guard<std::mutex> Lock(State->Mutex);
	return State->Devices[bRight ? 1 : 0];
}

#if defined(VIRTUALJOYCON_PRELOAD)
namespace
{
// Plays the script named by KESTROVA_VIRTUAL_JOYCONS from load time until the process exits.
struct FPreloadedScript
{
	FScriptPlayer Player;

	FPreloadedScript()
	{
		const char* const Path = std::getenv("KESTROVA_VIRTUAL_JOYCONS");
		if (Path == nullptr || *Path == '\0')
		{
			return;
		}
		std::ifstream File(Path, std::ios::binary);
		if (!File)
		{
			std::fprintf(stderr, "VirtualJoycon: cannot read script %s\n", Path);
			return;
		}
		std::ostringstream Text;
		Text << File.rdbuf();
		FScriptParseResult Parsed = ParseScript(Text.str());
		if (!Parsed.bOk)
		{
			// A script error is only reported: the host goes on without any of the script's
			// devices.
			std::fprintf(stderr, "VirtualJoycon: %s: %s\n", Path, Parsed.Error.c_str());
			return;
		}
		Player.Start(std::move(Parsed.Steps));
	}
};

// Constructed while the library loads, which is why steps at time 0 run before main. Its
// destructor stops the player at exit.
FPreloadedScript GPreloadedScript;
} // namespace
#endif
} // namespace VirtualHid
