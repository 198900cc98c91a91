#pragma once

#include "CoreTypes.h"
#include "UObject/NameTypes.h"
#include "UObject/ObjectMacros.h"

class UObject;
class UClass;
class UPackage;

// What a UObject constructor is built from: the memory, class, outer, name and flags that
// StaticConstructObject_Internal chose. A class constructor only passes it on to its base.
class COREUOBJECT_API FObjectInitializer
{
public:
	FObjectInitializer(void* InObj, UClass* InClass, UObject* InOuter, FName InName, EObjectFlags InFlags);
	~FObjectInitializer();

	FObjectInitializer(const FObjectInitializer&) = delete;
	FObjectInitializer& operator=(const FObjectInitializer&) = delete;

	// The memory being constructed: not yet an object.
	FORCEINLINE UObject* GetObj() const { return static_cast<UObject*>(Obj); }
	FORCEINLINE UClass* GetClass() const { return Class; }
	FORCEINLINE UObject* GetOuter() const { return Outer; }
	FORCEINLINE FName GetName() const { return Name; }
	FORCEINLINE EObjectFlags GetFlags() const { return Flags; }

	// The initializer of the innermost construction under way; checks there is one.
	static FObjectInitializer& Get();

private:
	void* Obj;
	UClass* Class;
	UObject* Outer;
	FName Name;
	EObjectFlags Flags;
	FObjectInitializer* Previous;
};

// Builds the class object of a C++ class on its first StaticClass() call (ReturnClass is set before
// the super class and the package are resolved, so classes that refer to each other terminate).
COREUOBJECT_API void GetPrivateStaticClassBody(const TCHAR* PackageName, const TCHAR* Name, UClass*& ReturnClass,
	void (*RegisterNativeFunc)(), uint32 InSize, uint32 InAlignment, EClassFlags InClassFlags,
	void (*InClassConstructor)(const FObjectInitializer&), UClass* (*InSuperClassFn)());

// Allocates an object of Class and runs its constructor. A None name becomes "<Class>_<n>"; a name
// already taken inside InOuter is a broken invariant. Abstract classes only get default objects.
COREUOBJECT_API UObject* StaticConstructObject_Internal(UClass* Class, UObject* InOuter, FName Name, EObjectFlags SetFlags = RF_NoFlags);

template <class T>
T* NewObject(UObject* Outer, FName Name = NAME_None, EObjectFlags Flags = RF_NoFlags)
{
	return static_cast<T*>(StaticConstructObject_Internal(T::StaticClass(), Outer, Name, Flags));
}

// As InOuter for a look-up by short name in any package.
#define ANY_PACKAGE (reinterpret_cast<UPackage*>(-1))

// Finds an object of Class (or a subclass unless ExactClass):
// - InOuter null: Name is a full path name, "/Script/HIDInput.HIDInputBPLibrary";
// - ANY_PACKAGE: Name is the name of an object whose outer is a package, "HIDInputBPLibrary";
// - otherwise: Name is the path below InOuter, "GetJoyconState".
COREUOBJECT_API UObject* StaticFindObject(UClass* Class, UObject* InOuter, const TCHAR* Name, bool ExactClass = false);

template <class T>
T* FindObject(UObject* Outer, const TCHAR* Name, bool ExactClass = false)
{
	return static_cast<T*>(StaticFindObject(T::StaticClass(), Outer, Name, ExactClass));
}

// The package named PackageName ("/Script/HIDInput"), created when missing. InOuter must be null.
COREUOBJECT_API UPackage* CreatePackage(UObject* InOuter, const TCHAR* PackageName);
COREUOBJECT_API UPackage* FindPackage(UObject* InOuter, const TCHAR* PackageName);

// Records a class whose glue the header tool wrote, for construction at start-up. Made by a static
// initialiser of the generated code, before the entry point; recording order is construction order.
class COREUOBJECT_API FCompiledInDefer
{
public:
	FCompiledInDefer(UClass* (*InRegister)(), UClass* (*InStaticClass)(), const TCHAR* InPackageName, const TCHAR* InName);

	FORCEINLINE const TCHAR* GetPackageName() const { return PackageName; }
	// The C++ class name, prefix letter included: "UHIDInputBPLibrary".
	FORCEINLINE const TCHAR* GetName() const { return Name; }

	// Every record, in recording order, and how many of them ProcessNewlyLoadedUObjects has built.
	static int32 GetNumRecorded();
	static const FCompiledInDefer& GetRecorded(int32 Index);
	static int32 GetNumProcessed();

private:
	friend void ProcessNewlyLoadedUObjects();

	UClass* (*Register)();
	UClass* (*StaticClassFn)();
	const TCHAR* PackageName;
	const TCHAR* Name;
};

// Builds every recorded class not built yet, in recording order: its package, the class with its
// super class and functions (native entries bound by name), then its default object. Game thread.
COREUOBJECT_API void ProcessNewlyLoadedUObjects();
