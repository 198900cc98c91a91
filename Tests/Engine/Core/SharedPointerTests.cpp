/*
 * Exercises the engine's owning pointers, function wrappers and delegates through effects that can
 * be counted: reference counts, call results, live objects and process death. FBase raises
 * GLiveObjects in its constructor and lowers it in its destructor, so a test can tell when a
 * pointer has really destroyed its object. The counter is shared by the tests in this process, so
 * those that read it set it to zero first. The death tests run the misuse in a child process and
 * match the message it prints.
 */
#include <gtest/gtest.h>

#include "CoreMinimal.h"

namespace
{
	int32 GLiveObjects = 0;

	struct FBase
	{
		FBase() { ++GLiveObjects; }
		// Virtual because FDerived objects are also owned, and destroyed, through pointers to
		// FBase.
		virtual ~FBase() { --GLiveObjects; }
		virtual int32 Kind() const { return 0; }
	};

	struct FDerived : FBase
	{
		explicit FDerived(int32 InValue) : Value(InValue) {}
		int32 Kind() const override { return 1; }
		int32 Value;
	};

	// The base class lets an object that a shared pointer already owns hand out further references
	// to itself through AsShared, on the same count.
	struct FSelfAware : public TSharedFromThis<FSelfAware>
	{
		int32 Value = 9;
	};
}

TEST(SharedPointerTest, CountsAndDestroysWithTheLastReference)
{
	GLiveObjects = 0;
	{
		TSharedRef<FDerived> Ref = MakeShared<FDerived>(5);
		EXPECT_EQ(Ref->Value, 5);
		EXPECT_EQ(Ref.GetSharedReferenceCount(), 1);

		TSharedPtr<FBase> Base = Ref;
		// Conversion to the base type shares the count instead of starting a new one, so 1 becomes
		// 2.
		EXPECT_EQ(Ref.GetSharedReferenceCount(), 2);
		EXPECT_EQ(Base->Kind(), 1);
		EXPECT_TRUE(Base == Ref);

		TWeakPtr<FBase> Weak = Base;
		EXPECT_TRUE(Weak.IsValid());
		// Pin makes a temporary strong pointer that is gone at the end of this statement, so it
		// leaves no trace in later counts.
		EXPECT_EQ(Weak.Pin().Get(), Base.Get());

		TSharedPtr<FDerived> Back = StaticCastSharedPtr<FDerived>(Base);
		EXPECT_EQ(Back->Value, 5);
		Back.Reset();
		Base.Reset();
		EXPECT_FALSE(Base.IsValid());
		EXPECT_TRUE(Base == nullptr);
		// Ref still owns the object after Back and Base let go, so it must be alive here.
		EXPECT_EQ(GLiveObjects, 1);

		TSharedRef<FBase> BaseRef = StaticCastSharedRef<FBase>(Ref);
		// Ref and BaseRef make 2: the two reset pointers no longer count, and Weak does not count
		// as an owner.
		EXPECT_EQ(BaseRef.GetSharedReferenceCount(), 2);
	}
	EXPECT_EQ(GLiveObjects, 0);

	// Declared outside the inner scope so that it outlives Owner and can be asked about a
	// destroyed object.
	TWeakPtr<FBase> Dangling;
	{
		TSharedPtr<FBase> Owner = MakeShareable(new FDerived(1));
		Dangling = Owner;
		EXPECT_EQ(GLiveObjects, 1);
	}
	EXPECT_EQ(GLiveObjects, 0);
	EXPECT_FALSE(Dangling.IsValid());
	EXPECT_FALSE(Dangling.Pin().IsValid());
}

TEST(SharedPointerTest, ToSharedRefAsSharedAndHashByIdentity)
{
	TSharedPtr<FSelfAware> Ptr = MakeShareable(new FSelfAware());
	TSharedRef<FSelfAware> Ref = Ptr->AsShared();
	EXPECT_EQ(&Ref.Get(), Ptr.Get());
	EXPECT_EQ(Ptr.GetSharedReferenceCount(), 2);
	EXPECT_EQ(Ptr.ToSharedRef()->Value, 9);

	TSharedPtr<FSelfAware> Other = MakeShared<FSelfAware>();
	EXPECT_TRUE(Ptr != Other);
	// The temporary pointer is built from Ref but leads to the same object, so the hash must
	// depend on the object and not on the pointer instance.
	EXPECT_EQ(GetTypeHash(Ptr), GetTypeHash(TSharedPtr<FSelfAware>(Ref)));

	TSet<TSharedPtr<FSelfAware>> Set;
	Set.Add(Ptr);
	Set.Add(Ref);
	Set.Add(Other);
	// Ptr and Ref lead to one object, so the second Add is a duplicate and three calls leave two
	// elements.
	EXPECT_EQ(Set.Num(), 2);

	TSharedRef<FSelfAware> Moved = MoveTemp(Ref);
	// A moved-from reference stays valid.
	EXPECT_EQ(&Ref.Get(), &Moved.Get());
}

TEST(SharedPointerDeathTest, NullDereferencesStop)
{
	// In this style the child process starts the test binary afresh instead of continuing from a
	// fork, which matters when other threads exist.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	TSharedPtr<FBase> Empty;
	// The expected text is a regular expression, hence the escaped parentheses.
	EXPECT_DEATH((void)Empty.ToSharedRef(), "Assertion failed: IsValid\\(\\)");
	EXPECT_DEATH((void)Empty->Kind(), "Assertion failed: IsValid\\(\\)");
	FSelfAware Unowned;
	EXPECT_DEATH((void)Unowned.AsShared(), "AsShared called on an object no shared pointer owns");
}

TEST(UniquePtrTest, OwnsReleasesAndResets)
{
	GLiveObjects = 0;
	TUniquePtr<FBase> Ptr = MakeUnique<FDerived>(3);
	EXPECT_TRUE(Ptr.IsValid());
	EXPECT_EQ(Ptr->Kind(), 1);
	FBase* Raw = Ptr.Release();
	EXPECT_FALSE(Ptr.IsValid());
	// Release gives up ownership without destroying, so the object lives on until Raw is handed
	// back and Reset is called.
	EXPECT_EQ(GLiveObjects, 1);
	Ptr.Reset(Raw);
	Ptr.Reset();
	EXPECT_EQ(GLiveObjects, 0);
	EXPECT_TRUE(Ptr == nullptr);
}

TEST(FunctionTest, CopyableAndMoveOnlyCallables)
{
	int32 Calls = 0;
	TFunction<int32(int32)> Twice = [&Calls](int32 X) { ++Calls; return X * 2; };
	TFunction<int32(int32)> Copy = Twice;
	EXPECT_EQ(Copy(4), 8);
	EXPECT_EQ(Twice(5), 10);
	// Both wrappers hold a lambda that refers to the same Calls variable, so one call through each
	// gives 2.
	EXPECT_EQ(Calls, 2);
	Copy = nullptr;
	EXPECT_FALSE(Copy);
	EXPECT_TRUE(Twice);

	TUniquePtr<int32> Owned = MakeUnique<int32>(41);
	// A lambda that captures a unique pointer cannot be copied, so it needs the move-only wrapper.
	TUniqueFunction<int32()> Unique = [Owned = MoveTemp(Owned)]() { return *Owned + 1; };
	EXPECT_TRUE(Unique);
	TUniqueFunction<int32()> Moved = MoveTemp(Unique);
	EXPECT_EQ(Moved(), 42);

	// Wrapping an empty function must give an empty wrapper, not a bound one that fails when
	// called.
	TUniqueFunction<void()> FromEmpty = TFunction<void()>();
	EXPECT_FALSE(FromEmpty);
}

TEST(FunctionDeathTest, CallingAnEmptyFunctionStops)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	TFunction<void()> Empty;
	TUniqueFunction<void()> EmptyUnique;
	EXPECT_DEATH(Empty(), "Attempting to call an unbound TFunction!");
	EXPECT_DEATH(EmptyUnique(), "Attempting to call an unbound TUniqueFunction!");
}

namespace
{
	int32 AddOne(int32 X) { return X + 1; }

	struct FCounter
	{
		int32 Total = 0;
		void Add(int32 X) { Total += X; }
		int32 Get() const { return Total; }
	};

	DECLARE_DELEGATE_OneParam(FOnValue, int32);
	DECLARE_DELEGATE_RetVal_OneParam(int32, FTransform, int32);
	DECLARE_DELEGATE_RetVal(int32, FGetter);
}

TEST(DelegateTest, BindsStaticLambdaAndRaw)
{
	FTransform Static = FTransform::CreateStatic(&AddOne);
	EXPECT_EQ(Static.Execute(1), 2);

	FCounter Counter;
	FOnValue Raw = FOnValue::CreateRaw(&Counter, &FCounter::Add);
	EXPECT_TRUE(Raw.ExecuteIfBound(5));
	FGetter Getter = FGetter::CreateRaw(&Counter, &FCounter::Get);
	EXPECT_EQ(Getter.Execute(), 5);

	FOnValue Lambda;
	EXPECT_FALSE(Lambda.IsBound());
	EXPECT_FALSE(Lambda.ExecuteIfBound(1));
	Lambda.BindLambda([&Counter](int32 X) { Counter.Add(X * 10); });
	Lambda.Execute(2);
	// The raw delegate added 5 and the lambda added 2 * 10, which makes 25.
	EXPECT_EQ(Counter.Total, 25);
	Lambda.Unbind();
	EXPECT_FALSE(Lambda.IsBound());
}

TEST(DelegateDeathTest, ExecutingUnboundStops)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	FGetter Unbound;
	EXPECT_DEATH((void)Unbound.Execute(), "Execute called on an unbound delegate");
}
