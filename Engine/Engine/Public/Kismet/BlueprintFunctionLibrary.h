#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// The base of classes whose static functions the visual scripts call without an object. Its class
// object is "BlueprintFunctionLibrary" in "/Script/Engine"; it is abstract, only default objects exist.
class ENGINE_API UBlueprintFunctionLibrary : public UObject
{
	DECLARE_CLASS(UBlueprintFunctionLibrary, UObject, CLASS_Abstract, CASTCLASS_None, TEXT("/Script/Engine"), NO_API)
	DEFINE_DEFAULT_OBJECT_INITIALIZER_CONSTRUCTOR_CALL(UBlueprintFunctionLibrary)

public:
	UBlueprintFunctionLibrary(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};
