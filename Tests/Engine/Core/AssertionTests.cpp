/*
 * Pins the assertion macros from both sides: a passing one evaluates its condition exactly once
 * and lets execution continue, while a failing one ends the process with the condition's source
 * text, followed by the formatted message for checkf.
 */
#include <gtest/gtest.h>

#include "CoreMinimal.h"

namespace
{
	int32 GEvaluations = 0;
	bool CountedTrue()
	{
		++GEvaluations;
		return true;
	}
}

TEST(AssertionTest, PassingChecksEvaluateOnceAndContinue)
{
	GEvaluations = 0;
	check(CountedTrue());
	checkf(CountedTrue(), TEXT("never shown %d"), 1);
	verify(CountedTrue());
	EXPECT_EQ(GEvaluations, 3);
}

TEST(AssertionDeathTest, FailuresNameTheConditionAndMessage)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const int32 SubcommandPacketLength = 0x81;
	EXPECT_DEATH(check(SubcommandPacketLength <= 0x80), "Assertion failed: SubcommandPacketLength <= 0x80");
	// 0x81 is 129 in decimal, which is what %d prints after the condition text.
	EXPECT_DEATH(checkf(SubcommandPacketLength <= 0x80, TEXT("length %d from %s"), SubcommandPacketLength, TEXT("report")),
		"Assertion failed: SubcommandPacketLength <= 0x80 length 129 from report");
	EXPECT_DEATH(verify(SubcommandPacketLength == 0), "Assertion failed: SubcommandPacketLength == 0");
	EXPECT_DEATH(checkNoEntry(), "Assertion failed: Enclosing block should never be called");
}
