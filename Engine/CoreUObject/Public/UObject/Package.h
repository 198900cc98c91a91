#pragma once

#include "UObject/Object.h"

// A top-level object that holds the classes of one module: "/Script/<Module>".
class COREUOBJECT_API UPackage : public UObject
{
	DECLARE_CLASS(UPackage, UObject, CLASS_None, CASTCLASS_None, TEXT("/Script/CoreUObject"), NO_API)
	DEFINE_DEFAULT_OBJECT_INITIALIZER_CONSTRUCTOR_CALL(UPackage)

public:
	UPackage(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};
