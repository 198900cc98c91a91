#include "UObject/UnrealType.h"

#include <cstring>

IMPLEMENT_INTRINSIC_CLASS(UProperty)
IMPLEMENT_INTRINSIC_CLASS(UIntProperty)
IMPLEMENT_INTRINSIC_CLASS(UFloatProperty)
IMPLEMENT_INTRINSIC_CLASS(UBoolProperty)
IMPLEMENT_INTRINSIC_CLASS(UStructProperty)

UProperty::UProperty(const FObjectInitializer& ObjectInitializer)
	: UField(ObjectInitializer)
{
}

void UProperty::CopySingleValue(void* Dest, const void* Src) const
{
	if (Dest != Src)
	{
		std::memcpy(Dest, Src, SIZE_T(ElementSize));
	}
}

FString UProperty::GetCPPType() const
{
	return FString();
}

UIntProperty::UIntProperty(const FObjectInitializer& ObjectInitializer)
	: UProperty(ObjectInitializer)
{
}

UFloatProperty::UFloatProperty(const FObjectInitializer& ObjectInitializer)
	: UProperty(ObjectInitializer)
{
}

UBoolProperty::UBoolProperty(const FObjectInitializer& ObjectInitializer)
	: UProperty(ObjectInitializer)
{
}

void UBoolProperty::CopySingleValue(void* Dest, const void* Src) const
{
	SetPropertyValue(Dest, GetPropertyValue(Src));
}

UStructProperty::UStructProperty(const FObjectInitializer& ObjectInitializer)
	: UProperty(ObjectInitializer)
{
}

FString UStructProperty::GetCPPType() const
{
	return Struct ? FString(TEXT("F")) + Struct->GetName() : FString();
}
