#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"

// The world the game runs in; here only its type, for interfaces that pass one. "World" in "/Script/Engine".
class ENGINE_API UWorld : public UObject
{
	DECLARE_CLASS(UWorld, UObject, CLASS_None, CASTCLASS_None, TEXT("/Script/Engine"), NO_API)
	DEFINE_DEFAULT_OBJECT_INITIALIZER_CONSTRUCTOR_CALL(UWorld)

public:
	UWorld(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};
