#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Math/Vector.h"
#include "UObject/Object.h"
#include "UObject/Script.h"

class UProperty;
class UFunction;

// Anything that lives in a struct's list of children: a property or a function.
class COREUOBJECT_API UField : public UObject
{
	DECLARE_CLASS(UField, UObject, CLASS_Abstract, CASTCLASS_None, TEXT("/Script/CoreUObject"), NO_API)
	DEFINE_DEFAULT_OBJECT_INITIALIZER_CONSTRUCTOR_CALL(UField)

public:
	UField(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// The next child of the same struct, in declaration order.
	UField* Next = nullptr;

	// The class this field belongs to (itself for a class); null for a field of a plain struct.
	UClass* GetOwnerClass() const;
	class UStruct* GetOwnerStruct() const;

protected:
	UField(EStaticConstructor, FName InName, EObjectFlags InFlags);
};

// A list of children (properties, and for a class its functions) with a super struct.
class COREUOBJECT_API UStruct : public UField
{
	DECLARE_CLASS(UStruct, UField, CLASS_None, CASTCLASS_None, TEXT("/Script/CoreUObject"), NO_API)
	DEFINE_DEFAULT_OBJECT_INITIALIZER_CONSTRUCTOR_CALL(UStruct)

public:
	UStruct(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// The first child; the list runs in declaration order through UField::Next.
	UField* Children = nullptr;
	// The children that are properties, in order, once linked.
	UProperty* PropertyLink = nullptr;
	int32 PropertiesSize = 0;
	int32 MinAlignment = 1;

	UStruct* GetSuperStruct() const { return SuperStruct; }
	void SetSuperStruct(UStruct* NewSuperStruct) { SuperStruct = NewSuperStruct; }
	bool IsChildOf(const UStruct* SomeBase) const;

	int32 GetPropertiesSize() const { return PropertiesSize; }
	int32 GetStructureSize() const { return PropertiesSize; }
	int32 GetMinAlignment() const { return MinAlignment; }

	// Appends a child at the end of the list (so the list keeps declaration order).
	void AddChild(UField* Child);

	// This struct's property of that name, or one of a super struct's; null when there is none.
	UProperty* FindPropertyByName(FName InName) const;

	// Rebuilds PropertyLink from the children.
	virtual void StaticLink();

protected:
	UStruct(EStaticConstructor, FName InName, int32 InSize, int32 InAlignment, EObjectFlags InFlags);

private:
	UStruct* SuperStruct = nullptr;
};

// A native struct known to reflection, e.g. "Vector" for FVector.
class COREUOBJECT_API UScriptStruct : public UStruct
{
	DECLARE_CLASS(UScriptStruct, UStruct, CLASS_None, CASTCLASS_None, TEXT("/Script/CoreUObject"), NO_API)
	DEFINE_DEFAULT_OBJECT_INITIALIZER_CONSTRUCTOR_CALL(UScriptStruct)

public:
	UScriptStruct(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};

// The reflection object of a native struct.
template <class T>
struct TBaseStructure;

template <>
struct COREUOBJECT_API TBaseStructure<FVector>
{
	// "Vector" in "/Script/CoreUObject", sizeof(FVector) bytes.
	static UScriptStruct* Get();
};

// One native entry of a class, looked up by name when its UFunction binds.
struct FNativeFunctionLookup
{
	FName Name;
	FNativeFuncPtr Pointer;
};

// A reflected function: its parameters are the properties among its children, in declaration order,
// the return value (named "ReturnValue") last.
class COREUOBJECT_API UFunction : public UStruct
{
	DECLARE_CLASS(UFunction, UStruct, CLASS_None, CASTCLASS_None, TEXT("/Script/CoreUObject"), NO_API)
	DEFINE_DEFAULT_OBJECT_INITIALIZER_CONSTRUCTOR_CALL(UFunction)

public:
	// ReturnValueOffset of a function without a return value.
	static constexpr uint16 NoReturnValueOffset = 0xFFFF;

	UFunction(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	EFunctionFlags FunctionFlags = FUNC_None;
	uint8 NumParms = 0;
	// Size of the parameter block that ProcessEvent reads: the parameters at their offsets.
	uint16 ParmsSize = 0;
	uint16 ReturnValueOffset = NoReturnValueOffset;

	FORCEINLINE bool HasAnyFunctionFlags(EFunctionFlags Flags) const { return (uint32(FunctionFlags) & uint32(Flags)) != 0; }
	FORCEINLINE bool HasAllFunctionFlags(EFunctionFlags Flags) const { return (uint32(FunctionFlags) & uint32(Flags)) == uint32(Flags); }

	FNativeFuncPtr GetNativeFunc() const { return Func; }
	void SetNativeFunc(FNativeFuncPtr InFunc) { Func = InFunc; }

	// Finds this function's native entry among those registered on its class; checks it is there.
	void Bind();

	UProperty* GetReturnProperty() const;

	// Runs the native entry on a frame built over this function's parameters. Result is the return
	// slot (required when the function has a return value). Checks the entry finished the frame.
	void Invoke(UObject* Obj, FFrame& Stack, RESULT_DECL);

	// Counts the parameters, finds the return value and checks every parameter lies inside ParmsSize.
	virtual void StaticLink() override;

private:
	FNativeFuncPtr Func = nullptr;
};

// A class: its super class, flags, functions by name, native entries and its default object.
// The class object of UFoo is named "Foo".
class COREUOBJECT_API UClass : public UStruct
{
	DECLARE_CLASS(UClass, UStruct, CLASS_None, CASTCLASS_None, TEXT("/Script/CoreUObject"), NO_API)
	DEFINE_DEFAULT_OBJECT_INITIALIZER_CONSTRUCTOR_CALL(UClass)

public:
	typedef void (*ClassConstructorType)(const FObjectInitializer&);
	typedef UClass* (*StaticClassFunctionType)();

	UClass(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
	UClass(EStaticConstructor, FName InName, uint32 InSize, uint32 InAlignment, EClassFlags InClassFlags, ClassConstructorType InClassConstructor);

	EClassFlags ClassFlags = CLASS_None;
	ClassConstructorType ClassConstructor = nullptr;

	FORCEINLINE bool HasAnyClassFlags(EClassFlags Flags) const { return (uint32(ClassFlags) & uint32(Flags)) != 0; }
	FORCEINLINE bool HasAllClassFlags(EClassFlags Flags) const { return (uint32(ClassFlags) & uint32(Flags)) == uint32(Flags); }

	UClass* GetSuperClass() const;

	// The class default object, constructed through FObjectInitializer on first use (its super class's
	// default object first), named "Default__<class name>" in the class's package.
	UObject* GetDefaultObject(bool bCreateIfNeeded = true) const;
	template <class T>
	T* GetDefaultObject() const
	{
		return CastChecked<T>(GetDefaultObject());
	}

	// This class's function of that name, or one of its super classes'; null when there is none.
	UFunction* FindFunctionByName(FName InName) const;
	void AddFunctionToFunctionMap(UFunction* Function, FName FuncName);

	// Native entries, registered by the generated glue under each function's name.
	void AddNativeFunction(const ANSICHAR* InName, FNativeFuncPtr InPointer);
	FNativeFuncPtr FindNativeFunction(FName InName) const;

private:
	UObject* CreateDefaultObject();

	TMap<FName, UFunction*> FuncMap;
	TArray<FNativeFunctionLookup> NativeFunctionLookupTable;
	UObject* ClassDefaultObject = nullptr;
	bool bCreatingDefaultObject = false;
};
