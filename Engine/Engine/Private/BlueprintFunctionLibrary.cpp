/*
 * Supplies the class's reflection data and a constructor that only forwards to UObject.
 */
#include "Kismet/BlueprintFunctionLibrary.h"

IMPLEMENT_INTRINSIC_CLASS(UBlueprintFunctionLibrary)

UBlueprintFunctionLibrary::UBlueprintFunctionLibrary(const FObjectInitializer& ObjectInitializer)
	: UObject(ObjectInitializer)
{
}
