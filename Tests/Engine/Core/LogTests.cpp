/*
 * Checks the logging path from the UE_LOG macro through a category's verbosity filter to GLog and
 * its attached devices, with FLogCapture as the device that records what arrives. Two file-level
 * categories serve the tests: one with every level compiled in, one capped at Warning. Both they
 * and GLog's stdout switch are shared state, so the LogTest fixture puts them back after each
 * test. The rest covers line formatting, the category registry, verbosity parsing, and devices
 * that detach while a line is being delivered or other threads are logging.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "CoreMinimal.h"
#include "LogCapture.h"

DEFINE_LOG_CATEGORY_STATIC(LogCoreTestVerbose, Verbose, All);
// The default of Log is deliberately more detailed than the compile-time limit of Warning, so
// tests can tell the two settings apart.
DEFINE_LOG_CATEGORY_STATIC(LogCoreTestCapped, Log, Warning);

// A level is compiled in up to and including the category's limit: Warning passes for the capped
// category, while Display, the next more detailed level, does not.
static_assert(UE_LOG_COMPILED_IN(LogCoreTestVerbose, VeryVerbose));
static_assert(UE_LOG_COMPILED_IN(LogCoreTestCapped, Warning));
static_assert(!UE_LOG_COMPILED_IN(LogCoreTestCapped, Display));

namespace
{
	// Restores a category's run-time verbosity and GLog's stdout printing after each test.
	class LogTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Read before printing is switched off, since TearDown needs the earlier value.
			bStdoutWas = GLog->IsStdoutEnabled();
			GLog->SetStdoutEnabled(false);
		}
		void TearDown() override
		{
			// The categories outlive each test, so a verbosity left changed here would alter which
			// lines the next test sees.
			LogCoreTestVerbose.ResetToDefault();
			LogCoreTestCapped.ResetToDefault();
			GLog->SetStdoutEnabled(bStdoutWas);
		}
		bool bStdoutWas = true;
	};
}

TEST_F(LogTest, ArgumentsAreNotEvaluatedWhenTheRunTimeVerbosityIsBelowTheLine)
{
	FLogCapture Capture;
	int32 Evaluations = 0;
	// Returns the running count, so the number in a logged text also tells which evaluation
	// produced it.
	auto Counted = [&Evaluations]() { return ++Evaluations; };

	UE_LOG(LogCoreTestVerbose, VeryVerbose, TEXT("very %d"), Counted());
	EXPECT_EQ(Evaluations, 0);
	UE_LOG(LogCoreTestVerbose, Verbose, TEXT("verbose %d"), Counted());
	EXPECT_EQ(Evaluations, 1);

	// Warning is now filtered out and its argument skipped, so the Error line gets the number 2
	// rather than 3.
	LogCoreTestVerbose.SetVerbosity(ELogVerbosity::Error);
	UE_LOG(LogCoreTestVerbose, Warning, TEXT("warning %d"), Counted());
	UE_LOG(LogCoreTestVerbose, Error, TEXT("error %d"), Counted());
	EXPECT_EQ(Evaluations, 2);

	// Going past the default of Verbose works because this category has every level compiled in.
	LogCoreTestVerbose.SetVerbosity(ELogVerbosity::VeryVerbose);
	UE_LOG(LogCoreTestVerbose, VeryVerbose, TEXT("very %d"), Counted());
	EXPECT_EQ(Evaluations, 3);

	EXPECT_EQ(Capture.ExactTexts(TEXT("LogCoreTestVerbose")), (std::vector<std::wstring>{L"verbose 1", L"error 2", L"very 3"}));
}

TEST_F(LogTest, LevelsAboveTheCompileTimeVerbosityStayOffWhateverTheRunTimeSetting)
{
	FLogCapture Capture;
	int32 Evaluations = 0;
	auto Counted = [&Evaluations]() { return ++Evaluations; };

	// Asking for more than was compiled in is capped.
	LogCoreTestCapped.SetVerbosity(ELogVerbosity::All);
	EXPECT_EQ(LogCoreTestCapped.GetVerbosity(), ELogVerbosity::Warning);
	// The default stays as declared even though it lies beyond the cap; only the current verbosity
	// is limited.
	EXPECT_EQ(LogCoreTestCapped.GetDefaultVerbosity(), ELogVerbosity::Log);

	UE_LOG(LogCoreTestCapped, Log, TEXT("log %d"), Counted());
	UE_LOG(LogCoreTestCapped, VeryVerbose, TEXT("very %d"), Counted());
	EXPECT_EQ(Evaluations, 0);
	UE_LOG(LogCoreTestCapped, Warning, TEXT("warn %d"), Counted());
	EXPECT_EQ(Evaluations, 1);
	// Still off after the run-time setting was raised to All, because the compile-time limit also
	// has to allow the level.
	EXPECT_FALSE(UE_LOG_ACTIVE(LogCoreTestCapped, Log));
	EXPECT_TRUE(UE_LOG_ACTIVE(LogCoreTestCapped, Warning));
	EXPECT_EQ(Capture.ExactTexts(TEXT("LogCoreTestCapped")), (std::vector<std::wstring>{L"warn 1"}));
}

TEST_F(LogTest, CaptureRecordsCategoryVerbosityAndExactText)
{
	FLogCapture Capture;
	UE_LOG(LogInit, Warning, TEXT("Gyro: %s"), *FVector(1.0f, 2.0f, 3.0f).ToString());
	// %04X pads to four upper-case digits, so 8 becomes 0008.
	UE_LOG(LogCoreTestVerbose, Log, TEXT("Buttons=0x%04X StickX=%d"), uint16(0x0008), int32(-12));
	GLog->Log(TEXT("plain"));

	const TArray<FCapturedLogLine> Lines = Capture.Lines();
	// The exact count needs nothing else to write to GLog while Capture is attached, as it records
	// every category.
	ASSERT_EQ(Lines.Num(), 3);
	EXPECT_EQ(Lines[0].Category, FName(TEXT("LogInit")));
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning);
	EXPECT_EQ(Lines[0].Text.GetStdString(), L"Gyro: X=1.000 Y=2.000 Z=3.000");
	EXPECT_EQ(Lines[1].Verbosity, ELogVerbosity::Log);
	EXPECT_EQ(Lines[1].Text.GetStdString(), L"Buttons=0x0008 StickX=-12");
	// A line sent straight to GLog without a category arrives with the None name.
	EXPECT_TRUE(Lines[2].Category.IsNone());
	EXPECT_EQ(Capture.Count(TEXT("LogInit")), 1);
	EXPECT_EQ(Capture.Count(nullptr, TEXT("plain")), 1);
	EXPECT_TRUE(Capture.Contains(TEXT("LogCoreTestVerbose"), ELogVerbosity::Log, TEXT("Buttons=0x0008 StickX=-12")));
	// Differs from the recorded text only in letter case, which the exact comparison must reject.
	EXPECT_FALSE(Capture.Contains(TEXT("LogCoreTestVerbose"), ELogVerbosity::Log, TEXT("buttons=0x0008 stickx=-12")));

	// Detached on destruction.
	FOutputDevice* Device = nullptr;
	{
		FLogCapture Inner;
		// Kept outside the scope so the same address can be looked up again once Inner's
		// destructor has detached it.
		Device = &Inner;
		EXPECT_TRUE(GLog->IsRedirectingTo(Device));
	}
	EXPECT_FALSE(GLog->IsRedirectingTo(Device));
}

TEST_F(LogTest, ADeviceDetachedByAnotherDuringALineIsNotCalledForIt)
{
	// The first device detaches the second while the line is being delivered: the second may be
	// destroyed right after, so the redirector must not call it any more.
	struct FDetacher final : FOutputDevice
	{
		FOutputDevice* Victim = nullptr;
		void Serialize(const TCHAR*, ELogVerbosity::Type, const FName&) override { GLog->RemoveOutputDevice(Victim); }
	};
	FDetacher Detacher;
	// Attached before Victim so that the line reaches it first; in the opposite order Victim would
	// already have recorded the line when it was removed.
	GLog->AddOutputDevice(&Detacher);
	{
		FLogCapture Victim;
		Detacher.Victim = &Victim;
		UE_LOG(LogCoreTestVerbose, Log, TEXT("first"));
		EXPECT_EQ(Victim.Count(), 0);
		// Victim's destructor removes it a second time at the end of this scope, so
		// RemoveOutputDevice has to accept a device that is no longer attached.
		EXPECT_FALSE(GLog->IsRedirectingTo(&Victim));
	}
	// Unlike FLogCapture, this device does not detach itself, so it must be removed before the
	// local goes out of scope.
	GLog->RemoveOutputDevice(&Detacher);
}

TEST_F(LogTest, LineFormsMatchTheEngineOutput)
{
	struct FCase
	{
		const TCHAR* Text;
		ELogVerbosity::Type Verbosity;
		FName Category;
		const wchar_t* Expected;
	};
	// The category comes first, then the verbosity name, which is left out for Log alone. A None
	// category drops its prefix together with the colon.
	const FCase Cases[] = {
		{TEXT("hidapi initialized"), ELogVerbosity::Log, FName(TEXT("LogHIDInput")), L"LogHIDInput: hidapi initialized"},
		{TEXT("just pressed Buttons=0x0008"), ELogVerbosity::Warning, FName(TEXT("LogHIDInput")), L"LogHIDInput: Warning: just pressed Buttons=0x0008"},
		{TEXT("Gyro: X=0.000 Y=0.000 Z=0.000"), ELogVerbosity::Warning, FName(TEXT("LogInit")), L"LogInit: Warning: Gyro: X=0.000 Y=0.000 Z=0.000"},
		{TEXT("bad"), ELogVerbosity::Error, FName(TEXT("LogTemp")), L"LogTemp: Error: bad"},
		{TEXT("shown"), ELogVerbosity::Display, FName(TEXT("LogTemp")), L"LogTemp: Display: shown"},
		{TEXT("chatty"), ELogVerbosity::Verbose, FName(TEXT("LogTemp")), L"LogTemp: Verbose: chatty"},
		{TEXT("no category"), ELogVerbosity::Log, FName(), L"no category"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FOutputDeviceRedirector::FormatLogLine(Case.Text, Case.Verbosity, Case.Category).GetStdString(), std::wstring(Case.Expected));
	}
}

TEST_F(LogTest, StdoutCarriesFormattedLinesAndCanBeSilenced)
{
	GLog->SetStdoutEnabled(true);
	testing::internal::CaptureStdout();
	UE_LOG(LogCoreTestVerbose, Log, TEXT("hidapi initialized"));
	UE_LOG(LogCoreTestVerbose, Warning, TEXT("just pressed Buttons=0x%04X"), 8);
	// Printing stops while stdout is still being captured, so the absence of the next line from
	// Out shows that the switch worked.
	GLog->SetStdoutEnabled(false);
	UE_LOG(LogCoreTestVerbose, Warning, TEXT("silenced"));
	const std::string Out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(Out, "LogCoreTestVerbose: hidapi initialized\nLogCoreTestVerbose: Warning: just pressed Buttons=0x0008\n");
}

TEST_F(LogTest, RegistryFindsCategoriesByNameUntilTheyGo)
{
	// The lower-case spelling finds the category because FName comparison ignores case.
	FLogCategoryBase* Found = FLogCategoryRegistry::Find(FName(TEXT("logcoretestverbose")));
	EXPECT_EQ(Found, &LogCoreTestVerbose);
	EXPECT_EQ(FLogCategoryRegistry::Find(FName(TEXT("LogInit"))), &LogInit);
	EXPECT_EQ(FLogCategoryRegistry::Find(FName(TEXT("LogNoSuchCategory"))), nullptr);

	EXPECT_TRUE(FLogCategoryRegistry::SetVerbosity(FName(TEXT("LogCoreTestVerbose")), ELogVerbosity::Error));
	EXPECT_EQ(LogCoreTestVerbose.GetVerbosity(), ELogVerbosity::Error);
	EXPECT_TRUE(LogCoreTestVerbose.IsSuppressed(ELogVerbosity::Warning));
	EXPECT_FALSE(LogCoreTestVerbose.IsSuppressed(ELogVerbosity::Error));
	EXPECT_FALSE(FLogCategoryRegistry::SetVerbosity(FName(TEXT("LogNoSuchCategory")), ELogVerbosity::Error));

	{
		// A second category may register under a name already in use; FindAll then returns both,
		// and setting the verbosity by name changes both.
		FLogCategory<ELogVerbosity::Log, ELogVerbosity::All> Twin(TEXT("LogCoreTestVerbose"));
		EXPECT_EQ(FLogCategoryRegistry::FindAll(FName(TEXT("LogCoreTestVerbose"))).Num(), 2);
		FLogCategoryRegistry::SetVerbosity(FName(TEXT("LogCoreTestVerbose")), ELogVerbosity::Display);
		EXPECT_EQ(Twin.GetVerbosity(), ELogVerbosity::Display);
		EXPECT_EQ(LogCoreTestVerbose.GetVerbosity(), ELogVerbosity::Display);
		FLogCategory<ELogVerbosity::Log, ELogVerbosity::All> Temporary(TEXT("LogCoreTestTemporary"));
		EXPECT_EQ(FLogCategoryRegistry::Find(FName(TEXT("LogCoreTestTemporary"))), &Temporary);
	}
	// Destroying a category must unregister it, or the registry would hand out a pointer to a dead
	// object. Twin has gone too, so the shared name is back to one entry.
	EXPECT_EQ(FLogCategoryRegistry::Find(FName(TEXT("LogCoreTestTemporary"))), nullptr);
	EXPECT_EQ(FLogCategoryRegistry::FindAll(FName(TEXT("LogCoreTestVerbose"))).Num(), 1);
}

TEST(LogVerbosityTest, NamesParseIgnoringCaseAndPrint)
{
	struct FCase
	{
		const TCHAR* Text;
		bool bParses;
		ELogVerbosity::Type Expected;
	};
	// All yields VeryVerbose, as the two are the same value. Matching ignores case but needs the
	// whole word, so a shortened name, an empty text or a trailing space fails.
	const FCase Cases[] = {
		{TEXT("Warning"), true, ELogVerbosity::Warning},
		{TEXT("log"), true, ELogVerbosity::Log},
		{TEXT("VERYVERBOSE"), true, ELogVerbosity::VeryVerbose},
		{TEXT("All"), true, ELogVerbosity::VeryVerbose},
		{TEXT("nologging"), true, ELogVerbosity::NoLogging},
		{TEXT("Fatal"), true, ELogVerbosity::Fatal},
		{TEXT("Warn"), false, ELogVerbosity::NoLogging},
		{TEXT(""), false, ELogVerbosity::NoLogging},
		{TEXT("Warning "), false, ELogVerbosity::NoLogging},
	};
	for (const FCase& Case : Cases)
	{
		// No row expects Display, so a parse that reports success without writing its result is
		// caught.
		ELogVerbosity::Type Parsed = ELogVerbosity::Display;
		EXPECT_EQ(TryParseLogVerbosity(Case.Text, Parsed), Case.bParses) << std::string(TCHAR_TO_UTF8(Case.Text));
		if (Case.bParses)
		{
			EXPECT_EQ(Parsed, Case.Expected) << std::string(TCHAR_TO_UTF8(Case.Text));
		}
		// This form has no success flag: unknown text gives NoLogging, the same result as the
		// valid name "nologging".
		EXPECT_EQ(ParseLogVerbosityFromString(FString(Case.Text)), Case.Expected);
	}
	ELogVerbosity::Type Unchanged = ELogVerbosity::Display;
	EXPECT_FALSE(TryParseLogVerbosity(nullptr, Unchanged));
	EXPECT_EQ(Unchanged, ELogVerbosity::Display);
	EXPECT_STREQ(ToString(ELogVerbosity::Warning), L"Warning");
	EXPECT_STREQ(ToString(ELogVerbosity::VeryVerbose), L"VeryVerbose");
	EXPECT_STREQ(ToString(ELogVerbosity::Display), L"Display");
}

TEST(LogDeathTest, FatalLogsThenStops)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(UE_LOG(LogCoreTestVerbose, Fatal, TEXT("cannot go on: %d"), 7), "Fatal error: cannot go on: 7");
}

TEST_F(LogTest, ManyThreadsLogWhileDevicesComeAndGo)
{
	constexpr int32 NumThreads = 4;
	constexpr int32 LinesPerThread = 2000;
	// Attached before the threads start, so it sees each of their lines.
	FLogCapture Whole;
	// Holds the threads back until all have been created, so that their logging overlaps with one
	// another and with the device changes below.
	std::atomic<bool> bGo{false};
	std::vector<std::thread> Threads;
	for (int32 T = 0; T < NumThreads; ++T)
	{
		Threads.emplace_back([T, &bGo] {
			while (!bGo.load())
			{
				std::this_thread::yield();
			}
			for (int32 I = 0; I < LinesPerThread; ++I)
			{
				UE_LOG(LogCoreTestVerbose, Log, TEXT("thread %d line %d"), T, I);
			}
		});
	}
	bGo.store(true);
	// A device destroyed while others log must never be called afterwards (ASan/TSan watch this).
	for (int32 Round = 0; Round < 200; ++Round)
	{
		// Attaches in its constructor and detaches at the closing brace, giving 200 attach and
		// detach pairs.
		FLogCapture Transient;
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	// Exact only after the joins: 4 threads times 2000 lines is 8000, with none lost to the
	// devices that came and went.
	EXPECT_EQ(Whole.Count(TEXT("LogCoreTestVerbose")), NumThreads * LinesPerThread);
	// The last line of the last thread is already recorded, so this returns without waiting.
	EXPECT_TRUE(Whole.WaitForCount(TEXT("LogCoreTestVerbose"), TEXT("thread 3 line 1999"), 1, 1.0));
}
