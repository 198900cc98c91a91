/*
 * Exercises the array, map and set containers and the type hashes, checking what each call returns
 * (indices, removal counts, references) as well as the contents it leaves. Each test builds its
 * own containers, but the steps inside a test work on what the step before left, so their order
 * matters. Out-of-range and missing-key accesses end the process and are covered by death tests.
 */
#include <gtest/gtest.h>

#include "CoreMinimal.h"

TEST(TArrayTest, AddInsertRemoveAndSearch)
{
	TArray<int32> A{3, 1, 3, 2, 3};
	EXPECT_EQ(A.Num(), 5);
	EXPECT_EQ(A.Add(7), 5);
	EXPECT_EQ(A.Emplace(8), 6);
	EXPECT_EQ(A.Find(3), 0);
	EXPECT_EQ(A.Find(42), INDEX_NONE);
	EXPECT_TRUE(A.Contains(7));
	EXPECT_EQ(A.Last(), 8);

	// Remove takes every equal element.
	EXPECT_EQ(A.Remove(3), 3);
	EXPECT_EQ(A, (TArray<int32>{1, 2, 7, 8}));
	EXPECT_EQ(A.Remove(3), 0);

	// An element of the array itself: removal shifts the elements under the reference.
	TArray<int32> Own{1, 2, 1, 3, 1};
	// Slot 0 holds 1. If the comparison still read that slot after 2 had moved into it, the later
	// 1s would no longer match and the count would fall short of 3.
	EXPECT_EQ(Own.Remove(Own[0]), 3);
	EXPECT_EQ(Own, (TArray<int32>{2, 3}));

	EXPECT_EQ(A.Insert(5, 0), 0);
	A.Insert(6, A.Num());
	EXPECT_EQ(A, (TArray<int32>{5, 1, 2, 7, 8, 6}));
	A.RemoveAt(1);
	EXPECT_EQ(A, (TArray<int32>{5, 2, 7, 8, 6}));
	EXPECT_EQ(A.RemoveAll([](int32 V) { return V % 2 == 0; }), 3);
	EXPECT_EQ(A, (TArray<int32>{5, 7}));
	EXPECT_FALSE(A.IsValidIndex(2));
	EXPECT_FALSE(A.IsValidIndex(-1));

	A.Reset();
	EXPECT_TRUE(A.IsEmpty());
}

TEST(TArrayTest, ZeroedGrowthAndRangeFor)
{
	TArray<uint8> Bytes;
	Bytes.Add(0xAA);
	// Returns the index of the first new element: one byte was present, so 1.
	EXPECT_EQ(Bytes.AddZeroed(3), 1);
	Bytes.SetNumZeroed(6);
	ASSERT_EQ(Bytes.Num(), 6);
	for (int32 I = 1; I < 6; ++I)
	{
		EXPECT_EQ(Bytes[I], 0) << I;
	}
	Bytes.SetNum(2);
	int32 Sum = 0;
	for (uint8 B : Bytes)
	{
		Sum += B;
	}
	EXPECT_EQ(Sum, 0xAA);
	EXPECT_EQ(Bytes.GetData()[0], 0xAA);

	TArray<FString> Names;
	Names.Add(TEXT("b"));
	Names.Add(TEXT("A"));
	Names.Sort();
	EXPECT_EQ(Names[0].GetStdString(), L"A");
}

TEST(TArrayDeathTest, OutOfRangeIndexStops)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	TArray<int32> A{1, 2};
	EXPECT_DEATH((void)A[2], "Array index out of bounds: 2 from an array of size 2");
	EXPECT_DEATH(A.RemoveAt(5), "Assertion failed: ");
	// A count whose sum with the index passes the int32 range is still out of range.
	EXPECT_DEATH(A.RemoveAt(1, 0x7FFFFFFF), "Assertion failed: .*Count <= Num\\(\\) - Index");
}

TEST(TMapTest, AddReplacesFindOrAddAndRemove)
{
	TMap<int32, FString> Map;
	Map.Add(1, TEXT("one"));
	FString& Replaced = Map.Add(1, TEXT("uno"));
	EXPECT_EQ(Map.Num(), 1);
	EXPECT_EQ(Replaced.GetStdString(), L"uno");

	FString& Fresh = Map.FindOrAdd(2);
	EXPECT_TRUE(Fresh.IsEmpty());
	Fresh = TEXT("two");
	EXPECT_EQ(Map.FindChecked(2).GetStdString(), L"two");
	EXPECT_EQ(Map.Find(3), nullptr);
	EXPECT_FALSE(Map.Contains(3));
	// A missing key gives a default value and must not be inserted; the count of 1 after key 1 is
	// removed confirms that key 3 never got in.
	EXPECT_EQ(Map.FindRef(3).GetStdString(), L"");

	TMap<int32, int32> Counts;
	EXPECT_EQ(Counts.FindOrAdd(5), 0);
	Counts.Add(6);
	EXPECT_EQ(Counts.FindChecked(6), 0);

	EXPECT_EQ(Map.Remove(1), 1);
	EXPECT_EQ(Map.Remove(1), 0);
	EXPECT_EQ(Map.Num(), 1);
	Map.Empty();
	EXPECT_EQ(Map.Num(), 0);
}

TEST(TMapTest, ReferencesSurviveLaterInsertions)
{
	TMap<int32, int32> Map;
	int32* First = &Map.FindOrAdd(0);
	*First = 100;
	for (int32 I = 1; I < 1000; ++I)
	{
		Map.Add(I, I);
	}
	// The pointer was taken before 999 insertions, so growth must not relocate stored values;
	// removing another key must not either.
	EXPECT_EQ(First, Map.Find(0));
	EXPECT_EQ(*First, 100);
	Map.Remove(500);
	EXPECT_EQ(First, Map.Find(0));

	// Iteration in insertion order, pairs mutable through the range.
	int32 Expected = 0;
	for (TPair<int32, int32>& Pair : Map)
	{
		// Key 500 was removed above, so the expected key steps from 499 to 501.
		if (Expected == 500)
		{
			++Expected;
		}
		EXPECT_EQ(Pair.Key, Expected);
		Pair.Value = -Pair.Key;
		++Expected;
	}
	EXPECT_EQ(Map.FindChecked(999), -999);

	TMap<int32, int32> Copy = Map;
	// Replaces the value in the copy only, and as key 0 already exists there both maps keep the
	// same count.
	Copy.Add(0, 7);
	EXPECT_EQ(Map.FindChecked(0), 0);
	EXPECT_EQ(Copy.Num(), Map.Num());
}

TEST(TMapDeathTest, FindCheckedOnMissingKeyStops)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	TMap<int32, int32> Map;
	EXPECT_DEATH((void)Map.FindChecked(1), "Assertion failed: Value != nullptr");
}

TEST(TSetTest, AddRemoveContainsAndArray)
{
	TSet<int32> Set;
	bool bAlready = true;
	Set.Add(3, &bAlready);
	EXPECT_FALSE(bAlready);
	Set.Add(3, &bAlready);
	EXPECT_TRUE(bAlready);
	Set.Add(1);
	EXPECT_EQ(Set.Num(), 2);
	EXPECT_TRUE(Set.Contains(1));
	// Insertion order: the repeated Add of 3 neither duplicated nor moved it.
	EXPECT_EQ(Set.Array(), (TArray<int32>{3, 1}));
	EXPECT_EQ(Set.Remove(3), 1);
	EXPECT_EQ(Set.Remove(3), 0);
	EXPECT_FALSE(Set.Contains(3));

	// Pointer keys hash by identity.
	int32 A = 0;
	int32 B = 0;
	TSet<int32*> Pointers;
	Pointers.Add(&A);
	Pointers.Add(&B);
	Pointers.Add(&A);
	EXPECT_EQ(Pointers.Num(), 2);
}

TEST(TypeHashTest, FloatZeroesAgreeAndEnumsHash)
{
	// The two zeroes compare equal but differ in their bits, so hashing the raw bits would put
	// equal keys in different buckets.
	EXPECT_EQ(GetTypeHash(0.0f), GetTypeHash(-0.0f));
	EXPECT_EQ(GetTypeHash(0.0), GetTypeHash(-0.0));
	EXPECT_NE(GetTypeHash(1.0f), GetTypeHash(2.0f));
	enum class EColour : uint8 { Red = 1, Blue = 2 };
	EXPECT_NE(GetTypeHash(EColour::Red), GetTypeHash(EColour::Blue));
	// XORing the upper and lower halves together would give 1 for both values.
	EXPECT_NE(GetTypeHash(uint64(1)), GetTypeHash(uint64(1) << 32));
	EXPECT_NE(HashCombine(1, 2), HashCombine(2, 1));
}
