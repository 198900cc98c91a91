#include "UObject/Package.h"

IMPLEMENT_INTRINSIC_CLASS(UPackage)

UPackage::UPackage(const FObjectInitializer& ObjectInitializer)
	: UObject(ObjectInitializer)
{
}
