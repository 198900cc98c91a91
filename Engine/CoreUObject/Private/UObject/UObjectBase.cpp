#include "UObject/UObjectBase.h"

#include "Containers/Array.h"
#include "UObject/Object.h"

namespace
{
	// Never destroyed: objects stay reachable through it until the process ends.
	TArray<UObjectBase*>& GetObjectTable()
	{
		static TArray<UObjectBase*>* Table = new TArray<UObjectBase*>();
		return *Table;
	}
}

UObjectBase::UObjectBase(UClass* InClass, EObjectFlags InFlags, UObject* InOuter, FName InName)
	: ObjectFlags(InFlags)
	, ClassPrivate(InClass)
	, NamePrivate(InName)
	, OuterPrivate(InOuter)
{
	InternalIndex = GetObjectTable().Add(this);
}

UObjectBase::~UObjectBase()
{
	TArray<UObjectBase*>& Table = GetObjectTable();
	checkf(Table.IsValidIndex(InternalIndex) && Table[InternalIndex] == this, TEXT("object %d is in the object table"), InternalIndex);
	Table[InternalIndex] = nullptr;
}

void UObjectBase::DeferredRegister(UClass* UClassStaticClass, UObject* InOuter)
{
	checkf(ClassPrivate == nullptr && OuterPrivate == nullptr, TEXT("class object %s is registered once"), *NamePrivate.ToString());
	ClassPrivate = UClassStaticClass;
	OuterPrivate = InOuter;
}

int32 GetNumObjectSlots()
{
	return GetObjectTable().Num();
}

UObjectBase* GetObjectInSlot(int32 Index)
{
	TArray<UObjectBase*>& Table = GetObjectTable();
	checkf(Table.IsValidIndex(Index), TEXT("object slot %d of %d"), Index, Table.Num());
	return Table[Index];
}
