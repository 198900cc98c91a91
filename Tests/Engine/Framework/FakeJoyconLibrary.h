#pragma once

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "FakeJoyconLibrary.generated.h"

// What the fake GetJoyconState hands back; the tests set it.
struct FFakeJoyconState
{
	bool bLeftConnected = false;
	bool bRightConnected = false;
	float LeftBattery = 0.0f;
	float RightBattery = 0.0f;
	bool bRightInRing = false;
	int32 Calls = 0;
};

extern FFakeJoyconState GFakeJoyconState;

// Reflected under the plug-in's class and package names, so that the host finds it as it finds the
// plug-in's library.
UCLASS()
class UHIDInputBPLibrary : public UBlueprintFunctionLibrary
{
	GENERATED_UCLASS_BODY()

	UFUNCTION(BlueprintCallable, Category = "HIDInput")
	static void GetJoyconState(bool& bLeftConnected, bool& bRightConnected, float& LeftBattery, float& RightBattery, bool& bRightInRing);
};
