// The script parser and player, and the preload library's exports.
#include "VirtualJoycon.h"

#include <hidapi/hidapi.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace VirtualHid;

namespace
{
// Returns an empty string when the file cannot be opened, because inserting an unopened file's
// buffer adds no characters. The caller's ASSERT_FALSE on the text is what reports a wrong path.
std::string ReadFile(const char* Path)
{
	std::ifstream File(Path, std::ios::binary);
	std::ostringstream Text;
	Text << File.rdbuf();
	return Text.str();
}

// Pins the shape of the demo script rather than its exact lines: both sides appear first, times do
// not decrease, and each side has one press and one release.
TEST(VirtualJoyconScript, DemoScriptParsesIntoTimedSteps)
{
	const std::string Text = ReadFile(VIRTUALJOYCON_DEMO_SCRIPT);
	ASSERT_FALSE(Text.empty());
	const FScriptParseResult Parsed = ParseScript(Text);
	ASSERT_TRUE(Parsed.bOk) << Parsed.Error;
	ASSERT_GE(Parsed.Steps.size(), 6u);
	EXPECT_EQ(Parsed.Steps[0].Action, EScriptAction::Joycon);
	EXPECT_EQ(Parsed.Steps[1].Action, EScriptAction::Joycon);
	bool bSides[2] = {Parsed.Steps[0].bRight, Parsed.Steps[1].bRight};
	// The two joycon lines may come in either order, but they must name different sides.
	EXPECT_NE(bSides[0], bSides[1]);
	int Presses[2] = {0, 0};
	int Releases[2] = {0, 0};
	bool bStick = false;
	for (size_t I = 0; I < Parsed.Steps.size(); ++I)
	{
		const FScriptStep& Step = Parsed.Steps[I];
		if (I > 0)
		{
			EXPECT_LE(Parsed.Steps[I - 1].Seconds, Step.Seconds);
		}
		EXPECT_NE(Step.Action, EScriptAction::Unplug); // both stay plugged in
		// bRight indexes the arrays, so slot 0 counts the left side and slot 1 the right. The
		// comparison yields 0 or 1, so steps with other actions add nothing.
		Presses[Step.bRight] += Step.Action == EScriptAction::Press;
		Releases[Step.bRight] += Step.Action == EScriptAction::Release;
		bStick = bStick || Step.Action == EScriptAction::Stick;
	}
	EXPECT_EQ(Presses[0], 1);
	EXPECT_EQ(Presses[1], 1);
	EXPECT_EQ(Releases[0], 1);
	EXPECT_EQ(Releases[1], 1);
	EXPECT_TRUE(bStick);
}

// The lines are deliberately out of time order. The 0.5 motion line is written first but must end
// up at index 2, behind the steps at 0 and 0.25.
TEST(VirtualJoyconScript, ParsesEveryActionAndSortsByTime)
{
	const FScriptParseResult Parsed = ParseScript(
		"# comment\n"
		"\n"
		"0.5 motion right -1 2 -32768 32767 0 0x10  # trailing comment\n"
		"0 joycon right /virtual/r\n"
		"0.25 buttons right 0xFFFF\n"
		"0.5 battery right 15\n"
		"0.5 connection right 0\n"
		"1 stick right 0xFFF 0\n"
		"2 unplug right\n"
		"3 replug right\n");
	ASSERT_TRUE(Parsed.bOk) << Parsed.Error;
	ASSERT_EQ(Parsed.Steps.size(), 8u);
	EXPECT_EQ(Parsed.Steps[0].Action, EScriptAction::Joycon);
	EXPECT_EQ(Parsed.Steps[0].Path, "/virtual/r");
	EXPECT_EQ(Parsed.Steps[0].Line, 4);
	EXPECT_EQ(Parsed.Steps[1].Values[0], 0xFFFF);
	// Equal times keep file order.
	EXPECT_EQ(Parsed.Steps[2].Action, EScriptAction::Motion);
	EXPECT_EQ(Parsed.Steps[2].Values[0], -1);
	EXPECT_EQ(Parsed.Steps[2].Values[2], -32768);
	EXPECT_EQ(Parsed.Steps[2].Values[5], 0x10);
	EXPECT_EQ(Parsed.Steps[3].Action, EScriptAction::Battery);
	EXPECT_EQ(Parsed.Steps[4].Action, EScriptAction::Connection);
	EXPECT_EQ(Parsed.Steps[5].Values[1], 0);
	EXPECT_EQ(Parsed.Steps[7].Action, EScriptAction::Replug);

	// Numbers are decimal even with a leading zero; 0x marks hexadecimal, with or without a sign.
	const FScriptParseResult Zeros = ParseScript("0 joycon left /p\n1 battery left 010\n2 motion left -0x10 0X1f 007 0 0 0\n");
	ASSERT_TRUE(Zeros.bOk) << Zeros.Error;
	// Read as octal, 010 would give 8, so the expected 10 tells the two readings apart.
	EXPECT_EQ(Zeros.Steps[1].Values[0], 10);
	EXPECT_EQ(Zeros.Steps[2].Values[0], -16);
	EXPECT_EQ(Zeros.Steps[2].Values[1], 31);
	EXPECT_EQ(Zeros.Steps[2].Values[2], 7);
}

TEST(VirtualJoyconScript, RejectsBadLinesNamingTheLine)
{
	const struct
	{
		const char* Text;
		const char* Error;
	} Cases[] = {
		{"x joycon left /p\n", "line 1: bad time 'x'"},
		{"-1 joycon left /p\n", "line 1: bad time '-1'"},
		{"1e300 joycon left /p\n", "line 1: bad time '1e300'"},
		{"0 joycon left\n", "line 1: expected: <seconds> joycon <left|right> <path>"},
		{"0 joycon middle /p\n", "line 1: side must be left or right, not 'middle'"},
		{"0 joycon left /p\n1 jump left\n", "line 2: unknown action 'jump'"},
		{"0 joycon left /p\n1 press left\n", "line 2: press takes 1 number(s)"},
		{"0 joycon left /p\n1 stick left 0x1000 0\n", "line 2: bad number '0x1000' for stick"},
		{"0 joycon left /p\n1 battery left 16\n", "line 2: bad number '16' for battery"},
		{"0 joycon left /p\n1 press left 12abc\n", "line 2: bad number '12abc' for press"},
		{"1 press right 1\n", "line 1: no joycon line for this side at or before this time"},
		{"2 joycon right /p\n1 press right 1\n", "line 2: no joycon line for this side at or before this time"},
		{"0 joycon left /a\n0 joycon left /b\n", "line 2: a second joycon for the same side"},
		{"0 left\n", "line 1: expected: <seconds> <action> <left|right> ..."},
	};
	for (const auto& Case : Cases)
	{
		const FScriptParseResult Parsed = ParseScript(Case.Text);
		EXPECT_FALSE(Parsed.bOk) << Case.Text;
		EXPECT_EQ(Parsed.Error, Case.Error) << Case.Text;
	}
}

// Runs a short script against the real bus: the state right after Start() shows what ran
// synchronously, and the state after WaitUntilDone() shows what the later steps did.
TEST(VirtualJoyconScript, PlayerCreatesDevicesAtOnceAndRunsLaterStepsOnItsThread)
{
	// The bus is one object shared by the whole process, so devices left by another test would
	// show up in the enumeration below.
	Bus().Reset();
	const FScriptParseResult Parsed = ParseScript(
		"0 joycon left /virtual/script-left\n"
		"0 press left 0x0102\n"
		"0.01 stick left 0x100 0x200\n"
		"0.02 release left 0x0002\n"
		"0.03 battery left 3\n"
		"0.04 unplug left\n");
	ASSERT_TRUE(Parsed.bOk) << Parsed.Error;
	FScriptPlayer Player;
	Player.Start(Parsed.Steps);
	const FDeviceId Left = Player.DeviceOf(false);
	ASSERT_NE(Left, InvalidDeviceId);
	EXPECT_EQ(Player.DeviceOf(true), InvalidDeviceId);
	// Time-0 steps ran inside Start(): the device is there and its press applied.
	hid_device_info* const List = hid_enumerate(0x057E, 0x2006);
	ASSERT_NE(List, nullptr);
	EXPECT_STREQ(List->path, "/virtual/script-left");
	hid_free_enumeration(List);

	ASSERT_TRUE(Player.WaitUntilDone());
	// 0x0102 was pressed and 0x0002 released, which leaves 0x0100. Unplugging keeps the button
	// state, so it can still be read here.
	EXPECT_EQ(Bus().Buttons(Left), 0x0100);
	EXPECT_FALSE(Bus().IsPlugged(Left));
	Bus().Reset();
}

// The second step is an hour away, so with a zero timeout the wait can succeed only because Stop()
// ended the run.
TEST(VirtualJoyconScript, StoppedPlayerRunsNothingMore)
{
	Bus().Reset();
	const FScriptParseResult Parsed = ParseScript("0 joycon right /virtual/r\n3600 press right 1\n");
	ASSERT_TRUE(Parsed.bOk);
	FScriptPlayer Player;
	Player.Start(Parsed.Steps);
	Player.Stop();
	EXPECT_TRUE(Player.WaitUntilDone(FMilliseconds(0)));
	EXPECT_EQ(Bus().Buttons(Player.DeviceOf(true)), 0);
	Bus().Reset();
}

TEST(VirtualJoyconPreloadLibrary, ExportsTheHidapiFunctions)
{
	// RTLD_NOW makes unresolved symbols fail at this call instead of at first use. RTLD_LOCAL
	// keeps the library's hid_* names from serving later symbol lookups in this process.
	void* const Library = dlopen(VIRTUALJOYCON_PRELOAD_LIBRARY, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(Library, nullptr) << dlerror();
	for (const char* Name : {"hid_init", "hid_exit", "hid_enumerate", "hid_free_enumeration", "hid_open_path",
			 "hid_close", "hid_set_nonblocking", "hid_write", "hid_read_timeout", "hid_read", "hid_error"})
	{
		EXPECT_NE(dlsym(Library, Name), nullptr) << Name;
	}
	dlclose(Library);
}
} // namespace
