/*
 * Defines static functions that note their calls in the one global GTestLibraryLog, so that a test
 * can compare what arrived with what it sent. The log carries over from call to call and nothing
 * here resets it, so a test has to allow for earlier values.
 */
#include "TestBPLibrary.h"

FTestLibraryLog GTestLibraryLog;

UTestBPLibrary::UTestBPLibrary(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer)
{
	++GTestLibraryLog.Constructions;
	GTestLibraryLog.bConstructedWithClass = ObjectInitializer.GetClass() == UTestBPLibrary::StaticClass();
}

float UTestBPLibrary::Mix(int32 Count, float Scale, const FVector& Offset, bool& bWasPositive, float& Half, FVector& Moved)
{
	++GTestLibraryLog.Calls;
	GTestLibraryLog.Count = Count;
	GTestLibraryLog.Scale = Scale;
	GTestLibraryLog.Offset = Offset;
	const float Result = float(Count) * Scale;
	bWasPositive = Result > 0.0f;
	Half = Result / 2.0f;
	Moved = Offset + FVector(Result, Result, Result);
	return Result;
}

void UTestBPLibrary::Accumulate(int32 Amount, bool bNegate)
{
	++GTestLibraryLog.Calls;
	// Adds to Count instead of replacing it: Mix with a Count of 5, then Accumulate(3, true),
	// leaves 2.
	GTestLibraryLog.Count += bNegate ? -Amount : Amount;
	GTestLibraryLog.bNegate = bNegate;
}

void UTestBPLibrary::Blend(float Alpha)
{
	++GTestLibraryLog.Calls;
	GTestLibraryLog.Alpha = Alpha;
}

int32 UTestBPLibrary::Twice(int32 Value)
{
	++GTestLibraryLog.Calls;
	return 2 * Value;
}

void UTestBPLibrary::Touch()
{
	++GTestLibraryLog.Calls;
}

bool UTestPlainLibrary::IsPositive(float Value)
{
	++GTestLibraryLog.Calls;
	return Value > 0.0f;
}

void UTestPlainLibrary::Hidden()
{
	++GTestLibraryLog.Calls;
}

// The static objects of the glue join this file's, after them, as in the plug-in.
#include "TestBPLibrary.gen.cpp"
