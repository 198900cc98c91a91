/*
 * Gives std::vector an interface with int32 counts, checked arguments and INDEX_NONE for a search
 * without a match. The methods work directly on the one vector, so pointers, references and
 * iterators into the array follow its rules: growing past the capacity makes them invalid.
 * Template members are compiled only when used, so T needs == just for searches by value and
 * comparisons, and < just for the sorts without a predicate.
 */
#pragma once

#include <algorithm>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "CoreTypes.h"
#include "Templates/UnrealTemplate.h"

// Contiguous array of T (a std::vector inside). Indices are int32 and every indexed access is checked.
template <typename T>
class TArray
{
	// Packed bits have no address of their own, so GetData and the T& from operator[] couldn't
	// work on them.
	static_assert(!std::is_same_v<T, bool>, "TArray<bool> is not supported by this stand-in (std::vector<bool> packs bits); use TArray<uint8>");

public:
	typedef T ElementType;
	typedef typename std::vector<T>::iterator RangedForIteratorType;
	typedef typename std::vector<T>::const_iterator RangedForConstIteratorType;

	TArray() = default;
	TArray(std::initializer_list<T> InitList) : Data(InitList) {}
	TArray(const T* Ptr, int32 Count)
	{
		// A null Ptr is accepted only with a Count of zero, which gives an empty array.
		check(Count >= 0 && (Ptr != nullptr || Count == 0));
		Data.assign(Ptr, Ptr + Count);
	}

	FORCEINLINE int32 Num() const { return static_cast<int32>(Data.size()); }
	FORCEINLINE int32 Max() const { return static_cast<int32>(Data.capacity()); }
	FORCEINLINE bool IsEmpty() const { return Data.empty(); }
	FORCEINLINE bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }

	FORCEINLINE T* GetData() { return Data.data(); }
	FORCEINLINE const T* GetData() const { return Data.data(); }

	FORCEINLINE T& operator[](int32 Index)
	{
		checkf(IsValidIndex(Index), TEXT("Array index out of bounds: %d from an array of size %d"), Index, Num());
		return Data[static_cast<SIZE_T>(Index)];
	}
	FORCEINLINE const T& operator[](int32 Index) const
	{
		checkf(IsValidIndex(Index), TEXT("Array index out of bounds: %d from an array of size %d"), Index, Num());
		return Data[static_cast<SIZE_T>(Index)];
	}

	// Last(0) is the final element and Last(1) the one before it. On an empty array Last() asks
	// for index -1, which the check in operator[] catches.
	T& Last(int32 IndexFromTheEnd = 0) { return (*this)[Num() - IndexFromTheEnd - 1]; }
	const T& Last(int32 IndexFromTheEnd = 0) const { return (*this)[Num() - IndexFromTheEnd - 1]; }
	T& Top() { return Last(); }
	const T& Top() const { return Last(); }

	T Pop()
	{
		check(Num() > 0);
		// Moved out first, because pop_back destroys the element.
		T Result = MoveTemp(Data.back());
		Data.pop_back();
		return Result;
	}

	// Item may be an element of this array: push_back handles a reference into its own storage
	// even when it reallocates.
	int32 Add(const T& Item) { Data.push_back(Item); return Num() - 1; }
	int32 Add(T&& Item) { Data.push_back(MoveTemp(Item)); return Num() - 1; }
	int32 Push(const T& Item) { return Add(Item); }
	int32 Push(T&& Item) { return Add(MoveTemp(Item)); }

	int32 AddUnique(const T& Item)
	{
		// A linear search on each call, so filling a large array this way takes quadratic time.
		const int32 Existing = Find(Item);
		return Existing != INDEX_NONE ? Existing : Add(Item);
	}

	template <typename... ArgTypes>
	int32 Emplace(ArgTypes&&... Args)
	{
		Data.emplace_back(Forward<ArgTypes>(Args)...);
		return Num() - 1;
	}

	// New elements are value-initialised (zero for arithmetic and POD types). Returns the first new index.
	int32 AddZeroed(int32 Count = 1) { return AddDefaulted(Count); }
	int32 AddDefaulted(int32 Count = 1)
	{
		check(Count >= 0);
		const int32 First = Num();
		Data.resize(Data.size() + static_cast<SIZE_T>(Count));
		return First;
	}
	// These elements are value-initialised as well, because the vector's resize doesn't leave them
	// unset.
	int32 AddUninitialized(int32 Count = 1) { return AddDefaulted(Count); }

	// Shrinking destroys the elements from NewNum on and keeps the capacity; growing
	// value-initialises the new ones, also when called through SetNumUninitialized.
	void SetNum(int32 NewNum)
	{
		check(NewNum >= 0);
		Data.resize(static_cast<SIZE_T>(NewNum));
	}
	void SetNumZeroed(int32 NewNum) { SetNum(NewNum); }
	void SetNumUninitialized(int32 NewNum) { SetNum(NewNum); }

	int32 Insert(const T& Item, int32 Index)
	{
		// Index may equal Num(), which appends the item.
		check(Index >= 0 && Index <= Num());
		Data.insert(Data.begin() + Index, Item);
		return Index;
	}
	int32 Insert(T&& Item, int32 Index)
	{
		check(Index >= 0 && Index <= Num());
		Data.insert(Data.begin() + Index, MoveTemp(Item));
		return Index;
	}

	void RemoveAt(int32 Index, int32 Count = 1)
	{
		// Count is compared with the room left, because Index + Count could overflow. With 5
		// elements and Index 3, a Count of 2 passes and 3 fails.
		check(Count >= 0 && Index >= 0 && Index <= Num() && Count <= Num() - Index);
		Data.erase(Data.begin() + Index, Data.begin() + Index + Count);
	}

	// Removes every element equal to Item; returns how many went. Item may be an element of this
	// array: it is compared through a copy, which the removal does not move.
	int32 Remove(const T& Item)
	{
		const T Wanted(Item);
		return RemoveAll([&Wanted](const T& Element) { return Element == Wanted; });
	}

	int32 RemoveSingle(const T& Item)
	{
		// Only the first match goes; the elements after it move down by one and keep their order.
		const int32 Index = Find(Item);
		if (Index == INDEX_NONE)
		{
			return 0;
		}
		RemoveAt(Index);
		return 1;
	}

	template <typename PredicateType>
	int32 RemoveAll(const PredicateType& Predicate)
	{
		const SIZE_T Before = Data.size();
		// remove_if moves the kept elements to the front in their old order, and erase drops the
		// rest. Removing 2 from 1, 2, 3, 2 leaves 1, 3 and returns 2.
		Data.erase(std::remove_if(Data.begin(), Data.end(), Predicate), Data.end());
		return static_cast<int32>(Before - Data.size());
	}

	int32 Find(const T& Item) const
	{
		for (SIZE_T Index = 0; Index < Data.size(); ++Index)
		{
			if (Data[Index] == Item)
			{
				return static_cast<int32>(Index);
			}
		}
		return INDEX_NONE;
	}
	bool Find(const T& Item, int32& OutIndex) const
	{
		OutIndex = Find(Item);
		return OutIndex != INDEX_NONE;
	}

	template <typename PredicateType>
	int32 IndexOfByPredicate(const PredicateType& Predicate) const
	{
		for (SIZE_T Index = 0; Index < Data.size(); ++Index)
		{
			if (Predicate(Data[Index]))
			{
				return static_cast<int32>(Index);
			}
		}
		return INDEX_NONE;
	}

	template <typename PredicateType>
	T* FindByPredicate(const PredicateType& Predicate)
	{
		const int32 Index = IndexOfByPredicate(Predicate);
		// Points at the element itself, so it holds only until the array reallocates or moves that
		// element.
		return Index == INDEX_NONE ? nullptr : &Data[static_cast<SIZE_T>(Index)];
	}
	template <typename PredicateType>
	const T* FindByPredicate(const PredicateType& Predicate) const
	{
		const int32 Index = IndexOfByPredicate(Predicate);
		return Index == INDEX_NONE ? nullptr : &Data[static_cast<SIZE_T>(Index)];
	}

	bool Contains(const T& Item) const { return Find(Item) != INDEX_NONE; }
	template <typename PredicateType>
	bool ContainsByPredicate(const PredicateType& Predicate) const { return IndexOfByPredicate(Predicate) != INDEX_NONE; }

	// Other must be a different array, since the vector's insert doesn't accept a range of its own
	// elements. The same goes for Ptr in the pointer overload.
	void Append(const TArray& Other) { Data.insert(Data.end(), Other.Data.begin(), Other.Data.end()); }
	void Append(TArray&& Other)
	{
		Data.insert(Data.end(), std::make_move_iterator(Other.Data.begin()), std::make_move_iterator(Other.Data.end()));
		// Moving from the elements leaves them in place, so they are cleared to make Other empty.
		Other.Data.clear();
	}
	void Append(const T* Ptr, int32 Count)
	{
		check(Count >= 0 && (Ptr != nullptr || Count == 0));
		Data.insert(Data.end(), Ptr, Ptr + Count);
	}

	void Reserve(int32 Number)
	{
		check(Number >= 0);
		// Changes the capacity only: Num() stays the same, and a Number below the present capacity
		// has no effect.
		Data.reserve(static_cast<SIZE_T>(Number));
	}

	// Removes every element; Slack is the capacity to keep.
	void Empty(int32 Slack = 0)
	{
		check(Slack >= 0);
		Data.clear();
		if (Slack == 0)
		{
			// clear alone keeps the memory; this asks for it to be released, which the standard
			// leaves up to the library.
			Data.shrink_to_fit();
		}
		else
		{
			// Slack is a minimum here: a larger capacity that already exists is kept.
			Data.reserve(static_cast<SIZE_T>(Slack));
		}
	}

	// Removes every element and keeps the capacity.
	void Reset() { Data.clear(); }

	void Swap(int32 A, int32 B)
	{
		check(IsValidIndex(A) && IsValidIndex(B));
		std::swap(Data[static_cast<SIZE_T>(A)], Data[static_cast<SIZE_T>(B)]);
	}

	// Equal elements may end up in any order; StableSort keeps the order they had. A predicate
	// passed to either must return false for equal elements, as the standard sorts require a
	// strict ordering.
	void Sort() { std::sort(Data.begin(), Data.end(), [](const T& A, const T& B) { return A < B; }); }
	template <typename PredicateType>
	void Sort(const PredicateType& Predicate) { std::sort(Data.begin(), Data.end(), Predicate); }
	void StableSort() { std::stable_sort(Data.begin(), Data.end(), [](const T& A, const T& B) { return A < B; }); }
	template <typename PredicateType>
	void StableSort(const PredicateType& Predicate) { std::stable_sort(Data.begin(), Data.end(), Predicate); }

	bool operator==(const TArray& Other) const { return Data == Other.Data; }
	bool operator!=(const TArray& Other) const { return !(*this == Other); }

	RangedForIteratorType begin() { return Data.begin(); }
	RangedForIteratorType end() { return Data.end(); }
	RangedForConstIteratorType begin() const { return Data.begin(); }
	RangedForConstIteratorType end() const { return Data.end(); }

private:
	std::vector<T> Data;
};
