#include "UObject/UObjectGlobals.h"

#include <new>

#include "Containers/Array.h"
#include "UObject/Class.h"
#include "UObject/GeneratedCppIncludes.h"
#include "UObject/Object.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"

namespace
{
	// The innermost object construction under way on this thread.
	thread_local FObjectInitializer* GTopInitializer = nullptr;

	// Never destroyed, so records made by static initialisers outlive every static destructor.
	TArray<FCompiledInDefer*>& GetCompiledInDeferRecords()
	{
		static TArray<FCompiledInDefer*>* Records = new TArray<FCompiledInDefer*>();
		return *Records;
	}

	// How many records ProcessNewlyLoadedUObjects has taken. Game thread.
	int32 GNumCompiledInDeferProcessed = 0;

	UObject* AsObject(UObjectBase* Base)
	{
		return static_cast<UObject*>(Base);
	}

	bool IsInside(const UObject* Object, const UObject* Outer)
	{
		for (const UObject* It = Object->GetOuter(); It != nullptr; It = It->GetOuter())
		{
			if (It == Outer)
			{
				return true;
			}
		}
		return false;
	}

	UObject* FindObjectWithOuter(UObject* InOuter, FName Name)
	{
		for (int32 Index = 0; Index < GetNumObjectSlots(); ++Index)
		{
			UObjectBase* Base = GetObjectInSlot(Index);
			if (Base != nullptr && Base->GetOuter() == InOuter && Base->GetFName() == Name)
			{
				return AsObject(Base);
			}
		}
		return nullptr;
	}

	FName MakeUniqueObjectName(UObject* InOuter, UClass* Class)
	{
		static int32 NextNumber = 0;
		for (;;)
		{
			const FName Candidate(FString::Printf(TEXT("%s_%d"), *Class->GetName(), NextNumber++));
			if (FindObjectWithOuter(InOuter, Candidate) == nullptr)
			{
				return Candidate;
			}
		}
	}
}

FObjectInitializer::FObjectInitializer(void* InObj, UClass* InClass, UObject* InOuter, FName InName, EObjectFlags InFlags)
	: Obj(InObj)
	, Class(InClass)
	, Outer(InOuter)
	, Name(InName)
	, Flags(InFlags)
	, Previous(GTopInitializer)
{
	GTopInitializer = this;
}

FObjectInitializer::~FObjectInitializer()
{
	checkf(GTopInitializer == this, TEXT("object initializers end in the reverse order of their start"));
	GTopInitializer = Previous;
}

FObjectInitializer& FObjectInitializer::Get()
{
	checkf(GTopInitializer != nullptr, TEXT("a UObject is constructed only through StaticConstructObject_Internal or NewObject"));
	return *GTopInitializer;
}

void GetPrivateStaticClassBody(const TCHAR* PackageName, const TCHAR* Name, UClass*& ReturnClass, void (*RegisterNativeFunc)(),
	uint32 InSize, uint32 InAlignment, EClassFlags InClassFlags, void (*InClassConstructor)(const FObjectInitializer&),
	UClass* (*InSuperClassFn)())
{
	checkf(ReturnClass == nullptr, TEXT("class object %s is built once"), Name);
	UClass* NewClass = new UClass(UObject::EC_StaticConstructor, FName(Name), InSize, InAlignment, InClassFlags | CLASS_Native, InClassConstructor);
	ReturnClass = NewClass;
	// UClass's own class and the package may need this class (or UClass's) themselves: both exist now.
	static_cast<UObjectBase*>(NewClass)->DeferredRegister(UClass::StaticClass(), CreatePackage(nullptr, PackageName));
	UClass* SuperClass = InSuperClassFn();
	NewClass->SetSuperStruct(SuperClass != NewClass ? SuperClass : nullptr);
	if (RegisterNativeFunc != nullptr)
	{
		RegisterNativeFunc();
	}
}

UObject* StaticConstructObject_Internal(UClass* Class, UObject* InOuter, FName Name, EObjectFlags SetFlags)
{
	checkf(Class != nullptr, TEXT("Class != nullptr"));
	checkf(Class->ClassConstructor != nullptr, TEXT("class %s has a constructor"), *Class->GetName());
	checkf((SetFlags & RF_ClassDefaultObject) != 0 || !Class->HasAnyClassFlags(CLASS_Abstract),
		TEXT("class %s is abstract: it has only a default object"), *Class->GetName());
	checkf(Class->GetPropertiesSize() > 0 && Class->GetMinAlignment() > 0, TEXT("class %s has a size"), *Class->GetName());
	if (Name.IsNone())
	{
		Name = MakeUniqueObjectName(InOuter, Class);
	}
	else
	{
		checkf(FindObjectWithOuter(InOuter, Name) == nullptr, TEXT("no object named %s exists in %s yet"), *Name.ToString(),
			InOuter ? *InOuter->GetPathName() : TEXT("None"));
	}
	void* Memory = ::operator new(SIZE_T(Class->GetPropertiesSize()), std::align_val_t(Class->GetMinAlignment()));
	{
		FObjectInitializer Initializer(Memory, Class, InOuter, Name, SetFlags);
		Class->ClassConstructor(Initializer);
	}
	return static_cast<UObject*>(Memory);
}

UObject* StaticFindObject(UClass* Class, UObject* InOuter, const TCHAR* Name, bool ExactClass)
{
	if (Name == nullptr)
	{
		return nullptr;
	}
	const FString Wanted(Name);
	for (int32 Index = 0; Index < GetNumObjectSlots(); ++Index)
	{
		UObjectBase* Base = GetObjectInSlot(Index);
		if (Base == nullptr || Base->GetClass() == nullptr)
		{
			continue;
		}
		UObject* Object = AsObject(Base);
		if (Class != nullptr && (ExactClass ? Object->GetClass() != Class : !Object->IsA(Class)))
		{
			continue;
		}
		if (InOuter == ANY_PACKAGE)
		{
			UObject* Outer = Object->GetOuter();
			if (Outer != nullptr && Outer->IsA(UPackage::StaticClass()) && Object->GetName() == Wanted)
			{
				return Object;
			}
		}
		else if (InOuter == nullptr)
		{
			if (Object->GetPathName() == Wanted)
			{
				return Object;
			}
		}
		else if (IsInside(Object, InOuter) && Object->GetPathName(InOuter) == Wanted)
		{
			return Object;
		}
	}
	return nullptr;
}

UPackage* FindPackage(UObject* InOuter, const TCHAR* PackageName)
{
	return static_cast<UPackage*>(StaticFindObject(UPackage::StaticClass(), InOuter, PackageName, true));
}

UPackage* CreatePackage(UObject* InOuter, const TCHAR* PackageName)
{
	checkf(InOuter == nullptr, TEXT("package %s is a top-level object"), PackageName);
	checkf(PackageName != nullptr && PackageName[0] != 0, TEXT("a package has a name"));
	if (UPackage* Existing = FindPackage(nullptr, PackageName))
	{
		return Existing;
	}
	return NewObject<UPackage>(nullptr, FName(PackageName), RF_Public | RF_MarkAsNative);
}

FCompiledInDefer::FCompiledInDefer(UClass* (*InRegister)(), UClass* (*InStaticClass)(), const TCHAR* InPackageName, const TCHAR* InName)
	: Register(InRegister)
	, StaticClassFn(InStaticClass)
	, PackageName(InPackageName)
	, Name(InName)
{
	GetCompiledInDeferRecords().Add(this);
}

int32 FCompiledInDefer::GetNumRecorded()
{
	return GetCompiledInDeferRecords().Num();
}

const FCompiledInDefer& FCompiledInDefer::GetRecorded(int32 Index)
{
	return *GetCompiledInDeferRecords()[Index];
}

int32 FCompiledInDefer::GetNumProcessed()
{
	return GNumCompiledInDeferProcessed;
}

void ProcessNewlyLoadedUObjects()
{
	TArray<FCompiledInDefer*>& Records = GetCompiledInDeferRecords();
	while (GNumCompiledInDeferProcessed < Records.Num())
	{
		// Counted before building, so a class built from inside another's construction is built once.
		const FCompiledInDefer& Record = *Records[GNumCompiledInDeferProcessed++];
		UPackage* Package = CreatePackage(nullptr, Record.PackageName);
		UClass* Class = Record.Register();
		checkf(Class != nullptr && Class == Record.StaticClassFn(), TEXT("class %s builds its own class object"), Record.Name);
		checkf(Class->GetOuter() == Package, TEXT("class %s is in package %s"), Record.Name, Record.PackageName);
		checkf(Record.Name[0] != 0 && Class->GetName() == FString(Record.Name + 1), TEXT("class object of %s is named %s"),
			Record.Name, *Class->GetName());
		Class->GetDefaultObject();
	}
}

namespace UE4CodeGen_Private
{
	void ConstructUFunction(UFunction*& OutFunction, const FFunctionParams& Params)
	{
		checkf(OutFunction == nullptr, TEXT("function %s is built once"), *FString(Params.NameUTF8));
		UClass* Outer = Params.OuterFunc();
		checkf(Outer != nullptr, TEXT("function %s has a class"), *FString(Params.NameUTF8));
		checkf(Params.StructureSize >= 0 && Params.StructureSize < UFunction::NoReturnValueOffset, TEXT("parameters of %s fit in %d bytes"),
			*FString(Params.NameUTF8), int32(UFunction::NoReturnValueOffset));
		UFunction* NewFunction = NewObject<UFunction>(Outer, FName(FString(Params.NameUTF8)), RF_Public | RF_MarkAsNative);
		OutFunction = NewFunction;
		NewFunction->FunctionFlags = Params.FunctionFlags;
		NewFunction->ParmsSize = uint16(Params.StructureSize);
		NewFunction->PropertiesSize = Params.StructureSize;
		NewFunction->MinAlignment = Params.StructureAlignment;
		for (int32 Index = 0; Index < Params.NumProperties; ++Index)
		{
			const FPropertyParams& PropParams = Params.PropertyArray[Index];
			const FName PropName(FString(PropParams.NameUTF8));
			const EObjectFlags PropFlags = RF_Public | RF_MarkAsNative;
			UProperty* NewProp = nullptr;
			int32 NaturalSize = 0;
			switch (PropParams.Flags)
			{
			case EPropertyGenFlags::Int:
				NewProp = NewObject<UIntProperty>(NewFunction, PropName, PropFlags);
				NaturalSize = int32(sizeof(int32));
				break;
			case EPropertyGenFlags::Float:
				NewProp = NewObject<UFloatProperty>(NewFunction, PropName, PropFlags);
				NaturalSize = int32(sizeof(float));
				break;
			case EPropertyGenFlags::Bool:
				NewProp = NewObject<UBoolProperty>(NewFunction, PropName, PropFlags);
				NaturalSize = int32(sizeof(bool));
				break;
			case EPropertyGenFlags::Struct:
			{
				checkf(PropParams.ScriptStructFunc != nullptr, TEXT("struct parameter %s has a struct"), *FString(PropParams.NameUTF8));
				UStructProperty* StructProp = NewObject<UStructProperty>(NewFunction, PropName, PropFlags);
				StructProp->Struct = PropParams.ScriptStructFunc();
				NaturalSize = StructProp->Struct->GetStructureSize();
				NewProp = StructProp;
				break;
			}
			}
			checkf(NewProp != nullptr, TEXT("parameter %s of %s has a known kind"), *FString(PropParams.NameUTF8), *FString(Params.NameUTF8));
			checkf(PropParams.ElementSize == NaturalSize, TEXT("parameter %s of %s has %d bytes, its kind %d"), *FString(PropParams.NameUTF8),
				*FString(Params.NameUTF8), PropParams.ElementSize, NaturalSize);
			NewProp->ElementSize = NaturalSize;
			NewProp->PropertyFlags = PropParams.PropertyFlags;
			NewProp->Offset_Internal = PropParams.Offset;
			NewFunction->AddChild(NewProp);
		}
		NewFunction->Bind();
		NewFunction->StaticLink();
	}

	void ConstructUClass(UClass*& OutClass, const FClassParams& Params)
	{
		if (OutClass != nullptr && OutClass->HasAnyClassFlags(CLASS_Constructed))
		{
			return;
		}
		for (int32 Index = 0; Index < Params.NumDependencySingletons; ++Index)
		{
			Params.DependencySingletonFuncArray[Index]();
		}
		UClass* NewClass = Params.ClassNoRegisterFunc();
		OutClass = NewClass;
		if (NewClass->HasAnyClassFlags(CLASS_Constructed))
		{
			return;
		}
		for (int32 Index = 0; Index < Params.NumFunctions; ++Index)
		{
			UFunction* Function = Params.FunctionLinkArray[Index].CreateFuncPtr();
			checkf(Function->GetOuter() == NewClass, TEXT("function %s belongs to %s"), *Function->GetName(), *NewClass->GetName());
			NewClass->AddChild(Function);
			NewClass->AddFunctionToFunctionMap(Function, Function->GetFName());
		}
		NewClass->ClassFlags = NewClass->ClassFlags | Params.ClassFlags | CLASS_Constructed;
		NewClass->StaticLink();
	}
}
