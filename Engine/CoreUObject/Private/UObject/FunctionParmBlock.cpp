#include "UObject/FunctionParmBlock.h"

#include <cstring>
#include <new>

#include "UObject/Object.h"

namespace
{
	std::align_val_t BlockAlignment(const UFunction* Function)
	{
		return std::align_val_t(Function->GetMinAlignment() > 0 ? Function->GetMinAlignment() : 1);
	}
}

FFunctionParmBlock::FFunctionParmBlock(UFunction* InFunction)
	: Function(InFunction)
	, Data(nullptr)
{
	checkf(Function != nullptr, TEXT("a parameter block is for a function"));
	const SIZE_T Size = Function->ParmsSize > 0 ? SIZE_T(Function->ParmsSize) : 1;
	Data = static_cast<uint8*>(::operator new(Size, BlockAlignment(Function)));
	std::memset(Data, 0, Size);
}

FFunctionParmBlock::~FFunctionParmBlock()
{
	::operator delete(Data, BlockAlignment(Function));
}

UProperty* FFunctionParmBlock::FindParmChecked(FName ParmName) const
{
	UProperty* Property = Function->FindPropertyByName(ParmName);
	checkf(Property != nullptr && Property->HasAnyPropertyFlags(CPF_Parm), TEXT("%s has a parameter %s"), *Function->GetName(),
		*ParmName.ToString());
	return Property;
}

void FFunctionParmBlock::CheckType(UProperty* Property, UClass* PropertyClass, int32 Size) const
{
	checkf(Property->IsA(PropertyClass) && Property->ElementSize == Size, TEXT("parameter %s of %s is a %s, used as a %s"),
		*Property->GetName(), *Function->GetName(), *Property->GetCPPType(), *PropertyClass->GetName());
}

void FFunctionParmBlock::Call(UObject* Object)
{
	UObject* Target = Object ? Object : Function->GetOwnerClass()->GetDefaultObject();
	Target->ProcessEvent(Function, Data);
}
