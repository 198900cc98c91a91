/*
 * Supplies the world type's reflection data and a constructor that only forwards to UObject.
 */
#include "Engine/World.h"

IMPLEMENT_INTRINSIC_CLASS(UWorld)

UWorld::UWorld(const FObjectInitializer& ObjectInitializer)
	: UObject(ObjectInitializer)
{
}
