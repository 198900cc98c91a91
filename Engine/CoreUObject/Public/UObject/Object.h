#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "UObject/NameTypes.h"
#include "UObject/ObjectMacros.h"
#include "UObject/UObjectBase.h"
#include "UObject/UObjectGlobals.h"

class UFunction;
class UPackage;

// The base of every reflected class. Its class object is "Object" in "/Script/CoreUObject".
class COREUOBJECT_API UObject : public UObjectBase
{
	DECLARE_CLASS(UObject, UObject, CLASS_Abstract, CASTCLASS_None, TEXT("/Script/CoreUObject"), NO_API)
	DEFINE_DEFAULT_OBJECT_INITIALIZER_CONSTRUCTOR_CALL(UObject)

public:
	// Class objects built before UClass's own class exists (see GetPrivateStaticClassBody).
	enum EStaticConstructor { EC_StaticConstructor };

	// Class, outer, name and flags come from the initializer of the construction under way.
	UObject(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// "None" for an object without a name.
	FString GetName() const;

	// Outer names joined by '.', with ':' before an object inside a top-level object of a package,
	// e.g. "/Script/HIDInput.HIDInputBPLibrary:GetJoyconState". Relative to StopOuter when given.
	FString GetPathName(const UObject* StopOuter = nullptr) const;

	// "<class name> <path name>".
	FString GetFullName() const;

	UPackage* GetOutermost() const;

	bool IsA(const UClass* SomeBase) const;
	template <class T>
	bool IsA() const
	{
		return IsA(T::StaticClass());
	}

	UFunction* FindFunction(FName InName) const;
	UFunction* FindFunctionChecked(FName InName) const;

	// Calls Function with its parameters at their offsets in Parms; out parameters and the return
	// value are written back into Parms. Static functions are called on their class's default object.
	virtual void ProcessEvent(UFunction* Function, void* Parms);

protected:
	UObject(EStaticConstructor, FName InName, EObjectFlags InFlags);

private:
	static void StaticRegisterNativesUObject() {}
};

template <class T>
T* Cast(UObject* Object)
{
	return Object && Object->IsA(T::StaticClass()) ? static_cast<T*>(Object) : nullptr;
}

template <class T>
const T* Cast(const UObject* Object)
{
	return Object && Object->IsA(T::StaticClass()) ? static_cast<const T*>(Object) : nullptr;
}

template <class T>
T* CastChecked(UObject* Object)
{
	T* Result = Cast<T>(Object);
	checkf(Result != nullptr, TEXT("Cast of %s to %s failed"), Object ? *Object->GetFullName() : TEXT("nullptr"), *T::StaticClass()->GetName());
	return Result;
}
