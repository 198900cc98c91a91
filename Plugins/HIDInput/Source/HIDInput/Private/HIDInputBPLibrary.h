// The plug-in's functions for the game's visual scripts. All of them run on the game thread.
#pragma once

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "HIDInputBPLibrary.generated.h"

UCLASS()
class UHIDInputBPLibrary : public UBlueprintFunctionLibrary
{
	GENERATED_UCLASS_BODY()

	// Smooths the right Joy-Con's acceleration per FilterIndex: LP follows it at speed AlphaLP, HP is
	// a tracker at speed BetaHP minus the acceleration. Without a right Joy-Con nothing is written.
	UFUNCTION(BlueprintCallable, Category = "HIDInput|Joy-Con",
		meta = (DisplayName = "Filter Acceleration (Right Joy-Con)", CPP_Default_AlphaLP = "0.5", CPP_Default_BetaHP = "0.5"))
	static void FilterAccelerationHack(int32 FilterIndex, float AlphaLP, float BetaHP, bool& Detected, float& ResultAmount, FVector& LP, FVector& HP);

	// A Joy-Con is connected when it reported within the last second; battery is 0.125 per step.
	UFUNCTION(BlueprintCallable, Category = "HIDInput|Joy-Con", meta = (DisplayName = "Get Joy-Con State"))
	static void GetJoyconState(bool& bLeftConnected, bool& bRightConnected, float& LeftBattery, float& RightBattery, bool& bRightInRing);

	UFUNCTION(BlueprintCallable, Category = "HIDInput", meta = (DisplayName = "HIDInput Sample Function"))
	static float HIDInputSampleFunction(float Param);

	UFUNCTION(BlueprintCallable, Category = "HIDInput|Joy-Con", meta = (DisplayName = "Initialize Joy-Cons"))
	static void InitializeJoycons();

	// Plays Frequency as the rumble value and Intensity as the slot until Duration, then a short
	// tail; replaces whatever that Joy-Con was playing.
	UFUNCTION(BlueprintCallable, Category = "HIDInput|Joy-Con", meta = (DisplayName = "Play Joy-Con Rumble"))
	static void PlayJoyconRumble(bool bRightJoycon, float Intensity, float Frequency, float Duration);
};
