#pragma once

#include "CoreTypes.h"
#include "UObject/NameTypes.h"
#include "UObject/ObjectMacros.h"

class UObject;
class UClass;

// Identity of every object: class, outer, name and flags, and its slot in the global object table.
// Objects are created, looked up and called on the game thread only; nothing here is locked.
class COREUOBJECT_API UObjectBase
{
public:
	virtual ~UObjectBase();

	UObjectBase(const UObjectBase&) = delete;
	UObjectBase& operator=(const UObjectBase&) = delete;

	FORCEINLINE UClass* GetClass() const { return ClassPrivate; }
	FORCEINLINE UObject* GetOuter() const { return OuterPrivate; }
	FORCEINLINE FName GetFName() const { return NamePrivate; }
	FORCEINLINE EObjectFlags GetFlags() const { return ObjectFlags; }
	FORCEINLINE bool HasAnyFlags(EObjectFlags Flags) const { return (uint32(ObjectFlags) & uint32(Flags)) != 0; }
	FORCEINLINE int32 GetUniqueID() const { return InternalIndex; }

protected:
	// Enters the object in the global table.
	UObjectBase(UClass* InClass, EObjectFlags InFlags, UObject* InOuter, FName InName);

	// Class objects built before UClass's own class exists get their class and package afterwards.
	void DeferredRegister(UClass* UClassStaticClass, UObject* InOuter);

private:
	EObjectFlags ObjectFlags;
	int32 InternalIndex = INDEX_NONE;
	UClass* ClassPrivate;
	FName NamePrivate;
	UObject* OuterPrivate;

	friend void GetPrivateStaticClassBody(const TCHAR*, const TCHAR*, UClass*&, void (*)(), uint32, uint32, EClassFlags,
		void (*)(const FObjectInitializer&), UClass* (*)());
};

// Every live object, in creation order (destroyed objects leave a null slot). Game thread.
COREUOBJECT_API int32 GetNumObjectSlots();
COREUOBJECT_API UObjectBase* GetObjectInSlot(int32 Index);
