/*
 * Gives every reflected class its StaticClass() and one uniform way to be constructed, along with
 * the flag enums that describe objects, classes, functions and properties. DECLARE_CLASS declares
 * GetPrivateStaticClass(), and IMPLEMENT_CLASS or IMPLEMENT_INTRINSIC_CLASS defines it: the first
 * call builds the class object through GetPrivateStaticClassBody, later calls return the cached
 * pointer. The name passed along skips the first character of the C++ name, so UPackage is built
 * as "Package". InternalConstructor<TClass> is handed over too; it leads to the class's
 * DefaultConstructorCall, which constructs the object in the memory held by the initializer.
 */
#pragma once

// Flags of objects, classes, functions and properties (at the engine's bit values) and the macros that
// reflected declarations and their generated glue are written with.

#include "CoreTypes.h"

// Forward declarations are enough because the code here uses these types by pointer or reference
// only. Object.h includes this header, so including it back would form a cycle. The macros that
// call X.GetObj() need the complete FObjectInitializer at the place where they are used.
class UObject;
class UClass;
class FObjectInitializer;
struct FFrame;

// The values are single bits, so one object can carry several at once. HasAnyFlags tests them with
// a bitwise and, which means that RF_NoFlags used as a test mask never matches.
enum EObjectFlags : uint32
{
	RF_NoFlags = 0x00000000,
	RF_Public = 0x00000001,
	RF_Standalone = 0x00000002,
	RF_MarkAsNative = 0x00000004,
	RF_Transactional = 0x00000008,
	RF_ClassDefaultObject = 0x00000010,
	RF_ArchetypeObject = 0x00000020,
	RF_Transient = 0x00000040,
};

// Without this overload, A | B on two enumerators would yield a plain integer, which C++ does not
// convert back to the enum implicitly. The result here can go straight into an EObjectFlags
// parameter such as SetFlags. RF_Public | RF_Transient gives 0x41.
inline constexpr EObjectFlags operator|(EObjectFlags A, EObjectFlags B) { return EObjectFlags(uint32(A) | uint32(B)); }

// The unsigned underlying type matters because CLASS_NewerVersionExists occupies bit 31, which
// would be the sign bit of an int32.
enum EClassFlags : uint32
{
	CLASS_None = 0x00000000u,
	CLASS_Abstract = 0x00000001u,
	CLASS_DefaultConfig = 0x00000002u,
	CLASS_Config = 0x00000004u,
	CLASS_Transient = 0x00000008u,
	CLASS_Parsed = 0x00000010u,
	CLASS_MatchedSerializers = 0x00000020u,
	CLASS_ProjectUserConfig = 0x00000040u,
	CLASS_Native = 0x00000080u,
	CLASS_NoExport = 0x00000100u,
	CLASS_NotPlaceable = 0x00000200u,
	CLASS_PerObjectConfig = 0x00000400u,
	CLASS_ReplicationDataIsSetUp = 0x00000800u,
	CLASS_EditInlineNew = 0x00001000u,
	CLASS_CollapseCategories = 0x00002000u,
	CLASS_Interface = 0x00004000u,
	CLASS_CustomConstructor = 0x00008000u,
	CLASS_Const = 0x00010000u,
	CLASS_LayoutChanging = 0x00020000u,
	CLASS_CompiledFromBlueprint = 0x00040000u,
	CLASS_MinimalAPI = 0x00080000u,
	CLASS_RequiredAPI = 0x00100000u,
	CLASS_DefaultToInstanced = 0x00200000u,
	CLASS_TokenStreamAssembled = 0x00400000u,
	CLASS_HasInstancedReference = 0x00800000u,
	CLASS_Hidden = 0x01000000u,
	CLASS_Deprecated = 0x02000000u,
	CLASS_HideDropDown = 0x04000000u,
	CLASS_GlobalUserConfig = 0x08000000u,
	// IMPLEMENT_INTRINSIC_CLASS adds this bit when it builds the class object, so a hand-declared
	// class does not list it in DECLARE_CLASS. As a result the constant StaticClassFlags of such a
	// class can lack a bit that was passed for its class object.
	CLASS_Intrinsic = 0x10000000u,
	CLASS_Constructed = 0x20000000u,
	CLASS_ConfigDoNotCheckDefaults = 0x40000000u,
	CLASS_NewerVersionExists = 0x80000000u,
};

// IMPLEMENT_INTRINSIC_CLASS relies on this to pass StaticClassFlags | CLASS_Intrinsic as an
// EClassFlags argument. For an abstract class that is 0x00000001 | 0x10000000, or 0x10000001.
inline constexpr EClassFlags operator|(EClassFlags A, EClassFlags B) { return EClassFlags(uint32(A) | uint32(B)); }

enum EClassCastFlags : uint64
{
	CASTCLASS_None = 0x0000000000000000,
};

enum EFunctionFlags : uint32
{
	FUNC_None = 0x00000000,
	FUNC_Final = 0x00000001,
	FUNC_RequiredAPI = 0x00000002,
	FUNC_BlueprintAuthorityOnly = 0x00000004,
	FUNC_BlueprintCosmetic = 0x00000008,
	FUNC_Net = 0x00000040,
	FUNC_NetReliable = 0x00000080,
	FUNC_NetRequest = 0x00000100,
	FUNC_Exec = 0x00000200,
	FUNC_Native = 0x00000400,
	FUNC_Event = 0x00000800,
	FUNC_NetResponse = 0x00001000,
	FUNC_Static = 0x00002000,
	FUNC_NetMulticast = 0x00004000,
	FUNC_UbergraphFunction = 0x00008000,
	FUNC_MulticastDelegate = 0x00010000,
	FUNC_Public = 0x00020000,
	FUNC_Private = 0x00040000,
	FUNC_Protected = 0x00080000,
	FUNC_Delegate = 0x00100000,
	FUNC_NetServer = 0x00200000,
	FUNC_HasOutParms = 0x00400000,
	FUNC_HasDefaults = 0x00800000,
	FUNC_NetClient = 0x01000000,
	FUNC_DLLImport = 0x02000000,
	FUNC_BlueprintCallable = 0x04000000,
	FUNC_BlueprintEvent = 0x08000000,
	FUNC_BlueprintPure = 0x10000000,
	FUNC_EditorOnly = 0x20000000,
	FUNC_Const = 0x40000000,
	FUNC_NetValidate = 0x80000000,
	// A mask of all 32 bits, including 0x10 and 0x20, which have no name in this enum. It is
	// therefore not the same as combining the named flags.
	FUNC_AllFlags = 0xFFFFFFFF,
};

inline constexpr EFunctionFlags operator|(EFunctionFlags A, EFunctionFlags B) { return EFunctionFlags(uint32(A) | uint32(B)); }

// Needs 64 bits: the flags from CPF_RepNotify upwards lie beyond bit 31. Code that masks or stores
// these values must stay in uint64, since a cast to uint32 turns CPF_RepNotify (0x100000000) into
// 0 without any error.
enum EPropertyFlags : uint64
{
	CPF_None = 0,
	CPF_Edit = 0x0000000000000001,
	CPF_ConstParm = 0x0000000000000002,
	CPF_BlueprintVisible = 0x0000000000000004,
	CPF_ExportObject = 0x0000000000000008,
	CPF_BlueprintReadOnly = 0x0000000000000010,
	CPF_Net = 0x0000000000000020,
	CPF_EditFixedSize = 0x0000000000000040,
	CPF_Parm = 0x0000000000000080,
	CPF_OutParm = 0x0000000000000100,
	CPF_ZeroConstructor = 0x0000000000000200,
	CPF_ReturnParm = 0x0000000000000400,
	CPF_DisableEditOnTemplate = 0x0000000000000800,
	CPF_Transient = 0x0000000000002000,
	CPF_Config = 0x0000000000004000,
	CPF_DisableEditOnInstance = 0x0000000000010000,
	CPF_EditConst = 0x0000000000020000,
	CPF_GlobalConfig = 0x0000000000040000,
	CPF_InstancedReference = 0x0000000000080000,
	CPF_DuplicateTransient = 0x0000000000200000,
	CPF_SubobjectReference = 0x0000000000400000,
	CPF_SaveGame = 0x0000000001000000,
	CPF_NoClear = 0x0000000002000000,
	CPF_ReferenceParm = 0x0000000008000000,
	CPF_BlueprintAssignable = 0x0000000010000000,
	CPF_Deprecated = 0x0000000020000000,
	CPF_IsPlainOldData = 0x0000000040000000,
	CPF_RepSkip = 0x0000000080000000,
	CPF_RepNotify = 0x0000000100000000,
	CPF_Interp = 0x0000000200000000,
	CPF_NonTransactional = 0x0000000400000000,
	CPF_EditorOnly = 0x0000000800000000,
	CPF_NoDestructor = 0x0000001000000000,
	CPF_AutoWeak = 0x0000004000000000,
	CPF_ContainsInstancedReference = 0x0000008000000000,
	CPF_AssetRegistrySearchable = 0x0000010000000000,
	CPF_SimpleDisplay = 0x0000020000000000,
	CPF_AdvancedDisplay = 0x0000040000000000,
	CPF_Protected = 0x0000080000000000,
	CPF_BlueprintCallable = 0x0000100000000000,
	CPF_BlueprintAuthorityOnly = 0x0000200000000000,
	CPF_TextExportTransient = 0x0000400000000000,
	CPF_NonPIEDuplicateTransient = 0x0000800000000000,
	CPF_ExposeOnSpawn = 0x0001000000000000,
	CPF_PersistentInstance = 0x0002000000000000,
	CPF_UObjectWrapper = 0x0004000000000000,
	CPF_HasGetValueTypeHash = 0x0008000000000000,
	CPF_NativeAccessSpecifierPublic = 0x0010000000000000,
	CPF_NativeAccessSpecifierProtected = 0x0020000000000000,
	CPF_NativeAccessSpecifierPrivate = 0x0040000000000000,
	CPF_SkipSerialization = 0x0080000000000000,
};

// Combines in uint64 so that the high flags survive. CPF_Parm | CPF_OutParm is 0x180, and adding
// CPF_ReturnParm makes it 0x580.
inline constexpr EPropertyFlags operator|(EPropertyFlags A, EPropertyFlags B) { return EPropertyFlags(uint64(A) | uint64(B)); }

// Markers read by the header tool; they expand to nothing.
#define UCLASS(...)
#define UFUNCTION(...)
#define UPROPERTY(...)

// The generated header defines one body macro per class, named after the file and the line of the
// class's GENERATED_BODY() (CURRENT_FILE_ID comes from that generated header).
#define BODY_MACRO_COMBINE_INNER(A, B, C, D) A##B##C##D
#define BODY_MACRO_COMBINE(A, B, C, D) BODY_MACRO_COMBINE_INNER(A, B, C, D)
#define GENERATED_BODY_LEGACY(...) BODY_MACRO_COMBINE(CURRENT_FILE_ID, _, __LINE__, _GENERATED_BODY_LEGACY);
// The line number is part of the macro name, so adding or removing a line above GENERATED_BODY()
// in a header makes it look for a different macro. The generated header has to be regenerated to
// match.
#define GENERATED_BODY(...) BODY_MACRO_COMBINE(CURRENT_FILE_ID, _, __LINE__, _GENERATED_BODY);
// Its arguments are dropped. __LINE__ still gives the line where this macro is used, so the extra
// level of expansion does not disturb the name.
#define GENERATED_UCLASS_BODY(...) GENERATED_BODY_LEGACY()

#define NO_API
#define COREUOBJECT_API
#define ENGINE_API
#define COMPILED_IN_FLAGS(TStaticFlags) (TStaticFlags)

// Native entry of a reflected function: reads its parameters from the frame, calls, stores any result.
#define RESULT_DECL void* const Z_Param__Result
// Static, so that its address is an ordinary function pointer that fits FNativeFuncPtr; the object
// arrives as Context instead of this. The parameter list has to stay in step with that typedef.
#define DECLARE_FUNCTION(func) static void func(UObject* Context, FFrame& Stack, RESULT_DECL)
// Leaves out static, which C++ does not allow on a member definition outside the class. Context
// and the result pointer may go unused, for example in a static function without a return value,
// hence the attributes that silence the warning.
#define DEFINE_FUNCTION(func) void func([[maybe_unused]] UObject* Context, FFrame& Stack, [[maybe_unused]] RESULT_DECL)

// Declares the class object, its base and the boilerplate every reflected class carries.
#define DECLARE_CLASS(TClass, TSuperClass, TStaticFlags, TStaticCastFlags, TPackage, TRequiredAPI) \
private: \
	TClass& operator=(TClass&&) = delete; \
	TClass& operator=(const TClass&) = delete; \
	TClass(TClass&&) = delete; \
	TClass(const TClass&) = delete; \
	TRequiredAPI static UClass* GetPrivateStaticClass(); \
public: \
	typedef TSuperClass Super; \
	typedef TClass ThisClass; \
	static constexpr EClassFlags StaticClassFlags = EClassFlags(TStaticFlags); \
	static constexpr EClassCastFlags StaticClassCastFlags = EClassCastFlags(TStaticCastFlags); \
	inline static UClass* StaticClass() { return GetPrivateStaticClass(); } \
	inline static const TCHAR* StaticPackage() { return TPackage; }

// How the class object constructs an instance in memory that StaticConstructObject_Internal provides.
#define DEFINE_DEFAULT_OBJECT_INITIALIZER_CONSTRUCTOR_CALL(TClass) \
	static void DefaultConstructorCall(const FObjectInitializer& X) { ::new (X.GetObj()) TClass(X); }

// For GENERATED_BODY(): the class's FObjectInitializer constructor when it has one, else its default one.
#define DEFINE_DEFAULT_CONSTRUCTOR_CALL(TClass) \
	template <typename T = TClass> \
	static void DefaultConstructorCall(const FObjectInitializer& X) \
	{ \
		if constexpr (requires(const FObjectInitializer& I) { T(I); }) \
		{ \
			::new (X.GetObj()) T(X); \
		} \
		else \
		{ \
			::new (X.GetObj()) T(); \
		} \
	}

// A constructor has no address, so this wrapper supplies the function pointer that
// GetPrivateStaticClassBody takes for creating instances.
template <class TClass>
void InternalConstructor(const FObjectInitializer& X)
{
	// Works for both forms of DefaultConstructorCall. In the templated form T defaults to TClass,
	// so no argument is needed here, and because the constructor test depends on T, a missing
	// FObjectInitializer constructor selects the default one instead of failing to compile.
	TClass::DefaultConstructorCall(X);
}

// Defines StaticClass() of a class whose glue the header tool wrote.
#define IMPLEMENT_CLASS(TClass, TClassCrc) \
	UClass* TClass::GetPrivateStaticClass() \
	{ \
		static UClass* PrivateStaticClass = nullptr; \
		if (!PrivateStaticClass) \
		{ \
			GetPrivateStaticClassBody(StaticPackage(), &TEXT(#TClass)[1], PrivateStaticClass, &TClass::StaticRegisterNatives##TClass, \
				sizeof(TClass), alignof(TClass), TClass::StaticClassFlags, &InternalConstructor<TClass>, &TClass::Super::StaticClass); \
		} \
		return PrivateStaticClass; \
	}

// Defines StaticClass() of a class the engine declares by hand (no generated glue, no native entries).
#define IMPLEMENT_INTRINSIC_CLASS(TClass) \
	UClass* TClass::GetPrivateStaticClass() \
	{ \
		static UClass* PrivateStaticClass = nullptr; \
		if (!PrivateStaticClass) \
		{ \
			GetPrivateStaticClassBody(StaticPackage(), &TEXT(#TClass)[1], PrivateStaticClass, nullptr, \
				sizeof(TClass), alignof(TClass), TClass::StaticClassFlags | CLASS_Intrinsic, &InternalConstructor<TClass>, &TClass::Super::StaticClass); \
		} \
		return PrivateStaticClass; \
	}
