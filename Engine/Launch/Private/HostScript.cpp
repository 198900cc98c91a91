/*
 * Calls a reflected function by name, with no compile-time link to its class, and writes the
 * result when it changes. Tick limits the rate and compares the text with the last line written.
 * CallGetJoyconState looks up the class, the function and its properties, passes a zeroed
 * parameter block to ProcessEvent and formats the outputs read back from it.
 */
#include "HostScript.h"

#include <vector>

#include "CoreGlobals.h"
#include "HAL/PlatformTime.h"
#include "Logging/LogMacros.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"

namespace
{
const TCHAR* const LibraryClassPath = TEXT("/Script/HIDInput.HIDInputBPLibrary");
const TCHAR* const FunctionName = TEXT("GetJoyconState");

const TCHAR* BoolText(bool bValue)
{
	return bValue ? TEXT("true") : TEXT("false");
}
}

FHostScriptStandIn::FHostScriptStandIn(FHostLineWriter InWriteLine)
	: WriteLine(MoveTemp(InWriteLine))
{
}

void FHostScriptStandIn::Tick()
{
	const double Now = FPlatformTime::Seconds();
	if (Now < NextCallTime)
	{
		return;
	}
	// Counted from now rather than from the old deadline, so a long stall leads to one call, not a
	// burst. Failed calls wait out the interval too.
	NextCallTime = Now + CallInterval;

	FString Line;
	if (!CallGetJoyconState(Line))
	{
		// The warning appears once, but the lookup is repeated at each interval, so a class
		// registered later is still picked up.
		if (!bReportedMissing)
		{
			bReportedMissing = true;
			UE_LOG(LogInit, Warning, TEXT("Blueprint: %s of %s cannot be called"), FunctionName, LibraryClassPath);
		}
		return;
	}
	// The comparison is on printed text, so battery changes below three decimals stay silent:
	// 0.5001 and 0.5004 both read 0.500.
	if (!Line.Equals(LastLine, ESearchCase::CaseSensitive) || LastLine.IsEmpty())
	{
		LastLine = Line;
		WriteLine(Line);
	}
}

bool FHostScriptStandIn::CallGetJoyconState(FString& OutLine)
{
	UClass* Class = FindObject<UClass>(nullptr, LibraryClassPath);
	if (Class == nullptr)
	{
		return false;
	}
	UFunction* Function = Class->FindFunctionByName(FName(FunctionName));
	if (Function == nullptr)
	{
		return false;
	}

	// The parameter block, laid out as the function's properties say, as a script call builds it.
	std::vector<uint8> Parms(static_cast<size_t>(Function->ParmsSize), 0);
	// Cast gives null for a property of another type as well as for a missing one, so a changed
	// signature is refused before the block is read.
	const auto Bool = [Function](const TCHAR* Name) { return Cast<UBoolProperty>(Function->FindPropertyByName(FName(Name))); };
	const auto Float = [Function](const TCHAR* Name) { return Cast<UFloatProperty>(Function->FindPropertyByName(FName(Name))); };
	UBoolProperty* LeftConnected = Bool(TEXT("bLeftConnected"));
	UBoolProperty* RightConnected = Bool(TEXT("bRightConnected"));
	UFloatProperty* LeftBattery = Float(TEXT("LeftBattery"));
	UFloatProperty* RightBattery = Float(TEXT("RightBattery"));
	UBoolProperty* RightInRing = Bool(TEXT("bRightInRing"));
	if (LeftConnected == nullptr || RightConnected == nullptr || LeftBattery == nullptr || RightBattery == nullptr || RightInRing == nullptr)
	{
		return false;
	}

	// The class default object is the call's target, so no instance has to be created.
	Class->GetDefaultObject()->ProcessEvent(Function, Parms.data());

	OutLine = FString::Printf(TEXT("Blueprint: GetJoyconState bLeftConnected=%s bRightConnected=%s LeftBattery=%.3f RightBattery=%.3f bRightInRing=%s"),
		BoolText(*LeftConnected->ContainerPtrToValuePtr<bool>(Parms.data())),
		BoolText(*RightConnected->ContainerPtrToValuePtr<bool>(Parms.data())),
		static_cast<double>(*LeftBattery->ContainerPtrToValuePtr<float>(Parms.data())),
		static_cast<double>(*RightBattery->ContainerPtrToValuePtr<float>(Parms.data())),
		BoolText(*RightInRing->ContainerPtrToValuePtr<bool>(Parms.data())));
	return true;
}
