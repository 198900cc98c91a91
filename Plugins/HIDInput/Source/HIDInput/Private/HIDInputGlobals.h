// The plug-in's module-global objects, all defined in HIDInput.cpp in start-up order.
#pragma once

#include "CoreMinimal.h"
#include "HIDInputPollRunnable.h"

class FHIDInputDevice;
struct FJoyconState;

DECLARE_LOG_CATEGORY_EXTERN(LogHIDInput, Verbose, All);

// Event closures from the poll threads to the game thread.
extern FHIDInputEventQueue GGameThreadEvents;

// The input device, once the engine has asked for it. Game thread only.
extern TSharedPtr<FHIDInputDevice> GHIDInputDevice;

// Turns one full report's states into button and motion events. Game thread only.
void DispatchJoyconEvent(FJoyconState Current, FJoyconState Previous, bool bIsRight);

// Releases every keyed button held in a gone Joy-Con's last full-report state; no motion event.
// Game thread only.
void DispatchJoyconRelease(FJoyconState Last, bool bIsRight);
