#include "UObject/Object.h"

#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/Stack.h"

IMPLEMENT_INTRINSIC_CLASS(UObject)

UObject::UObject(const FObjectInitializer& ObjectInitializer)
	: UObjectBase(ObjectInitializer.GetClass(), ObjectInitializer.GetFlags(), ObjectInitializer.GetOuter(), ObjectInitializer.GetName())
{
	checkf(static_cast<void*>(this) == static_cast<void*>(ObjectInitializer.GetObj()),
		TEXT("object %s is constructed in the memory StaticConstructObject_Internal allocated"), *GetName());
}

UObject::UObject(EStaticConstructor, FName InName, EObjectFlags InFlags)
	: UObjectBase(nullptr, InFlags, nullptr, InName)
{
}

FString UObject::GetName() const
{
	return GetFName().ToString();
}

FString UObject::GetPathName(const UObject* StopOuter) const
{
	FString Result;
	UObject* Outer = GetOuter();
	if (Outer != nullptr && Outer != StopOuter)
	{
		Result = Outer->GetPathName(StopOuter);
		UObject* OuterOuter = Outer->GetOuter();
		const bool bOuterIsTopLevelInPackage =
			!Outer->IsA(UPackage::StaticClass()) && OuterOuter != nullptr && OuterOuter->IsA(UPackage::StaticClass());
		Result += bOuterIsTopLevelInPackage ? TEXT(':') : TEXT('.');
	}
	Result += GetName();
	return Result;
}

FString UObject::GetFullName() const
{
	UClass* Class = GetClass();
	return (Class ? Class->GetName() : FString(TEXT("None"))) + TEXT(" ") + GetPathName();
}

UPackage* UObject::GetOutermost() const
{
	const UObject* Top = this;
	while (Top->GetOuter() != nullptr)
	{
		Top = Top->GetOuter();
	}
	return const_cast<UPackage*>(Cast<UPackage>(Top));
}

bool UObject::IsA(const UClass* SomeBase) const
{
	const UClass* Class = GetClass();
	return Class != nullptr && SomeBase != nullptr && Class->IsChildOf(SomeBase);
}

UFunction* UObject::FindFunction(FName InName) const
{
	return GetClass()->FindFunctionByName(InName);
}

UFunction* UObject::FindFunctionChecked(FName InName) const
{
	UFunction* Function = FindFunction(InName);
	checkf(Function != nullptr, TEXT("function %s exists in %s"), *InName.ToString(), *GetClass()->GetName());
	return Function;
}

void UObject::ProcessEvent(UFunction* Function, void* Parms)
{
	checkf(Function != nullptr, TEXT("Function != nullptr"));
	checkf(Function->ParmsSize == 0 || Parms != nullptr, TEXT("ProcessEvent of %s has a parameter block"), *Function->GetName());
	checkf(IsA(Function->GetOwnerClass()), TEXT("%s is an object of the class of %s"), *GetFullName(), *Function->GetPathName());
	FFrame Stack(this, Function, Parms);
	uint8* ReturnValueAddress = Function->ReturnValueOffset != UFunction::NoReturnValueOffset
		? static_cast<uint8*>(Parms) + Function->ReturnValueOffset
		: nullptr;
	Function->Invoke(this, Stack, ReturnValueAddress);
}
