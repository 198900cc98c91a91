#include "UObject/Stack.h"

FFrame::FFrame(UObject* InObject, UFunction* InNode, void* InLocals)
	: Node(InNode)
	, Object(InObject)
	, Locals(static_cast<uint8*>(InLocals))
	, OutParms(nullptr)
	, PropertyChainForCompiledIn(InNode ? InNode->PropertyLink : nullptr)
	, bOutParmsFromList(false)
{
	checkf(InNode != nullptr, TEXT("a frame is built for a function"));
	checkf(InNode->ParmsSize == 0 || InLocals != nullptr, TEXT("the frame of %s has a parameter block"), *InNode->GetName());
}

FFrame::FFrame(UObject* InObject, UFunction* InNode, void* InLocals, FOutParmRec* InOutParms)
	: FFrame(InObject, InNode, InLocals)
{
	OutParms = InOutParms;
	bOutParmsFromList = true;
}

UProperty* FFrame::StepParameter(UClass* PropertyClass)
{
	checkf(!bFinished, TEXT("no parameter of %s is read after P_FINISH"), *Node->GetName());
	UProperty* Property = PropertyChainForCompiledIn;
	checkf(Property != nullptr && !Property->HasAnyPropertyFlags(CPF_ReturnParm), TEXT("the native entry of %s reads no more than its %d parameters"),
		*Node->GetName(), int32(Node->NumParms) - (Node->GetReturnProperty() ? 1 : 0));
	checkf(Property->IsA(PropertyClass), TEXT("parameter %s of %s is a %s, read as a %s"), *Property->GetName(), *Node->GetName(),
		*Property->GetClass()->GetName(), *PropertyClass->GetName());
	PropertyChainForCompiledIn = Property->PropertyLinkNext;
	MostRecentProperty = Property;
	if (bOutParmsFromList && Property->HasAnyPropertyFlags(CPF_OutParm))
	{
		MostRecentPropertyAddress = nullptr;
		for (FOutParmRec* Out = OutParms; Out != nullptr; Out = Out->NextOutParm)
		{
			if (Out->Property == Property)
			{
				MostRecentPropertyAddress = Out->PropAddr;
				break;
			}
		}
	}
	else
	{
		MostRecentPropertyAddress = Property->ContainerPtrToValuePtr<uint8>(Locals);
	}
	return Property;
}

void FFrame::Finish()
{
	checkf(!bFinished, TEXT("the frame of %s is finished once"), *Node->GetName());
	checkf(PropertyChainForCompiledIn == nullptr || PropertyChainForCompiledIn->HasAnyPropertyFlags(CPF_ReturnParm),
		TEXT("parameter %s of %s is read before P_FINISH"), *PropertyChainForCompiledIn->GetName(), *Node->GetName());
	bFinished = true;
}
