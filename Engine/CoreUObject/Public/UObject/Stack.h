#pragma once

#include "CoreTypes.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"

// A caller's variable for one out parameter of a frame.
struct FOutParmRec
{
	UProperty* Property;
	uint8* PropAddr;
	FOutParmRec* NextOutParm;
};

// The script frame of one call of a native function: the parameter block (each parameter at its
// offset in Locals) and the position of the native entry as it reads the parameters in order.
// Lives on the calling thread's stack for the duration of the call.
struct COREUOBJECT_API FFrame
{
	UFunction* Node;
	UObject* Object;
	uint8* Locals;
	// When the frame was built with a list: each out parameter's variable (a missing or null entry
	// is unsupplied). Without a list, out parameters live in Locals.
	FOutParmRec* OutParms;
	// The next parameter the native entry reads.
	UProperty* PropertyChainForCompiledIn;
	UProperty* MostRecentProperty = nullptr;
	uint8* MostRecentPropertyAddress = nullptr;

	// Out parameters are read from and written to their slot in InLocals, as ProcessEvent does.
	FFrame(UObject* InObject, UFunction* InNode, void* InLocals);
	// Out parameters refer to the variables in InOutParms; one the list leaves unsupplied refers to
	// the native entry's own temporary.
	FFrame(UObject* InObject, UFunction* InNode, void* InLocals, FOutParmRec* InOutParms);

	FFrame(const FFrame&) = delete;
	FFrame& operator=(const FFrame&) = delete;

	// Copies the next parameter, an in parameter, into Result (a TProperty::TCppType or the struct).
	template <class TProperty>
	void StepCompiledIn(void* Result)
	{
		UProperty* Property = StepParameter(TProperty::StaticClass());
		Property->CopySingleValue(Result, MostRecentPropertyAddress);
	}

	// Reads the next parameter by reference: the caller's variable, or TemporaryBuffer when the
	// caller supplied none.
	template <class TProperty, typename TNativeType>
	TNativeType& StepCompiledInRef(void* TemporaryBuffer)
	{
		UProperty* Property = StepParameter(TProperty::StaticClass());
		checkf(Property->ElementSize == int32(sizeof(TNativeType)), TEXT("parameter %s of %s has %d bytes, read as %d"),
			*Property->GetName(), *Node->GetName(), Property->ElementSize, int32(sizeof(TNativeType)));
		return MostRecentPropertyAddress ? *reinterpret_cast<TNativeType*>(MostRecentPropertyAddress)
										 : *static_cast<TNativeType*>(TemporaryBuffer);
	}

	// P_FINISH: checks every parameter has been read and the frame is finished only once.
	void Finish();
	bool IsFinished() const { return bFinished; }

private:
	// Takes the next parameter (checking there is one and it is of PropertyClass) and sets
	// MostRecentProperty/MostRecentPropertyAddress (null for an unsupplied out parameter).
	UProperty* StepParameter(UClass* PropertyClass);

	bool bOutParmsFromList;
	bool bFinished = false;
};
