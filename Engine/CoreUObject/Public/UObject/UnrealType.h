/*
 * Describes single values inside a raw block of memory, so that code holding only a property
 * object can locate a value, copy it and name its type. UProperty keeps the layout and does the
 * address arithmetic, while the subclasses stand for the concrete types. Their StaticClass()
 * doubles as a type tag: FFrame passes it when stepping to a parameter, and FFunctionParmBlock
 * when checking one.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Math/Vector.h"
#include "UObject/Class.h"

// A reflected value at an offset inside its container (for a function: the parameter block).
class COREUOBJECT_API UProperty : public UField
{
	DECLARE_CLASS(UProperty, UField, CLASS_Abstract, CASTCLASS_None, TEXT("/Script/CoreUObject"), NO_API)
	DEFINE_DEFAULT_OBJECT_INITIALIZER_CONSTRUCTOR_CALL(UProperty)

public:
	UProperty(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	int32 ArrayDim = 1;
	int32 ElementSize = 0;
	EPropertyFlags PropertyFlags = CPF_None;
	int32 Offset_Internal = 0;
	// The next property of the same struct, once linked.
	UProperty* PropertyLinkNext = nullptr;

	FORCEINLINE bool HasAnyPropertyFlags(EPropertyFlags Flags) const { return (uint64(PropertyFlags) & uint64(Flags)) != 0; }
	// Every requested bit must be set. With PropertyFlags at 0x180, a mask of 0x480 fails here but
	// passes HasAnyPropertyFlags. An empty mask gives true here and false there.
	FORCEINLINE bool HasAllPropertyFlags(EPropertyFlags Flags) const { return (uint64(PropertyFlags) & uint64(Flags)) == uint64(Flags); }

	FORCEINLINE int32 GetOffset_ForUFunction() const { return Offset_Internal; }
	FORCEINLINE int32 GetOffset_ForInternal() const { return Offset_Internal; }
	// Covers all array elements: ArrayDim 3 and ElementSize 4 give 12 bytes, whereas
	// CopySingleValue handles one element.
	FORCEINLINE int32 GetSize() const { return ArrayDim * ElementSize; }

	template <typename ValueType>
	FORCEINLINE ValueType* ContainerPtrToValuePtr(void* ContainerPtr, int32 ArrayIndex = 0) const
	{
		check(ArrayIndex >= 0 && ArrayIndex < ArrayDim);
		// With Offset_Internal 8, ElementSize 4 and ArrayIndex 2, the result is 16 bytes into the
		// container. The cast does not verify ValueType, so the caller must match it to the
		// property, as FFunctionParmBlock::Parm does by calling CheckType first.
		return reinterpret_cast<ValueType*>(static_cast<uint8*>(ContainerPtr) + Offset_Internal + ElementSize * ArrayIndex);
	}
	template <typename ValueType>
	FORCEINLINE const ValueType* ContainerPtrToValuePtr(const void* ContainerPtr, int32 ArrayIndex = 0) const
	{
		// The const_cast only reuses the arithmetic above; nothing is written, and the return type
		// restores const.
		return ContainerPtrToValuePtr<ValueType>(const_cast<void*>(ContainerPtr), ArrayIndex);
	}

	// Copies one value of this property's type from Src to Dest.
	virtual void CopySingleValue(void* Dest, const void* Src) const;

	// The C++ type: "int32", "float", "bool", "FVector".
	virtual FString GetCPPType() const;
};

class COREUOBJECT_API UIntProperty : public UProperty
{
	DECLARE_CLASS(UIntProperty, UProperty, CLASS_None, CASTCLASS_None, TEXT("/Script/CoreUObject"), NO_API)
	DEFINE_DEFAULT_OBJECT_INITIALIZER_CONSTRUCTOR_CALL(UIntProperty)

public:
	typedef int32 TCppType;
	static TCppType GetDefaultPropertyValue() { return 0; }

	UIntProperty(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
	virtual FString GetCPPType() const override { return TEXT("int32"); }
};

class COREUOBJECT_API UFloatProperty : public UProperty
{
	DECLARE_CLASS(UFloatProperty, UProperty, CLASS_None, CASTCLASS_None, TEXT("/Script/CoreUObject"), NO_API)
	DEFINE_DEFAULT_OBJECT_INITIALIZER_CONSTRUCTOR_CALL(UFloatProperty)

public:
	typedef float TCppType;
	static TCppType GetDefaultPropertyValue() { return 0.0f; }

	UFloatProperty(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
	virtual FString GetCPPType() const override { return TEXT("float"); }
};

// A native bool, one byte.
class COREUOBJECT_API UBoolProperty : public UProperty
{
	DECLARE_CLASS(UBoolProperty, UProperty, CLASS_None, CASTCLASS_None, TEXT("/Script/CoreUObject"), NO_API)
	DEFINE_DEFAULT_OBJECT_INITIALIZER_CONSTRUCTOR_CALL(UBoolProperty)

public:
	typedef bool TCppType;
	static TCppType GetDefaultPropertyValue() { return false; }

	UBoolProperty(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
	virtual FString GetCPPType() const override { return TEXT("bool"); }

	// Any non-zero byte reads as true, so a block filled by a script never yields an invalid bool.
	virtual void CopySingleValue(void* Dest, const void* Src) const override;
	// Reads the byte as uint8 because a bool holding a value such as 2 has no defined meaning in
	// C++.
	bool GetPropertyValue(const void* A) const { return *static_cast<const uint8*>(A) != 0; }
	void SetPropertyValue(void* A, bool Value) const { *static_cast<uint8*>(A) = Value ? 1 : 0; }
};

// Has no TCppType, since one property class serves every struct; P_GET_STRUCT takes the C++ type
// as a macro argument instead.
class COREUOBJECT_API UStructProperty : public UProperty
{
	DECLARE_CLASS(UStructProperty, UProperty, CLASS_None, CASTCLASS_None, TEXT("/Script/CoreUObject"), NO_API)
	DEFINE_DEFAULT_OBJECT_INITIALIZER_CONSTRUCTOR_CALL(UStructProperty)

public:
	UStructProperty(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Null until assigned, so set it before asking for the type name.
	UScriptStruct* Struct = nullptr;

	// "F" + the struct's name.
	virtual FString GetCPPType() const override;
};
