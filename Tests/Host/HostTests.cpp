// The real host binary against virtual Joy-Cons, read as a user reads it; and the static start-up
// and exit order of the plug-in and the game module, through probe programs linked like the host.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace
{
	// A child process with a pipe to its standard input and one from its standard output and error.
	class FChildProcess
	{
	public:
		FChildProcess(const std::vector<std::string>& Args, const std::vector<std::string>& ExtraEnvironment)
		{
			// A child that ended early must fail the test, not kill it through a write to its input.
			::signal(SIGPIPE, SIG_IGN);
			int InPipe[2];
			int OutPipe[2];
			if (::pipe(InPipe) != 0 || ::pipe(OutPipe) != 0)
			{
				return;
			}
			posix_spawn_file_actions_t Actions;
			posix_spawn_file_actions_init(&Actions);
			posix_spawn_file_actions_adddup2(&Actions, InPipe[0], STDIN_FILENO);
			posix_spawn_file_actions_adddup2(&Actions, OutPipe[1], STDOUT_FILENO);
			posix_spawn_file_actions_adddup2(&Actions, OutPipe[1], STDERR_FILENO);
			posix_spawn_file_actions_addclose(&Actions, InPipe[1]);
			posix_spawn_file_actions_addclose(&Actions, OutPipe[0]);

			std::vector<std::string> Environment;
			for (char** Entry = environ; *Entry != nullptr; ++Entry)
			{
				const std::string Inherited(*Entry);
				const std::string Name = Inherited.substr(0, Inherited.find('=') + 1);
				const bool bReplaced = std::any_of(ExtraEnvironment.begin(), ExtraEnvironment.end(),
					[&Name](const std::string& Extra) { return Extra.rfind(Name, 0) == 0; });
				if (!bReplaced)
				{
					Environment.push_back(Inherited);
				}
			}
			Environment.insert(Environment.end(), ExtraEnvironment.begin(), ExtraEnvironment.end());
			std::vector<char*> Argv;
			for (const std::string& Arg : Args)
			{
				Argv.push_back(const_cast<char*>(Arg.c_str()));
			}
			Argv.push_back(nullptr);
			std::vector<char*> Envp;
			for (const std::string& Entry : Environment)
			{
				Envp.push_back(const_cast<char*>(Entry.c_str()));
			}
			Envp.push_back(nullptr);

			if (posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), Envp.data()) != 0)
			{
				Pid = -1;
			}
			posix_spawn_file_actions_destroy(&Actions);
			::close(InPipe[0]);
			::close(OutPipe[1]);
			InFd = InPipe[1];
			OutFd = OutPipe[0];
		}

		~FChildProcess()
		{
			CloseInput();
			if (Pid > 0 && !bExited)
			{
				::kill(Pid, SIGKILL);
				int Status = 0;
				::waitpid(Pid, &Status, 0);
			}
			if (OutFd >= 0)
			{
				::close(OutFd);
			}
		}

		bool IsRunning() const { return Pid > 0; }

		void Send(const std::string& Line)
		{
			const std::string Text = Line + "\n";
			ASSERT_EQ(::write(InFd, Text.data(), Text.size()), static_cast<ssize_t>(Text.size()));
		}

		void CloseInput()
		{
			if (InFd >= 0)
			{
				::close(InFd);
				InFd = -1;
			}
		}

		// Reads output until Predicate(lines so far) holds or the output ends; false on time-out or end.
		bool ReadUntil(const std::function<bool(const std::vector<std::string>&)>& Predicate,
			std::chrono::milliseconds Timeout = std::chrono::milliseconds(30000))
		{
			const auto Deadline = std::chrono::steady_clock::now() + Timeout;
			while (!Predicate(Lines))
			{
				if (bEndOfOutput)
				{
					return false;
				}
				const auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - std::chrono::steady_clock::now());
				if (Left.count() <= 0)
				{
					return false;
				}
				pollfd Poll{OutFd, POLLIN, 0};
				if (::poll(&Poll, 1, static_cast<int>(Left.count())) <= 0)
				{
					continue;
				}
				char Buffer[4096];
				const ssize_t Count = ::read(OutFd, Buffer, sizeof(Buffer));
				if (Count <= 0)
				{
					bEndOfOutput = true;
					if (!Partial.empty())
					{
						Lines.push_back(Partial);
						Partial.clear();
					}
					continue;
				}
				Partial.append(Buffer, static_cast<size_t>(Count));
				size_t Newline;
				while ((Newline = Partial.find('\n')) != std::string::npos)
				{
					Lines.push_back(Partial.substr(0, Newline));
					Partial.erase(0, Newline + 1);
				}
			}
			return true;
		}

		// Reads to the end of the output and waits for the exit; the exit status, or -1.
		int Wait()
		{
			ReadUntil([](const std::vector<std::string>&) { return false; });
			if (Pid <= 0)
			{
				return -1;
			}
			int Status = 0;
			::waitpid(Pid, &Status, 0);
			bExited = true;
			return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
		}

		std::vector<std::string> Lines;

	private:
		pid_t Pid = -1;
		int InFd = -1;
		int OutFd = -1;
		bool bExited = false;
		bool bEndOfOutput = false;
		std::string Partial;
	};

	size_t CountLine(const std::vector<std::string>& Lines, const std::string& Wanted)
	{
		return static_cast<size_t>(std::count(Lines.begin(), Lines.end(), Wanted));
	}

	size_t IndexOf(const std::vector<std::string>& Lines, const std::string& Wanted)
	{
		return static_cast<size_t>(std::find(Lines.begin(), Lines.end(), Wanted) - Lines.begin());
	}

	std::function<bool(const std::vector<std::string>&)> Has(const std::string& Wanted, size_t Times = 1)
	{
		return [Wanted, Times](const std::vector<std::string>& Lines) { return CountLine(Lines, Wanted) >= Times; };
	}

	std::string Dump(const std::vector<std::string>& Lines)
	{
		std::string Text;
		for (const std::string& Line : Lines)
		{
			if (Line.rfind("Motion:", 0) != 0)
			{
				Text += Line + "\n";
			}
		}
		return Text;
	}

	// In an AddressSanitizer build the preloaded library comes before the sanitizer's runtime, which
	// the runtime refuses unless told otherwise; other builds ignore the variable.
	std::string SanitizerOptionsForPreload()
	{
		const char* Existing = std::getenv("ASAN_OPTIONS");
		std::string Options = (Existing != nullptr && Existing[0] != 0) ? std::string(Existing) + ":" : std::string();
		return "ASAN_OPTIONS=" + Options + "verify_asan_link_order=0";
	}

	std::string WriteScript(const std::string& Name, const std::string& Text)
	{
		const char* TempDir = std::getenv("TMPDIR");
		const std::string Path = std::string(TempDir ? TempDir : "/tmp") + "/" + Name + "-" + std::to_string(::getpid()) + ".vjc";
		std::ofstream(Path) << Text;
		return Path;
	}
}

TEST(StaticOrder, PluginStartsFirstGameModuleLastAndExitRunsInReverse)
{
	FChildProcess Probe({KESTROVA_STATIC_ORDER_PROBE}, {});
	ASSERT_TRUE(Probe.IsRunning());
	EXPECT_EQ(Probe.Wait(), 0) << Dump(Probe.Lines);

	const std::vector<std::string> Expected = {
		// Start-up: nothing of the plug-in before it, all of it before the game module registers.
		"first: SendBoop=absent RescanHID=absent UHIDInputBPLibrary=absent hid_exit=0",
		"between: SendBoop=present RescanHID=present UHIDInputBPLibrary=present hid_exit=0 HIDInput=present Kestrova=absent",
		"last: Kestrova=present",
		"main: returning SendBoop=present RescanHID=present UHIDInputBPLibrary=present hid_exit=0",
		// Exit: the commands are gone before the device lets go of its Joy-Con (whose unrun command
		// is freed then, before hid_exit); the event queue goes after the device.
		"exit command queue: SendBoop=absent RescanHID=absent hid_exit=0",
		"exit event queue: SendBoop=absent RescanHID=absent hid_exit=1",
		"exit first: SendBoop=absent RescanHID=absent hid_exit=1",
	};
	std::vector<std::string> Reported;
	for (const std::string& Line : Probe.Lines)
	{
		if (Line.rfind("first:", 0) == 0 || Line.rfind("between:", 0) == 0 || Line.rfind("last:", 0) == 0 ||
			Line.rfind("main:", 0) == 0 || Line.rfind("exit ", 0) == 0)
		{
			Reported.push_back(Line);
		}
	}
	EXPECT_EQ(Reported, Expected) << Dump(Probe.Lines);
}

TEST(StaticOrder, BoopHeldAcrossExitWritesWholeLinesOnLiveCategories)
{
	FChildProcess Probe({KESTROVA_EXIT_BOOP_PROBE}, {});
	ASSERT_TRUE(Probe.IsRunning());
	EXPECT_EQ(Probe.Wait(), 0) << Dump(Probe.Lines);
	const std::vector<std::string>& Lines = Probe.Lines;

	// Let go during static destruction, before the plug-in's device has gone (no hid_exit yet), with
	// the engine's categories still alive.
	const size_t Returning = IndexOf(Lines, "main: returning inside a boop");
	const size_t Released = IndexOf(Lines, "exit release: LogInit=live LogModuleManager=live LogHIDInput=live hid_exit=0");
	ASSERT_LT(Released, Lines.size()) << Dump(Lines);
	EXPECT_LT(Returning, Released);

	// The rest of the boop, each line whole, and nothing else: no sanitizer report, no stuck hold.
	const std::vector<std::string> Expected = {
		"LogHIDInput: ",
		"",
		"BMore boopening",
		"LogInit: Warning: Gyro: X=0.000 Y=0.000 Z=0.000",
		"LogInit: Warning: Accel: X=0.000 Y=0.000 Z=0.000",
		"LogInit: Warning: Stick: X=0.000 Y=0.000",
	};
	EXPECT_EQ(std::vector<std::string>(Lines.begin() + static_cast<std::ptrdiff_t>(Released) + 1, Lines.end()), Expected)
		<< Dump(Lines);
}

TEST(Host, RunsAgainstVirtualJoycons)
{
	const std::string Script = WriteScript("kestrova-host",
		"0    joycon  left   /virtual/joycon-left\n"
		"0    joycon  right  /virtual/joycon-right\n"
		"0.6  press   right  0x0008\n"
		"0.9  release right  0x0008\n"
		"1.2  press   left   0x0001\n"
		"1.5  release left   0x0001\n"
		"3.0  battery left   4\n"
		"3.0  connection right 10\n");
	FChildProcess Host({KESTROVA_HOST_BINARY, "--frames", "480"},
		{std::string("LD_PRELOAD=") + KESTROVA_PRELOAD_LIBRARY, "KESTROVA_VIRTUAL_JOYCONS=" + Script, SanitizerOptionsForPreload()});
	ASSERT_TRUE(Host.IsRunning());

	// Before the script changes the battery and the ring at 3 s; the line is printed on changes only.
	const std::string BothConnected = "Blueprint: GetJoyconState bLeftConnected=true bRightConnected=true LeftBattery=1.000 RightBattery=1.000 bRightInRing=false";
	ASSERT_TRUE(Host.ReadUntil(Has(BothConnected))) << Dump(Host.Lines);
	Host.Send("SendBoop");
	ASSERT_TRUE(Host.ReadUntil(Has("BMore boopening", 2))) << Dump(Host.Lines);
	Host.Send("RescanHID");
	Host.Send("NoSuchCommand");
	ASSERT_TRUE(Host.ReadUntil(Has("Command not recognized: NoSuchCommand"))) << Dump(Host.Lines);
	const std::string LaterState =
		"Blueprint: GetJoyconState bLeftConnected=true bRightConnected=true LeftBattery=0.500 RightBattery=1.000 bRightInRing=true";
	ASSERT_TRUE(Host.ReadUntil(Has(LaterState))) << Dump(Host.Lines);
	EXPECT_EQ(Host.Wait(), 0) << Dump(Host.Lines);
	const std::vector<std::string>& Lines = Host.Lines;

	// Start-up, then each Joy-Con's set-up with its calibration.
	ASSERT_EQ(CountLine(Lines, "LogHIDInput: hidapi initialized"), 1u) << Dump(Lines);
	const std::string CalibrationX = "LogHIDInput: ----- Stick Calibration X: 0x200 .. 0x800 .. 0xE00";
	EXPECT_EQ(CountLine(Lines, CalibrationX), 2u);
	EXPECT_EQ(CountLine(Lines, "LogHIDInput: ----- Stick Calibration Y: 0x200 .. 0x800 .. 0xE00"), 2u);
	EXPECT_LT(IndexOf(Lines, "LogHIDInput: hidapi initialized"), IndexOf(Lines, CalibrationX));

	// Buttons with their controller ids: 0 for the right Joy-Con, 1 for the left one.
	const size_t RightPressed = IndexOf(Lines, "Input: pressed Gamepad_FaceButton_Left controller 0");
	const size_t RightReleased = IndexOf(Lines, "Input: released Gamepad_FaceButton_Left controller 0");
	const size_t LeftPressed = IndexOf(Lines, "Input: pressed Gamepad_DPad_Down controller 1");
	const size_t LeftReleased = IndexOf(Lines, "Input: released Gamepad_DPad_Down controller 1");
	ASSERT_LT(LeftReleased, Lines.size()) << Dump(Lines);
	EXPECT_LT(RightPressed, RightReleased);
	EXPECT_LT(RightReleased, LeftPressed);
	EXPECT_LT(LeftPressed, LeftReleased);
	EXPECT_EQ(Lines[RightPressed + 1], "LogHIDInput: Warning: just pressed Buttons=0x0008 StickX=2048 StickY=2048");
	EXPECT_EQ(Lines[LeftPressed + 1], "LogHIDInput: Warning: just pressed Buttons=0x0001 StickX=2048 StickY=2048");

	// The boop of both Joy-Cons, with its diagnostic lines.
	EXPECT_EQ(CountLine(Lines, "Being booped"), 2u);
	EXPECT_EQ(CountLine(Lines, "LogInit: Warning: Stick: X=0.000 Y=0.000"), 2u);
	EXPECT_EQ(CountLine(Lines, "Command not recognized: SendBoop"), 0u);
	EXPECT_EQ(CountLine(Lines, "Command not recognized: RescanHID"), 0u);
	EXPECT_EQ(CountLine(Lines, "LogHIDInput: hidapi initialized"), 1u);

	// The game module started after the plug-in, so it is shut down first.
	const size_t GameDown = IndexOf(Lines, "LogModuleManager: Shutting down and abandoning module Kestrova (2)");
	const size_t PluginDown = IndexOf(Lines, "LogModuleManager: Shutting down and abandoning module HIDInput (1)");
	ASSERT_LT(PluginDown, Lines.size()) << Dump(Lines);
	EXPECT_LT(GameDown, PluginDown);
	std::remove(Script.c_str());
}
