/*
 * Forms the body of a native entry: one reader per parameter in declaration order, then P_FINISH,
 * then the C++ call between P_NATIVE_BEGIN and P_NATIVE_END; the order matters because each reader
 * advances the frame.
 */
#pragma once

// Parameter readers used by native entries, each reading the next parameter of the frame "Stack".

#include "UObject/Stack.h"

#define P_GET_PROPERTY(PropertyType, ParamName) \
	PropertyType::TCppType ParamName = PropertyType::GetDefaultPropertyValue(); \
	Stack.StepCompiledIn<PropertyType>(&ParamName);

// The Temp local backs the reference when the caller supplied no variable, so it must stay in
// scope through the call; what is written there is then discarded.
#define P_GET_PROPERTY_REF(PropertyType, ParamName) \
	PropertyType::TCppType ParamName##Temp = PropertyType::GetDefaultPropertyValue(); \
	PropertyType::TCppType& ParamName = Stack.StepCompiledInRef<PropertyType, PropertyType::TCppType>(&ParamName##Temp);

#define P_GET_UBOOL(ParamName) \
	bool ParamName = false; \
	Stack.StepCompiledIn<UBoolProperty>(&ParamName);

#define P_GET_UBOOL_REF(ParamName) \
	bool ParamName##Temp = false; \
	bool& ParamName = Stack.StepCompiledInRef<UBoolProperty, bool>(&ParamName##Temp);

#define P_GET_STRUCT(StructType, ParamName) \
	StructType ParamName; \
	Stack.StepCompiledIn<UStructProperty>(&ParamName);

#define P_GET_STRUCT_REF(StructType, ParamName) \
	StructType ParamName##Temp; \
	StructType& ParamName = Stack.StepCompiledInRef<UStructProperty, StructType>(&ParamName##Temp);

#define P_FINISH Stack.Finish();

#define P_NATIVE_BEGIN {
#define P_NATIVE_END }

#define P_THIS_OBJECT (Context)
