/*
 * Implements the runtime description of types: structs that list their fields, functions that call
 * native code, and classes that find functions and own a default object. Fields are appended with
 * AddChild, and StaticLink then threads the properties among them into a second list. A function
 * is callable once its native entry is registered with the owning class, Bind has copied that
 * entry and StaticLink has computed its parameter layout. Lookups for properties and functions
 * climb the super chain, while native entries are sought in one class only.
 */
#include "UObject/Class.h"

#include "UObject/Package.h"
#include "UObject/Stack.h"
#include "UObject/UnrealType.h"

IMPLEMENT_INTRINSIC_CLASS(UField)
IMPLEMENT_INTRINSIC_CLASS(UStruct)
IMPLEMENT_INTRINSIC_CLASS(UScriptStruct)
IMPLEMENT_INTRINSIC_CLASS(UFunction)
IMPLEMENT_INTRINSIC_CLASS(UClass)

UField::UField(const FObjectInitializer& ObjectInitializer)
	: UObject(ObjectInitializer)
{
}

UField::UField(EStaticConstructor, FName InName, EObjectFlags InFlags)
	: UObject(EC_StaticConstructor, InName, InFlags)
{
}

// The walk begins at the field itself, so a class returns itself; otherwise the nearest enclosing
// class is returned, or null if there is none.
UClass* UField::GetOwnerClass() const
{
	for (const UObject* Object = this; Object != nullptr; Object = Object->GetOuter())
	{
		if (const UClass* Class = Cast<UClass>(Object))
		{
			return const_cast<UClass*>(Class);
		}
	}
	return nullptr;
}

UStruct* UField::GetOwnerStruct() const
{
	for (const UObject* Object = this; Object != nullptr; Object = Object->GetOuter())
	{
		if (const UStruct* Struct = Cast<UStruct>(Object))
		{
			return const_cast<UStruct*>(Struct);
		}
	}
	return nullptr;
}

UStruct::UStruct(const FObjectInitializer& ObjectInitializer)
	: UField(ObjectInitializer)
{
}

UStruct::UStruct(EStaticConstructor, FName InName, int32 InSize, int32 InAlignment, EObjectFlags InFlags)
	: UField(EC_StaticConstructor, InName, InFlags)
	, PropertiesSize(InSize)
	, MinAlignment(InAlignment)
{
}

// A struct counts as a child of itself. A null base gives false, because the loop stops before
// null is ever compared.
bool UStruct::IsChildOf(const UStruct* SomeBase) const
{
	for (const UStruct* Struct = this; Struct != nullptr; Struct = Struct->GetSuperStruct())
	{
		if (Struct == SomeBase)
		{
			return true;
		}
	}
	return false;
}

// Appends at the tail to keep declaration order, which StaticLink passes on and which puts a
// function's return value last.
void UStruct::AddChild(UField* Child)
{
	checkf(Child != nullptr && Child->Next == nullptr, TEXT("a child joins one struct once"));
	UField** Link = &Children;
	while (*Link != nullptr)
	{
		// A child that is already the tail here has a null Next and passes the first check, so
		// each link is compared as well.
		checkf(*Link != Child, TEXT("%s is a child of %s once"), *Child->GetName(), *GetName());
		Link = &(*Link)->Next;
	}
	*Link = Child;
}

// Nearest struct first, so a property hides one of the same name in a super struct. A match that
// is not a property is skipped and the search goes on. It reads Children, so it works before
// StaticLink.
UProperty* UStruct::FindPropertyByName(FName InName) const
{
	for (const UStruct* Struct = this; Struct != nullptr; Struct = Struct->GetSuperStruct())
	{
		for (UField* Field = Struct->Children; Field != nullptr; Field = Field->Next)
		{
			if (Field->GetFName() == InName)
			{
				if (UProperty* Property = Cast<UProperty>(Field))
				{
					return Property;
				}
			}
		}
	}
	return nullptr;
}

// Rebuilds the list from this struct's own children, leaving out inherited ones. It can run again
// after more children are added, since every link is rewritten and the tail is set to null.
void UStruct::StaticLink()
{
	UProperty** Link = &PropertyLink;
	for (UField* Field = Children; Field != nullptr; Field = Field->Next)
	{
		if (UProperty* Property = Cast<UProperty>(Field))
		{
			*Link = Property;
			Link = &Property->PropertyLinkNext;
		}
	}
	*Link = nullptr;
}

UScriptStruct::UScriptStruct(const FObjectInitializer& ObjectInitializer)
	: UStruct(ObjectInitializer)
{
}

UScriptStruct* TBaseStructure<FVector>::Get()
{
	static UScriptStruct* Struct = nullptr;
	if (Struct == nullptr)
	{
		Struct = NewObject<UScriptStruct>(CreatePackage(nullptr, TEXT("/Script/CoreUObject")), FName(TEXT("Vector")), RF_Public | RF_MarkAsNative);
		// Size and alignment come straight from the C++ type, as no properties are added here to
		// derive them from.
		Struct->PropertiesSize = int32(sizeof(FVector));
		Struct->MinAlignment = int32(alignof(FVector));
	}
	return Struct;
}

UFunction::UFunction(const FObjectInitializer& ObjectInitializer)
	: UStruct(ObjectInitializer)
{
}

// Register the native entry first. Only the owning class's own table is searched, and the pointer
// is copied, so a later registration under this name has no effect until Bind runs again.
void UFunction::Bind()
{
	UClass* OwnerClass = GetOwnerClass();
	checkf(OwnerClass != nullptr, TEXT("function %s belongs to a class"), *GetName());
	Func = OwnerClass->FindNativeFunction(GetFName());
	checkf(Func != nullptr, TEXT("a native entry is registered for %s"), *GetPathName());
}

// Needs StaticLink to have run; null means the function returns nothing.
UProperty* UFunction::GetReturnProperty() const
{
	for (UProperty* Property = PropertyLink; Property != nullptr; Property = Property->PropertyLinkNext)
	{
		if (Property->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			return Property;
		}
	}
	return nullptr;
}

// Relies on Bind for Func and on StaticLink for the return offset. The final check catches a
// native entry that did not read its parameters to the end, which would leave the frame out of
// step.
void UFunction::Invoke(UObject* Obj, FFrame& Stack, RESULT_DECL)
{
	checkf(Stack.Node == this, TEXT("the frame is built for %s"), *GetName());
	checkf(Func != nullptr, TEXT("%s has a native entry"), *GetPathName());
	checkf(ReturnValueOffset == NoReturnValueOffset || Z_Param__Result != nullptr, TEXT("%s is given a return slot"), *GetName());
	Func(Obj, Stack, Z_Param__Result);
	checkf(Stack.IsFinished(), TEXT("the native entry of %s finishes its frame"), *GetName());
}

// The base call must come first, as it builds the list walked here, and ParmsSize must already be
// set. With two int32 parameters at 0 and 4, a return value at 8 and a 12-byte block, 8 + 4 <= 12
// passes, ReturnValueOffset becomes 8 and NumParms 3: the return value is counted.
void UFunction::StaticLink()
{
	UStruct::StaticLink();
	int32 NumParameters = 0;
	ReturnValueOffset = NoReturnValueOffset;
	for (UProperty* Property = PropertyLink; Property != nullptr; Property = Property->PropertyLinkNext)
	{
		checkf(Property->HasAnyPropertyFlags(CPF_Parm), TEXT("property %s of %s is a parameter"), *Property->GetName(), *GetName());
		checkf(Property->GetOffset_ForUFunction() >= 0 && Property->GetOffset_ForUFunction() + Property->GetSize() <= int32(ParmsSize),
			TEXT("parameter %s of %s lies inside its %d-byte block"), *Property->GetName(), *GetName(), int32(ParmsSize));
		++NumParameters;
		if (Property->HasAnyPropertyFlags(CPF_ReturnParm))
		{
			checkf(Property->PropertyLinkNext == nullptr, TEXT("the return value of %s is its last parameter"), *GetName());
			ReturnValueOffset = uint16(Property->GetOffset_ForUFunction());
		}
	}
	// NumParms is stored in 8 bits, so a larger count would wrap.
	checkf(NumParameters <= 0xFF, TEXT("%s has at most 255 parameters"), *GetName());
	NumParms = uint8(NumParameters);
}

UClass::UClass(const FObjectInitializer& ObjectInitializer)
	: UStruct(ObjectInitializer)
{
}

UClass::UClass(EStaticConstructor, FName InName, uint32 InSize, uint32 InAlignment, EClassFlags InClassFlags, ClassConstructorType InClassConstructor)
	: UStruct(EC_StaticConstructor, InName, int32(InSize), int32(InAlignment), RF_Public | RF_MarkAsNative)
	, ClassFlags(InClassFlags)
	, ClassConstructor(InClassConstructor)
{
}

UClass* UClass::GetSuperClass() const
{
	return static_cast<UClass*>(GetSuperStruct());
}

// Created on first request. Pass false to look without creating, which may return null.
UObject* UClass::GetDefaultObject(bool bCreateIfNeeded) const
{
	if (ClassDefaultObject == nullptr && bCreateIfNeeded)
	{
		return const_cast<UClass*>(this)->CreateDefaultObject();
	}
	return ClassDefaultObject;
}

UObject* UClass::CreateDefaultObject()
{
	// ClassDefaultObject stays null until construction returns, so a constructor asking for its
	// own class's default object would come back here and recurse without end.
	checkf(!bCreatingDefaultObject, TEXT("the default object of %s does not need itself while it is constructed"), *GetName());
	if (UClass* SuperClass = GetSuperClass())
	{
		// Goes up to the root, so default objects are created base class first.
		SuperClass->GetDefaultObject();
	}
	bCreatingDefaultObject = true;
	// Placed beside the class in its outer: a class named Widget gets Default__Widget.
	ClassDefaultObject = StaticConstructObject_Internal(this, GetOuter(), FName(FString(TEXT("Default__")) + GetName()),
		RF_Public | RF_ClassDefaultObject | RF_ArchetypeObject);
	bCreatingDefaultObject = false;
	return ClassDefaultObject;
}

// The most derived class wins, so an override is found before the function it replaces. Only
// FuncMap is consulted; AddChild alone does not make a function findable.
UFunction* UClass::FindFunctionByName(FName InName) const
{
	for (const UClass* Class = this; Class != nullptr; Class = Class->GetSuperClass())
	{
		if (UFunction* const* Found = Class->FuncMap.Find(InName))
		{
			return *Found;
		}
	}
	return nullptr;
}

void UClass::AddFunctionToFunctionMap(UFunction* Function, FName FuncName)
{
	FuncMap.Add(FuncName, Function);
}

// Keeps one entry per name: registering a name again replaces its pointer in place.
void UClass::AddNativeFunction(const ANSICHAR* InName, FNativeFuncPtr InPointer)
{
	const FName Name{FString(InName)};
	for (FNativeFunctionLookup& Lookup : NativeFunctionLookupTable)
	{
		if (Lookup.Name == Name)
		{
			Lookup.Pointer = InPointer;
			return;
		}
	}
	NativeFunctionLookupTable.Add(FNativeFunctionLookup{Name, InPointer});
}

// Does not climb to super classes, unlike FindFunctionByName; null if this class has no such
// entry.
FNativeFuncPtr UClass::FindNativeFunction(FName InName) const
{
	for (const FNativeFunctionLookup& Lookup : NativeFunctionLookupTable)
	{
		if (Lookup.Name == InName)
		{
			return Lookup.Pointer;
		}
	}
	return nullptr;
}

void FNativeFunctionRegistrar::RegisterFunction(UClass* Class, const ANSICHAR* InName, FNativeFuncPtr InPointer)
{
	checkf(Class != nullptr && InName != nullptr && InPointer != nullptr, TEXT("a native entry has a class, a name and a pointer"));
	Class->AddNativeFunction(InName, InPointer);
}

// A count of zero registers nothing and leaves the array unread.
void FNativeFunctionRegistrar::RegisterFunctions(UClass* Class, const FNameNativePtrPair* InArray, int32 NumFunctions)
{
	for (int32 Index = 0; Index < NumFunctions; ++Index)
	{
		RegisterFunction(Class, InArray[Index].NameUTF8, InArray[Index].Pointer);
	}
}
