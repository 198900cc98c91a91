#pragma once

#include "CoreTypes.h"
#include "UObject/ObjectMacros.h"

class UObject;
class UClass;
struct FFrame;

// A native entry: reads the parameters from Stack, calls the C++ function, stores any result at
// Z_Param__Result.
typedef void (*FNativeFuncPtr)(UObject* Context, FFrame& TheStack, RESULT_DECL);

struct FNameNativePtrPair
{
	const char* NameUTF8;
	FNativeFuncPtr Pointer;
};

struct COREUOBJECT_API FNativeFunctionRegistrar
{
	static void RegisterFunction(UClass* Class, const ANSICHAR* InName, FNativeFuncPtr InPointer);
	static void RegisterFunctions(UClass* Class, const FNameNativePtrPair* InArray, int32 NumFunctions);
};
