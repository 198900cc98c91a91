#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "HostOutput.h"

/**
 * Stands in for the game's visual scripts: once a second it calls GetJoyconState of the reflected
 * class "/Script/HIDInput.HIDInputBPLibrary" by name, with a parameter block, and prints its five
 * outputs whenever they differ from the previous call. Game thread only.
 */
class FHostScriptStandIn
{
public:
	explicit FHostScriptStandIn(FHostLineWriter InWriteLine);

	/** Called once per frame. */
	void Tick();

	/** Calls the function now; the printed form of its outputs, or false when it cannot be called. */
	bool CallGetJoyconState(FString& OutLine);

private:
	/** Seconds between two calls. */
	static constexpr double CallInterval = 1.0;

	FHostLineWriter WriteLine;
	double NextCallTime = 0.0;
	FString LastLine;
	bool bReportedMissing = false;
};
