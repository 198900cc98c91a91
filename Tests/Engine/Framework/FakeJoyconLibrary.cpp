/*
 * Answers GetJoyconState from the global GFakeJoyconState, so a test sets the state first and
 * afterwards reads how often it was asked.
 */
#include "FakeJoyconLibrary.h"

FFakeJoyconState GFakeJoyconState;

UHIDInputBPLibrary::UHIDInputBPLibrary(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer)
{
}

void UHIDInputBPLibrary::GetJoyconState(bool& bLeftConnected, bool& bRightConnected, float& LeftBattery, float& RightBattery, bool& bRightInRing)
{
	// Counted on each call, whether or not the state has changed.
	++GFakeJoyconState.Calls;
	bLeftConnected = GFakeJoyconState.bLeftConnected;
	bRightConnected = GFakeJoyconState.bRightConnected;
	LeftBattery = GFakeJoyconState.LeftBattery;
	RightBattery = GFakeJoyconState.RightBattery;
	bRightInRing = GFakeJoyconState.bRightInRing;
}

#include "FakeJoyconLibrary.gen.cpp"
