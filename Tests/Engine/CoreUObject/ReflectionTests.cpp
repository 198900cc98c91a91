/*
 * Checks the runtime type data built for two test libraries and calls their functions through it.
 * SetUp makes sure the classes are built and clears the call log; a test then finds a UFunction by
 * name, fills an FFunctionParmBlock, calls it and compares both the block and GTestLibraryLog,
 * where the native functions leave what they received. Two tests go one level lower and build the
 * FFrame by hand, to control where out values go and to misuse it on purpose. GTestLibraryLog is
 * shared by all tests in the process.
 */
#include <gtest/gtest.h>

#include "Kismet/BlueprintFunctionLibrary.h"
#include "TestBPLibrary.h"
#include "UObject/Class.h"
#include "UObject/FunctionParmBlock.h"
#include "UObject/Package.h"
#include "UObject/Stack.h"
#include "UObject/UnrealType.h"
#include "UObject/UObjectGlobals.h"

// Readable failure output for names and paths.
inline void PrintTo(const FString& String, std::ostream* Out)
{
	// The stream takes narrow characters, so those outside ASCII are shown as question marks.
	for (const TCHAR* Char = *String; *Char; ++Char)
	{
		*Out << (*Char < 128 ? char(*Char) : '?');
	}
}

namespace
{
	// The flags common to the public static functions in these tests; each expected value adds its
	// own to them.
	constexpr EFunctionFlags StaticPublic = FUNC_Final | FUNC_Native | FUNC_Static | FUNC_Public;
	constexpr EPropertyFlags InParm = CPF_Parm | CPF_NativeAccessSpecifierPublic;
	constexpr EPropertyFlags OutParm = CPF_Parm | CPF_OutParm | CPF_NativeAccessSpecifierPublic;
	// A return value is also marked as an out parameter, so code that looks for out parameters
	// must test for this flag to tell the two apart.
	constexpr EPropertyFlags ReturnParm = CPF_Parm | CPF_OutParm | CPF_ReturnParm | CPF_NativeAccessSpecifierPublic;

	// Gives both sides of a comparison the same type, so a failure prints readable text. FString
	// equality ignores ASCII case, and so do these checks.
	FString ToString(const TCHAR* Text) { return FString(Text); }

	class ReflectionTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Classes that are already built are left alone, so this can run before each test.
			ProcessNewlyLoadedUObjects();
			// Constructions is deliberately not cleared: default objects are built once per
			// process, and tests expect that count to be 1 whatever ran before. Other fields keep
			// their values from the last call.
			GTestLibraryLog.Calls = 0;
			GTestLibraryLog.Count = 0;
			Class = UTestBPLibrary::StaticClass();
		}

		UFunction* Function(const TCHAR* Name) const
		{
			UFunction* Found = Class->FindFunctionByName(FName(Name));
			// ASSERT_NE needs a function that returns void, so a missing function is reported here
			// but does not end the test. Callers that go on to use the pointer directly check it
			// again.
			EXPECT_NE(Found, nullptr) << testing::PrintToString(FString(Name));
			return Found;
		}

		UClass* Class = nullptr;
	};
}

TEST_F(ReflectionTest, RecordsEachGeneratedClassBeforeStartUpAndBuildsItOnce)
{
	TArray<FString> Recorded;
	for (int32 Index = 0; Index < FCompiledInDefer::GetNumRecorded(); ++Index)
	{
		const FCompiledInDefer& Record = FCompiledInDefer::GetRecorded(Index);
		EXPECT_EQ(FString(Record.GetPackageName()), ToString(TEXT("/Script/CoreUObjectTests")));
		Recorded.Add(FString(Record.GetName()));
	}
	// Stops the test if the count is wrong, because the next lines index the array.
	ASSERT_EQ(Recorded.Num(), 2);
	EXPECT_EQ(Recorded[0], ToString(TEXT("UTestBPLibrary")));
	EXPECT_EQ(Recorded[1], ToString(TEXT("UTestPlainLibrary")));
	EXPECT_EQ(FCompiledInDefer::GetNumProcessed(), 2);

	UObject* DefaultObject = Class->GetDefaultObject(false);
	// The second call must change nothing: the same number of object slots, the same default
	// object and still one construction.
	const int32 Slots = GetNumObjectSlots();
	ProcessNewlyLoadedUObjects();
	EXPECT_EQ(GetNumObjectSlots(), Slots);
	EXPECT_EQ(Class->GetDefaultObject(false), DefaultObject);
	EXPECT_EQ(GTestLibraryLog.Constructions, 1);
}

TEST_F(ReflectionTest, BuildsPackageClassSuperClassesAndDefaultObject)
{
	// The full path is looked up with no outer object. Further down the class is also found by its
	// short name across all packages, and both ways must give the same object.
	UPackage* Package = FindObject<UPackage>(nullptr, TEXT("/Script/CoreUObjectTests"));
	ASSERT_NE(Package, nullptr);
	EXPECT_EQ(FindObject<UClass>(nullptr, TEXT("/Script/CoreUObjectTests.TestBPLibrary")), Class);
	EXPECT_EQ(FindObject<UClass>(ANY_PACKAGE, TEXT("TestBPLibrary")), Class);
	// The reflected name drops the U prefix of the C++ class, while the start-up record keeps it.
	EXPECT_EQ(Class->GetName(), ToString(TEXT("TestBPLibrary")));
	EXPECT_EQ(Class->GetOuter(), Package);
	// A class is itself an object, and its class is UClass.
	EXPECT_EQ(Class->GetClass(), UClass::StaticClass());
	EXPECT_TRUE(Class->HasAllClassFlags(CLASS_Native | CLASS_Constructed));
	EXPECT_FALSE(Class->HasAnyClassFlags(CLASS_Abstract));

	// Walks up the chain from the test library to the function library and UObject, which has no
	// parent. Each step is asserted because the next one uses the pointer.
	UClass* Library = Class->GetSuperClass();
	ASSERT_EQ(Library, UBlueprintFunctionLibrary::StaticClass());
	EXPECT_EQ(Library->GetPathName(), ToString(TEXT("/Script/Engine.BlueprintFunctionLibrary")));
	EXPECT_TRUE(Library->HasAnyClassFlags(CLASS_Abstract));
	UClass* Object = Library->GetSuperClass();
	ASSERT_EQ(Object, UObject::StaticClass());
	EXPECT_EQ(Object->GetPathName(), ToString(TEXT("/Script/CoreUObject.Object")));
	EXPECT_EQ(Object->GetSuperClass(), nullptr);

	UObject* DefaultObject = Class->GetDefaultObject(false);
	ASSERT_NE(DefaultObject, nullptr);
	EXPECT_EQ(DefaultObject->GetClass(), Class);
	EXPECT_TRUE(DefaultObject->HasAnyFlags(RF_ClassDefaultObject));
	// The default object sits in the package beside its class, under the class name with Default__
	// in front.
	EXPECT_EQ(DefaultObject->GetPathName(), ToString(TEXT("/Script/CoreUObjectTests.Default__TestBPLibrary")));
	EXPECT_EQ(GTestLibraryLog.Constructions, 1);
	EXPECT_TRUE(GTestLibraryLog.bConstructedWithClass);

	// A class without a constructor of its own gets one that takes the initializer.
	UObject* PlainDefault = UTestPlainLibrary::StaticClass()->GetDefaultObject(false);
	ASSERT_NE(PlainDefault, nullptr);
	EXPECT_EQ(PlainDefault->GetClass(), UTestPlainLibrary::StaticClass());
}

TEST_F(ReflectionTest, FunctionsCarryTheFlagsTheirDeclarationsGive)
{
	struct FCase
	{
		UClass* Owner;
		const TCHAR* Name;
		EFunctionFlags Flags;
	};
	// One row for each kind of declaration: out parameters, defaults, pure, plain and protected.
	// Hidden spells its flags out because Protected takes the place of Public there.
	const FCase Cases[] = {
		{Class, TEXT("Mix"), StaticPublic | FUNC_BlueprintCallable | FUNC_HasOutParms},
		{Class, TEXT("Accumulate"), StaticPublic | FUNC_BlueprintCallable | FUNC_HasDefaults},
		{Class, TEXT("Blend"), StaticPublic | FUNC_BlueprintCallable | FUNC_HasDefaults},
		{Class, TEXT("Twice"), StaticPublic | FUNC_BlueprintCallable | FUNC_BlueprintPure},
		{Class, TEXT("Touch"), StaticPublic | FUNC_BlueprintCallable},
		{UTestPlainLibrary::StaticClass(), TEXT("IsPositive"), StaticPublic | FUNC_BlueprintCallable},
		{UTestPlainLibrary::StaticClass(), TEXT("Hidden"), FUNC_Final | FUNC_Native | FUNC_Static | FUNC_Protected | FUNC_BlueprintCallable},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::PrintToString(FString(Case.Name)));
		UFunction* Found = Case.Owner->FindFunctionByName(FName(Case.Name));
		ASSERT_NE(Found, nullptr);
		// The whole value is compared, so an extra flag fails as surely as a missing one.
		EXPECT_EQ(uint32(Found->FunctionFlags), uint32(Case.Flags));
		EXPECT_EQ(Found->GetOuter(), Case.Owner);
		EXPECT_EQ(Found->GetOwnerClass(), Case.Owner);
		EXPECT_NE(Found->GetNativeFunc(), nullptr);
	}
	// IsPositive belongs to the other library, so looking it up on this class must find nothing.
	EXPECT_EQ(Class->FindFunctionByName(FName(TEXT("IsPositive"))), nullptr);
	EXPECT_EQ(Class->FindFunctionByName(FName(TEXT("Missing"))), nullptr);
}

TEST_F(ReflectionTest, ParametersFollowDeclarationOrderWithTheirFlagsAndOffsets)
{
	UFunction* Mix = Function(TEXT("Mix"));
	ASSERT_NE(Mix, nullptr);
	struct FExpected
	{
		const TCHAR* Name;
		UClass* Kind;
		EPropertyFlags Flags;
		int32 Size;
	};
	// The order matters, because the loop walks the function's linked list of children alongside
	// this table. A vector takes 12 bytes for its three floats, and the return value comes last.
	const FExpected Expected[] = {
		{TEXT("Count"), UIntProperty::StaticClass(), InParm, 4},
		{TEXT("Scale"), UFloatProperty::StaticClass(), InParm, 4},
		{TEXT("Offset"), UStructProperty::StaticClass(), InParm, 12},
		{TEXT("bWasPositive"), UBoolProperty::StaticClass(), OutParm, 1},
		{TEXT("Half"), UFloatProperty::StaticClass(), OutParm, 4},
		{TEXT("Moved"), UStructProperty::StaticClass(), OutParm, 12},
		{TEXT("ReturnValue"), UFloatProperty::StaticClass(), ReturnParm, 4},
	};
	UField* Child = Mix->Children;
	int32 PreviousEnd = 0;
	for (const FExpected& Parm : Expected)
	{
		ASSERT_NE(Child, nullptr);
		UProperty* Property = Cast<UProperty>(Child);
		ASSERT_NE(Property, nullptr);
		EXPECT_EQ(Property->GetName(), ToString(Parm.Name));
		EXPECT_EQ(Property->GetClass(), Parm.Kind);
		EXPECT_EQ(uint64(Property->PropertyFlags), uint64(Parm.Flags)) << testing::PrintToString(Property->GetName());
		EXPECT_EQ(Property->ElementSize, Parm.Size);
		// Offsets may leave gaps for alignment but may not overlap. A bool that ends at byte 21,
		// for example, can be followed by a float at 24.
		EXPECT_GE(Property->GetOffset_ForUFunction(), PreviousEnd);
		PreviousEnd = Property->GetOffset_ForUFunction() + Property->ElementSize;
		EXPECT_EQ(Mix->FindPropertyByName(FName(Parm.Name)), Property);
		Child = Child->Next;
	}
	// The list must end here, which rules out parameters beyond those in the table.
	EXPECT_EQ(Child, nullptr);
	// The return value is counted too: three inputs, three outputs and one result.
	EXPECT_EQ(Mix->NumParms, 7);
	// The block may be larger than the end of the last parameter, but not smaller.
	EXPECT_LE(PreviousEnd, int32(Mix->ParmsSize));
	EXPECT_EQ(Mix->ReturnValueOffset, Mix->GetReturnProperty()->GetOffset_ForUFunction());

	UStructProperty* Offset = Cast<UStructProperty>(Mix->FindPropertyByName(FName(TEXT("Offset"))));
	ASSERT_NE(Offset, nullptr);
	EXPECT_EQ(Offset->Struct, TBaseStructure<FVector>::Get());
	EXPECT_EQ(Offset->Struct->GetPathName(), ToString(TEXT("/Script/CoreUObject.Vector")));
	// A colon separates the class from the function inside it; the other steps in the path use
	// dots.
	EXPECT_EQ(Offset->GetPathName(), ToString(TEXT("/Script/CoreUObjectTests.TestBPLibrary:Mix.Offset")));
	EXPECT_EQ(FindObject<UFunction>(nullptr, TEXT("/Script/CoreUObjectTests.TestBPLibrary:Mix")), Mix);
	// With the class given as outer object, the function's short name is enough.
	EXPECT_EQ(FindObject<UFunction>(Class, TEXT("Mix")), Mix);

	UFunction* Touch = Function(TEXT("Touch"));
	ASSERT_NE(Touch, nullptr);
	EXPECT_EQ(Touch->Children, nullptr);
	EXPECT_EQ(Touch->NumParms, 0);
	EXPECT_EQ(Touch->ParmsSize, 0);
	// A special value is needed because 0 is a valid offset for a return value.
	EXPECT_EQ(Touch->ReturnValueOffset, UFunction::NoReturnValueOffset);
}

TEST_F(ReflectionTest, CallByNameReadsInsAndWritesOutsAndTheResultIntoTheBlock)
{
	struct FCase
	{
		int32 Count;
		float Scale;
		bool bWasPositive;
		// Count times Scale in both rows: 3 * 1.5 is 4.5 and -2 * 2 is -4. The rows differ in sign
		// so that bWasPositive is seen both ways.
		float Result;
	};
	// The out bool starts opposite to its result, so a missing write shows.
	const FCase Cases[] = {{3, 1.5f, true, 4.5f}, {-2, 2.0f, false, -4.0f}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Count);
		// A new block for each row, so no value from the last call can pass for a result.
		FFunctionParmBlock Parms(Function(TEXT("Mix")));
		Parms.Set<int32>(FName(TEXT("Count")), Case.Count);
		Parms.Set<float>(FName(TEXT("Scale")), Case.Scale);
		Parms.Set<FVector>(FName(TEXT("Offset")), FVector(1.0f, 2.0f, 3.0f));
		Parms.Set<bool>(FName(TEXT("bWasPositive")), !Case.bWasPositive);
		Parms.Call();

		EXPECT_EQ(GTestLibraryLog.Count, Case.Count);
		EXPECT_EQ(GTestLibraryLog.Scale, Case.Scale);
		EXPECT_EQ(GTestLibraryLog.Offset, FVector(1.0f, 2.0f, 3.0f));
		EXPECT_EQ(Parms.Get<bool>(FName(TEXT("bWasPositive"))), Case.bWasPositive);
		EXPECT_EQ(Parms.Get<float>(FName(TEXT("Half"))), Case.Result / 2.0f);
		// For the first row this is (1, 2, 3) plus 4.5 in each component, or (5.5, 6.5, 7.5). Such
		// values are exact in binary, so plain equality works.
		EXPECT_EQ(Parms.Get<FVector>(FName(TEXT("Moved"))), FVector(1.0f, 2.0f, 3.0f) + FVector(Case.Result));
		EXPECT_EQ(Parms.Get<float>(FName(TEXT("ReturnValue"))), Case.Result);
	}
	// SetUp cleared the counter, so two rows mean two calls.
	EXPECT_EQ(GTestLibraryLog.Calls, 2);
}

TEST_F(ReflectionTest, CallByNameWorksForEveryShapeOfFunction)
{
	FFunctionParmBlock Twice(Function(TEXT("Twice")));
	Twice.Set<int32>(FName(TEXT("Value")), 21);
	Twice.Call(Class->GetDefaultObject());
	EXPECT_EQ(Twice.Get<int32>(FName(TEXT("ReturnValue"))), 42);

	// A script's bool is any non-zero byte.
	FFunctionParmBlock Accumulate(Function(TEXT("Accumulate")));
	Accumulate.Set<int32>(FName(TEXT("Amount")), 5);
	*Accumulate.FindParmChecked(FName(TEXT("bNegate")))->ContainerPtrToValuePtr<uint8>(Accumulate.GetData()) = 0x02;
	Accumulate.Call();
	// The byte 0x02 must arrive as true, which turns the amount 5 into the -5 seen below.
	EXPECT_TRUE(GTestLibraryLog.bNegate);
	EXPECT_EQ(GTestLibraryLog.Count, -5);

	// Touch has no parameters, so there is no block to pass.
	Class->GetDefaultObject()->ProcessEvent(Function(TEXT("Touch")), nullptr);

	FFunctionParmBlock IsPositive(UTestPlainLibrary::StaticClass()->FindFunctionByName(FName(TEXT("IsPositive"))));
	IsPositive.Set<float>(FName(TEXT("Value")), 0.5f);
	IsPositive.Call();
	EXPECT_TRUE(IsPositive.Get<bool>(FName(TEXT("ReturnValue"))));
	// Twice, Accumulate, Touch and IsPositive ran once each.
	EXPECT_EQ(GTestLibraryLog.Calls, 4);
}

TEST_F(ReflectionTest, UnsuppliedOutParametersUseTheEntrysTemporaries)
{
	UFunction* Mix = Function(TEXT("Mix"));
	ASSERT_NE(Mix, nullptr);
	FFunctionParmBlock Parms(Mix);
	Parms.Set<int32>(FName(TEXT("Count")), 4);
	Parms.Set<float>(FName(TEXT("Scale")), 0.5f);
	Parms.Set<FVector>(FName(TEXT("Offset")), FVector(1.0f, 1.0f, 1.0f));
	// Sentinels in the block's out slots: an unsupplied out parameter must not reach them.
	Parms.Set<bool>(FName(TEXT("bWasPositive")), false);
	// The function would write 1 here if it used the block, so -7 still being there afterwards
	// proves that it did not.
	Parms.Set<float>(FName(TEXT("Half")), -7.0f);
	Parms.Set<FVector>(FName(TEXT("Moved")), FVector(-7.0f));

	// Only Half is supplied, to a variable of the caller's outside the block.
	float CallersHalf = 0.0f;
	// Each record ties an out parameter to the address that receives it, and the final null ends
	// the list. CallersHalf must stay alive until the call is over.
	FOutParmRec HalfRec{Mix->FindPropertyByName(FName(TEXT("Half"))), reinterpret_cast<uint8*>(&CallersHalf), nullptr};
	// Inputs come from the block, but out addresses come from the list, which names Half alone.
	FFrame Stack(Class->GetDefaultObject(), Mix, Parms.GetData(), &HalfRec);
	float Result = 0.0f;
	// The result goes to the address passed here and not into the block's ReturnValue slot, which
	// is why that slot is still 0 below.
	Mix->Invoke(Class->GetDefaultObject(), Stack, &Result);

	EXPECT_EQ(GTestLibraryLog.Calls, 1);
	EXPECT_EQ(GTestLibraryLog.Count, 4);
	EXPECT_EQ(Result, 2.0f);
	// 4 * 0.5 gives the result 2, and half of it reaches the caller's variable.
	EXPECT_EQ(CallersHalf, 1.0f);
	// Count is 4, so a write to this slot would have made it true.
	EXPECT_FALSE(Parms.Get<bool>(FName(TEXT("bWasPositive"))));
	EXPECT_EQ(Parms.Get<float>(FName(TEXT("Half"))), -7.0f);
	EXPECT_EQ(Parms.Get<FVector>(FName(TEXT("Moved"))), FVector(-7.0f));
	EXPECT_EQ(Parms.Get<float>(FName(TEXT("ReturnValue"))), 0.0f);
}

using ReflectionDeathTest = ReflectionTest;

// Google Test runs suites whose names end in DeathTest before the others, which is why the fixture
// has a second name.
TEST_F(ReflectionDeathTest, FrameMisuseStopsTheProgram)
{
	// The child process runs this test again from the start, SetUp included, so the function
	// pointers and blocks below exist there as well.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	UFunction* Twice = Function(TEXT("Twice"));
	UFunction* Mix = Function(TEXT("Mix"));
	FFunctionParmBlock TwiceParms(Twice);
	FFunctionParmBlock MixParms(Mix);

	// Twice takes a single parameter, so the second read goes past the end of the list.
	EXPECT_DEATH(
		{
			FFrame Stack(nullptr, Twice, TwiceParms.GetData());
			int32 Value = 0;
			Stack.StepCompiledIn<UIntProperty>(&Value);
			Stack.StepCompiledIn<UIntProperty>(&Value);
		},
		"reads no more than its 1 parameters");
	// Finishing after Count leaves parameters unread, and the message names the first of them.
	EXPECT_DEATH(
		{
			FFrame Stack(nullptr, Mix, MixParms.GetData());
			int32 Count = 0;
			Stack.StepCompiledIn<UIntProperty>(&Count);
			Stack.Finish();
		},
		"parameter Scale of Mix is read before P_FINISH");
	// Reading must use the property type that was declared, even though an int32 and a float have
	// the same size.
	EXPECT_DEATH(
		{
			FFrame Stack(nullptr, Twice, TwiceParms.GetData());
			float Value = 0.0f;
			Stack.StepCompiledIn<UFloatProperty>(&Value);
		},
		"parameter Value of Twice is a IntProperty, read as a FloatProperty");
	// A function that returns a value cannot be invoked without an address to put it in.
	EXPECT_DEATH(
		{
			FFrame Stack(nullptr, Twice, TwiceParms.GetData());
			Twice->Invoke(nullptr, Stack, nullptr);
		},
		"Twice is given a return slot");
	EXPECT_DEATH(NewObject<UBlueprintFunctionLibrary>(nullptr), "class BlueprintFunctionLibrary is abstract");
	// Both types take four bytes, so a check of the size alone would let this through; the block
	// has to compare types.
	EXPECT_DEATH(MixParms.Set<int32>(FName(TEXT("Scale")), 1), "parameter Scale of Mix is a float, used as a IntProperty");
}
