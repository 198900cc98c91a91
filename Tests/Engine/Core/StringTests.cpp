/*
 * Pins down how FString and FName format, compare, hash, search, split and convert text. Equality
 * of both types ignores the case of ASCII letters, so most exact results are compared as
 * std::wstring through GetStdString, where a wrong case would show. Hashes have to follow the same
 * equality, because TMap and TSet depend on the two agreeing. Larger groups of inputs sit in
 * tables that one loop walks, with a label or the input text printed when a row fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "CoreMinimal.h"

namespace
{
	struct FPrintfCase
	{
		// Printed on failure to tell which row went wrong.
		const char* What;
		FString Actual;
		const wchar_t* Expected;
	};
}

TEST(FStringPrintf, FormatsEachConversionTheLogLinesUse)
{
	const TCHAR* WideName = TEXT("Joy-Con (R) \u00E9");
	const uint8 Byte = 0x0A;
	const uint16 Buttons = 0x8001;
	const int16 Stick = -1234;
	const uint16 Raw12 = 0x7FF;
	const bool bFlag = true;
	const FVector Gyro(1.0f, -2.5f, 1.0f / 3.0f);

	// The integer rows check that narrow types keep their value when passed as variadic arguments:
	// 0x8001 in a uint16 prints as 32769 and not as a negative number, and uint8 0x0A prints as
	// two digits. The vector rows fix three decimals, so 1/3 becomes 0.333.
	const FPrintfCase Cases[] = {
		{"%s wide", FString::Printf(TEXT("[%s]"), WideName), L"[Joy-Con (R) \u00E9]"},
		{"%s of an FString", FString::Printf(TEXT("%s!"), *FString(TEXT("abc"))), L"abc!"},
		{"%s null", FString::Printf(TEXT("%s"), static_cast<const TCHAR*>(nullptr)), L"(null)"},
		{"%02X uint8", FString::Printf(TEXT("%02X %02X"), Byte, uint8(0xFF)), L"0A FF"},
		{"%04X uint16", FString::Printf(TEXT("Buttons=0x%04X"), Buttons), L"Buttons=0x8001"},
		{"%03X", FString::Printf(TEXT("%03X"), Raw12), L"7FF"},
		{"%d int16/uint16/bool", FString::Printf(TEXT("%d %d %d"), Stick, Buttons, bFlag), L"-1234 32769 1"},
		{"%u", FString::Printf(TEXT("%u"), 4000000000u), L"4000000000"},
		{"%3.3f float", FString::Printf(TEXT("%3.3f"), 0.5f), L"0.500"},
		{"%f", FString::Printf(TEXT("%f"), 1.25), L"1.250000"},
		{"%%", FString::Printf(TEXT("100%%")), L"100%"},
		{"vector", FString::Printf(TEXT("Gyro: %s"), *Gyro.ToString()), L"Gyro: X=1.000 Y=-2.500 Z=0.333"},
		{"vector2d", FVector2D(-0.25f, 1.0f).ToString(), L"X=-0.250 Y=1.000"},
		{"FromInt", FString::FromInt(-42), L"-42"},
	};
	for (const FPrintfCase& Case : Cases)
	{
		EXPECT_EQ(Case.Actual.GetStdString(), std::wstring(Case.Expected)) << Case.What;
	}
}

TEST(FStringPrintf, MismatchedArgumentIsReportedInTheTextNotThrown)
{
	// A bad argument leaves the original format text in the result, followed by the error note, so
	// the caller still gets a string to log.
	const FString Result = FString::Printf(TEXT("%d"), TEXT("text"));
	EXPECT_TRUE(Result.StartsWith(TEXT("%d [format error:"), ESearchCase::CaseSensitive)) << std::string(TCHAR_TO_UTF8(*Result));
	// Too few arguments are handled in the same way as a wrong type.
	const FString Missing = FString::Printf(TEXT("%d and %d"), 1);
	EXPECT_TRUE(Missing.Contains(TEXT("[format error:"))) << std::string(TCHAR_TO_UTF8(*Missing));
}

TEST(FStringCase, EqualityIgnoresAsciiCaseOnly)
{
	EXPECT_TRUE(FString(TEXT("ABC")) == FString(TEXT("abc")));
	EXPECT_TRUE(FString(TEXT("LogHIDInput")) == TEXT("loghidinput"));
	EXPECT_TRUE(TEXT("SENDBOOP") == FString(TEXT("SendBoop")));
	// These two differ only in case, but they lie outside ASCII and so stay different.
	EXPECT_FALSE(FString(TEXT("\u00C9")) == FString(TEXT("\u00E9")));
	// A common prefix is not enough: the lengths must match too, whichever side is longer.
	EXPECT_FALSE(FString(TEXT("ab")) == FString(TEXT("abc")));
	EXPECT_FALSE(FString(TEXT("abc")) == TEXT("ab"));
	EXPECT_FALSE(FString(TEXT("ab")) == TEXT("abc"));
	// '[' (0x5B) and '{' (0x7B) differ by the case bit but are not letters.
	EXPECT_FALSE(FString(TEXT("[")) == FString(TEXT("{")));
	// A null pointer compares as an empty string.
	EXPECT_TRUE(FString(TEXT("")) == static_cast<const TCHAR*>(nullptr));

	EXPECT_TRUE(FString(TEXT("ABC")).Equals(TEXT("abc"), ESearchCase::IgnoreCase));
	// Equals is case-sensitive unless told otherwise, unlike the == operator above.
	EXPECT_FALSE(FString(TEXT("ABC")).Equals(TEXT("abc")));
	// Ordering folds case as well. By plain character codes 'a' (0x61) comes after 'A' (0x41) and
	// this would be false.
	EXPECT_TRUE(FString(TEXT("abc")) < FString(TEXT("ABD")));
	// The two are equal when case is ignored, so neither is less than the other.
	EXPECT_FALSE(FString(TEXT("ABC")) < FString(TEXT("abc")));
}

TEST(FStringCase, MapKeysFollowEqualityAndHashAgrees)
{
	// Keys that compare equal must hash alike, or a lookup with another spelling would miss the
	// entry.
	EXPECT_EQ(GetTypeHash(FString(TEXT("RescanHID"))), GetTypeHash(FString(TEXT("rescanhid"))));

	TMap<FString, int32> Map;
	Map.Add(TEXT("ABC"), 1);
	Map.Add(TEXT("abc"), 2);
	// The second Add found the first key and replaced its value, so there is still one entry.
	EXPECT_EQ(Map.Num(), 1);
	ASSERT_NE(Map.Find(TEXT("aBc")), nullptr);
	EXPECT_EQ(*Map.Find(TEXT("aBc")), 2);
	// The first spelling stays the stored key.
	for (const TPair<FString, int32>& Pair : Map)
	{
		EXPECT_EQ(Pair.Key.GetStdString(), L"ABC");
	}

	Map.Add(TEXT("\u00C9"), 3);
	Map.Add(TEXT("\u00E9"), 4);
	// The two accented letters are separate keys, which together with ABC makes three.
	EXPECT_EQ(Map.Num(), 3);
	EXPECT_EQ(Map.FindChecked(TEXT("\u00C9")), 3);
	EXPECT_EQ(Map.FindChecked(TEXT("\u00E9")), 4);

	TSet<FString> Set;
	Set.Add(TEXT("Gamepad_FaceButton_Left"));
	Set.Add(TEXT("GAMEPAD_FACEBUTTON_LEFT"));
	EXPECT_EQ(Set.Num(), 1);
	EXPECT_EQ(Set.Remove(TEXT("gamepad_facebutton_left")), 1);
	EXPECT_EQ(Set.Num(), 0);
}

TEST(FStringBasics, ConstructionAppendAndIndexing)
{
	EXPECT_TRUE(FString(static_cast<const TCHAR*>(nullptr)).IsEmpty());
	EXPECT_TRUE(FString(nullptr).IsEmpty());
	EXPECT_EQ(FString().Len(), 0);
	// Dereferencing an empty string gives a readable, terminated text and not a null pointer.
	EXPECT_STREQ(*FString(), L"");

	FString S(TEXT("Joy"));
	S += TEXT("-");
	S += FString(TEXT("Con"));
	S.AppendChar(L' ');
	S += L'R';
	EXPECT_EQ(S.GetStdString(), L"Joy-Con R");
	EXPECT_EQ(S.Len(), 9);
	EXPECT_EQ(S[4], L'C');
	EXPECT_EQ((TEXT("[") + S + TEXT("]")).GetStdString(), L"[Joy-Con R]");

	// Narrow text is read as UTF-8, so the bytes C3 A9 become a single character.
	EXPECT_EQ(FString("/dev/hidraw\xC3\xA9").GetStdString(), L"/dev/hidraw\u00E9");
	// The other direction: the first character takes two bytes and the euro sign takes three.
	EXPECT_EQ(std::string(TCHAR_TO_UTF8(TEXT("\u00E9\u20AC"))), "\xC3\xA9\xE2\x82\xAC");

	S.Empty();
	EXPECT_TRUE(S.IsEmpty());
}

TEST(FStringBasicsDeathTest, IndexOutOfRangeStops)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const FString S(TEXT("ab"));
	// An index equal to the length is already out of range, although a terminator would sit there
	// in a C string.
	EXPECT_DEATH((void)S[2], "Assertion failed: IsValidIndex\\(Index\\) String index out of bounds: 2 from a string of length 2");
}

TEST(FStringSearch, StartsWithTrimAndCase)
{
	const FString S(TEXT("Log LogHIDInput Verbose"));
	EXPECT_TRUE(S.StartsWith(TEXT("log ")));
	EXPECT_FALSE(S.StartsWith(TEXT("log "), ESearchCase::CaseSensitive));
	EXPECT_TRUE(S.StartsWith(FString(TEXT("Log LogHID")), ESearchCase::CaseSensitive));
	// An empty prefix counts as no match, unlike in the standard library's starts_with.
	EXPECT_FALSE(S.StartsWith(TEXT("")));
	EXPECT_FALSE(FString(TEXT("Lo")).StartsWith(TEXT("Log")));
	// Find ignores case by default. "Log Log" takes indices 0 to 6, so the match starts at 7.
	EXPECT_EQ(S.Find(TEXT("hid")), 7);
	EXPECT_EQ(S.Find(TEXT("hid"), ESearchCase::CaseSensitive), INDEX_NONE);

	const FString Path(TEXT("/dev/hidraw3"));
	EXPECT_EQ(Path.Left(4).GetStdString(), L"/dev");
	EXPECT_EQ(Path.Mid(5, 6).GetStdString(), L"hidraw");
	EXPECT_EQ(Path.Mid(5).GetStdString(), L"hidraw3");
	EXPECT_EQ(Path.Right(1).GetStdString(), L"3");
	// The range covers indices -3 to 0, and only index 0 lies inside the text, so one character
	// comes back.
	EXPECT_EQ(Path.Mid(-3, 4).GetStdString(), L"/");
	// A start beyond the end gives an empty string.
	EXPECT_EQ(Path.Mid(40, 2).GetStdString(), L"");
	EXPECT_EQ(Path.Right(99).GetStdString(), L"/dev/hidraw3");
	// Searching from the end finds the second slash at 4, where a forward search would stop at 0.
	EXPECT_EQ(Path.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd), 4);
	EXPECT_TRUE(Path.EndsWith(TEXT("RAW3")));

	EXPECT_EQ(FString(TEXT(" \t a b \r\n")).TrimStartAndEnd().GetStdString(), L"a b");
	EXPECT_EQ(FString(TEXT("   ")).TrimStartAndEnd().GetStdString(), L"");
	// Case conversion touches ASCII letters alone, in line with the comparison rules.
	EXPECT_EQ(FString(TEXT("Ab\u00E9z")).ToUpper().GetStdString(), L"AB\u00E9Z");
	EXPECT_EQ(FString(TEXT("Ab\u00C9Z")).ToLower().GetStdString(), L"ab\u00C9z");
}

TEST(FStringSplit, ParseIntoArrayTable)
{
	struct FCase
	{
		const TCHAR* Text;
		const TCHAR* Delim;
		bool bCullEmpty;
		std::vector<std::wstring> Expected;
	};
	// Without culling, four commas in ",a,,b," give five pieces, the empty ones included; with
	// culling only a and b remain. Empty text follows the same rule: one empty piece without
	// culling, none with it.
	const FCase Cases[] = {
		{TEXT("a,b,c"), TEXT(","), true, {L"a", L"b", L"c"}},
		{TEXT(",a,,b,"), TEXT(","), true, {L"a", L"b"}},
		{TEXT(",a,,b,"), TEXT(","), false, {L"", L"a", L"", L"b", L""}},
		{TEXT("a::b"), TEXT("::"), true, {L"a", L"b"}},
		{TEXT(""), TEXT(","), true, {}},
		{TEXT(""), TEXT(","), false, {L""}},
		{TEXT("abc"), TEXT(","), true, {L"abc"}},
	};
	for (const FCase& Case : Cases)
	{
		TArray<FString> Out;
		// Shows that the call replaces earlier contents of the array, since a leftover element
		// would break the comparison.
		Out.Add(TEXT("stale"));
		const int32 Num = FString(Case.Text).ParseIntoArray(Out, Case.Delim, Case.bCullEmpty);
		std::vector<std::wstring> Got;
		for (const FString& Piece : Out)
		{
			Got.push_back(Piece.GetStdString());
		}
		EXPECT_EQ(Num, Out.Num());
		EXPECT_EQ(Got, Case.Expected) << std::string(TCHAR_TO_UTF8(Case.Text));
	}

	TArray<FString> Words;
	// A run of mixed whitespace is one separator, and leading or trailing whitespace adds no empty
	// words.
	EXPECT_EQ(FString(TEXT("  Log\tLogHIDInput \r\n Warning ")).ParseIntoArrayWS(Words), 3);
	EXPECT_EQ(Words[0].GetStdString(), L"Log");
	EXPECT_EQ(Words[1].GetStdString(), L"LogHIDInput");
	EXPECT_EQ(Words[2].GetStdString(), L"Warning");
	EXPECT_EQ(FString(TEXT(" \t ")).ParseIntoArrayWS(Words), 0);
}

TEST(FNameTest, NoneAndCaseInsensitiveComparison)
{
	EXPECT_TRUE(FName().IsNone());
	EXPECT_TRUE(FName(NAME_None).IsNone());
	EXPECT_TRUE(FName(static_cast<const TCHAR*>(nullptr)).IsNone());
	EXPECT_TRUE(FName(TEXT("")).IsNone());
	// The word itself, in whatever case, is the same name as NAME_None.
	EXPECT_TRUE(FName(TEXT("none")).IsNone());
	EXPECT_TRUE(FName() == NAME_None);
	EXPECT_EQ(FName().ToString().GetStdString(), L"None");

	const FName Name(TEXT("InputDevice"));
	EXPECT_FALSE(Name.IsNone());
	EXPECT_TRUE(Name != NAME_None);
	// Comparison ignores case, but the name keeps the spelling it was given here.
	EXPECT_EQ(Name.ToString().GetStdString(), L"InputDevice");
	EXPECT_TRUE(Name == FName(TEXT("INPUTDEVICE")));
	EXPECT_EQ(GetTypeHash(Name), GetTypeHash(FName(TEXT("inputdevice"))));
	EXPECT_TRUE(FName(TEXT("\u00C9")) != FName(TEXT("\u00E9")));

	TMap<FName, int32> Features;
	Features.Add(Name, 1);
	Features.FindOrAdd(FName(TEXT("inputDEVICE"))) += 1;
	EXPECT_EQ(Features.Num(), 1);
	// FindOrAdd reached the existing entry through a different spelling, so 1 + 1 gives 2.
	EXPECT_EQ(Features.FindChecked(Name), 2);
}
