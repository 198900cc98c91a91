#pragma once

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "TestBPLibrary.generated.h"

// What the test library's functions last received, for the tests to compare.
struct FTestLibraryLog
{
	int32 Calls = 0;
	int32 Count = 0;
	float Scale = 0.0f;
	FVector Offset;
	bool bNegate = false;
	float Alpha = 0.0f;
	int32 Constructions = 0;
	bool bConstructedWithClass = false;
};

extern FTestLibraryLog GTestLibraryLog;

UCLASS()
class UTestBPLibrary : public UBlueprintFunctionLibrary
{
	GENERATED_UCLASS_BODY()

	// Returns Count * Scale; hands back whether it is positive, half of it, and Offset moved by it.
	UFUNCTION(BlueprintCallable, Category = "Test")
	static float Mix(int32 Count, float Scale, const FVector& Offset, bool& bWasPositive, float& Half, FVector& Moved);

	UFUNCTION(BlueprintCallable, Category = "Test")
	static void Accumulate(int32 Amount, bool bNegate = false);

	UFUNCTION(BlueprintCallable, meta = (DisplayName = "Blend (meta default)", CPP_Default_Alpha = "0.25"), Category = "Test")
	static void Blend(float Alpha);

	UFUNCTION(BlueprintPure, Category = "Test")
	static int32 Twice(int32 Value);

	UFUNCTION(BlueprintCallable, Category = "Test")
	static void Touch();
};

// A class without a constructor of its own, with GENERATED_BODY().
UCLASS()
class UTestPlainLibrary : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	UFUNCTION(BlueprintCallable, Category = "Test")
	static bool IsPositive(float Value);

protected:
	UFUNCTION(BlueprintCallable, Category = "Test")
	static void Hidden();
};
