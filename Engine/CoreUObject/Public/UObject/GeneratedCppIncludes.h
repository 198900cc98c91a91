#pragma once

// What the header tool's .gen.cpp files are written against: the descriptors that ConstructUFunction
// and ConstructUClass turn into reflection objects.

#include <cstddef>

#include "CoreTypes.h"
#include "Math/Vector.h"
#include "UObject/Class.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/Package.h"
#include "UObject/Script.h"
#include "UObject/ScriptMacros.h"
#include "UObject/Stack.h"
#include "UObject/UnrealType.h"
#include "UObject/UObjectGlobals.h"

namespace UE4CodeGen_Private
{
	enum class EPropertyGenFlags : uint8
	{
		Int,
		Float,
		Bool,
		Struct,
	};

	struct FPropertyParams
	{
		const char* NameUTF8;
		EPropertyFlags PropertyFlags;
		EPropertyGenFlags Flags;
		int32 Offset;
		int32 ElementSize;
		// For Struct: the struct's reflection object.
		UScriptStruct* (*ScriptStructFunc)();
	};

	struct FFunctionParams
	{
		UClass* (*OuterFunc)();
		const char* NameUTF8;
		const FPropertyParams* PropertyArray;
		int32 NumProperties;
		int32 StructureSize;
		int32 StructureAlignment;
		EFunctionFlags FunctionFlags;
	};

	struct FClassFunctionLinkInfo
	{
		UFunction* (*CreateFuncPtr)();
		const char* FuncNameUTF8;
	};

	struct FClassParams
	{
		UClass* (*ClassNoRegisterFunc)();
		UObject* (*const* DependencySingletonFuncArray)();
		int32 NumDependencySingletons;
		const FClassFunctionLinkInfo* FunctionLinkArray;
		int32 NumFunctions;
		EClassFlags ClassFlags;
	};

	// Builds the function in its class, its parameters in order, and binds its native entry.
	COREUOBJECT_API void ConstructUFunction(UFunction*& OutFunction, const FFunctionParams& Params);

	// Builds the dependencies (super class, package), then the class's functions, then marks the
	// class constructed. OutFunction/OutClass are set as soon as the object exists.
	COREUOBJECT_API void ConstructUClass(UClass*& OutClass, const FClassParams& Params);
}
