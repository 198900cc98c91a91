#pragma once

#include <type_traits>

#include "CoreTypes.h"
#include "Math/Vector.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

// A zeroed parameter block of one function, filled and read by parameter name, and called the way a
// visual script calls: through ProcessEvent. For hosts and tests; game thread.
class COREUOBJECT_API FFunctionParmBlock
{
public:
	explicit FFunctionParmBlock(UFunction* InFunction);
	~FFunctionParmBlock();

	FFunctionParmBlock(const FFunctionParmBlock&) = delete;
	FFunctionParmBlock& operator=(const FFunctionParmBlock&) = delete;

	UFunction* GetFunction() const { return Function; }
	uint8* GetData() const { return Data; }

	// The parameter of that name ("ReturnValue" for the result); checks it exists.
	UProperty* FindParmChecked(FName ParmName) const;

	// The value of a parameter; checks the parameter's type is T (int32, float, bool or FVector).
	template <typename T>
	T& Parm(FName ParmName)
	{
		UProperty* Property = FindParmChecked(ParmName);
		CheckType(Property, TypeClass<T>(), int32(sizeof(T)));
		return *Property->ContainerPtrToValuePtr<T>(Data);
	}

	template <typename T>
	void Set(FName ParmName, const T& Value)
	{
		Parm<T>(ParmName) = Value;
	}

	template <typename T>
	T Get(FName ParmName)
	{
		return Parm<T>(ParmName);
	}

	// ProcessEvent on Object, or on the default object of the function's class when null.
	void Call(UObject* Object = nullptr);

private:
	template <typename T>
	static UClass* TypeClass()
	{
		if constexpr (std::is_same_v<T, int32>)
		{
			return UIntProperty::StaticClass();
		}
		else if constexpr (std::is_same_v<T, float>)
		{
			return UFloatProperty::StaticClass();
		}
		else if constexpr (std::is_same_v<T, bool>)
		{
			return UBoolProperty::StaticClass();
		}
		else
		{
			static_assert(std::is_same_v<T, FVector>, "parameters are int32, float, bool or FVector");
			return UStructProperty::StaticClass();
		}
	}

	void CheckType(UProperty* Property, UClass* PropertyClass, int32 Size) const;

	UFunction* Function;
	uint8* Data;
};
