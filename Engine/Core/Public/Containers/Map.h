/*
 * Stores each pair once in a linked list, which fixes the iteration order, and keeps a hash index
 * whose entries point at the list nodes. Lookups go through FindNode, which gathers the index
 * entries sharing a hash and settles on one with operator==. Adding searches first and calls
 * Insert only for a missing key, so keys stay unique although the index itself would accept
 * duplicates. The list and the index must change together: each pair has exactly one index entry.
 */
#pragma once

#include <list>
#include <unordered_map>

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Templates/Tuple.h"
#include "Templates/TypeHash.h"

// Hashed map keyed through GetTypeHash(Key) and Key's operator==. Iterates in insertion order.
// Pairs are nodes: a pointer or reference to a value stays valid until that pair is removed.
template <typename KeyType, typename ValueType>
class TMap
{
public:
	typedef TPair<KeyType, ValueType> ElementType;

	TMap() = default;
	// Copying re-adds pair by pair, because the index holds iterators into its own list and a
	// copied index would point into Other's nodes.
	TMap(const TMap& Other) { *this = Other; }
	TMap(TMap&& Other) = default;
	TMap& operator=(const TMap& Other)
	{
		if (this != &Other)
		{
			Empty();
			for (const ElementType& Pair : Other.Pairs)
			{
				Add(Pair.Key, Pair.Value);
			}
		}
		return *this;
	}
	TMap& operator=(TMap&& Other) = default;

	FORCEINLINE int32 Num() const { return static_cast<int32>(Pairs.size()); }
	FORCEINLINE bool IsEmpty() const { return Pairs.empty(); }

	// Replaces the value of an equal key (the key object already stored is kept).
	ValueType& Add(const KeyType& Key, const ValueType& Value)
	{
		if (ValueType* Existing = Find(Key))
		{
			*Existing = Value;
			return *Existing;
		}
		return Insert(ElementType(Key, Value));
	}
	ValueType& Add(const KeyType& Key, ValueType&& Value)
	{
		if (ValueType* Existing = Find(Key))
		{
			*Existing = MoveTemp(Value);
			return *Existing;
		}
		return Insert(ElementType(Key, MoveTemp(Value)));
	}
	// Overwrites the value of a key already present with a value-initialised one; FindOrAdd leaves
	// it alone.
	ValueType& Add(const KeyType& Key) { return Add(Key, ValueType()); }
	ValueType& Emplace(const KeyType& Key, ValueType&& Value) { return Add(Key, MoveTemp(Value)); }
	ValueType& Emplace(const KeyType& Key, const ValueType& Value) { return Add(Key, Value); }

	// Adds a value-initialised value when Key is missing.
	ValueType& FindOrAdd(const KeyType& Key)
	{
		if (ValueType* Existing = Find(Key))
		{
			return *Existing;
		}
		return Insert(ElementType(Key, ValueType()));
	}

	ValueType* Find(const KeyType& Key)
	{
		const auto It = FindNode(Key);
		return It == Pairs.end() ? nullptr : &It->Value;
	}
	const ValueType* Find(const KeyType& Key) const { return const_cast<TMap*>(this)->Find(Key); }

	ValueType& FindChecked(const KeyType& Key)
	{
		ValueType* Value = Find(Key);
		check(Value != nullptr);
		return *Value;
	}
	const ValueType& FindChecked(const KeyType& Key) const { return const_cast<TMap*>(this)->FindChecked(Key); }

	// A copy of the value, or a value-initialised one when Key is missing.
	ValueType FindRef(const KeyType& Key) const
	{
		const ValueType* Value = Find(Key);
		return Value ? *Value : ValueType();
	}

	// Unlike std::map, a missing key is not inserted: it fails the check in FindChecked.
	ValueType& operator[](const KeyType& Key) { return FindChecked(Key); }
	const ValueType& operator[](const KeyType& Key) const { return FindChecked(Key); }

	bool Contains(const KeyType& Key) const { return Find(Key) != nullptr; }

	// Returns the number of pairs removed (0 or 1).
	int32 Remove(const KeyType& Key)
	{
		const uint32 Hash = GetTypeHash(Key);
		auto Range = Index.equal_range(Hash);
		for (auto It = Range.first; It != Range.second; ++It)
		{
			if (It->second->Key == Key)
			{
				// The node goes first because its iterator is read from the index entry, which the
				// next line destroys. Removing the current pair inside a range-for loop
				// invalidates the loop's iterator.
				Pairs.erase(It->second);
				Index.erase(It);
				return 1;
			}
		}
		return 0;
	}

	void Empty()
	{
		Index.clear();
		Pairs.clear();
	}
	void Reset() { Empty(); }

	int32 GetKeys(TArray<KeyType>& OutKeys) const
	{
		OutKeys.Reset();
		for (const ElementType& Pair : Pairs)
		{
			OutKeys.Add(Pair.Key);
		}
		return OutKeys.Num();
	}

	void GenerateValueArray(TArray<ValueType>& OutValues) const
	{
		OutValues.Reset();
		for (const ElementType& Pair : Pairs)
		{
			OutValues.Add(Pair.Value);
		}
	}

	auto begin() { return Pairs.begin(); }
	auto end() { return Pairs.end(); }
	auto begin() const { return Pairs.begin(); }
	auto end() const { return Pairs.end(); }

private:
	typedef typename std::list<ElementType>::iterator FNodeIterator;

	FNodeIterator FindNode(const KeyType& Key)
	{
		// Different keys may share a hash: if two keys both hash to 7, the range holds both
		// entries and the key comparison picks the right one.
		auto Range = Index.equal_range(GetTypeHash(Key));
		for (auto It = Range.first; It != Range.second; ++It)
		{
			if (It->second->Key == Key)
			{
				return It->second;
			}
		}
		return Pairs.end();
	}

	// The caller must have checked that the key is absent; nothing here rejects a duplicate.
	ValueType& Insert(ElementType&& Pair)
	{
		// Hashed before the move below, which may leave Pair.Key empty.
		const uint32 Hash = GetTypeHash(Pair.Key);
		Pairs.push_back(MoveTemp(Pair));
		FNodeIterator Node = std::prev(Pairs.end());
		Index.emplace(Hash, Node);
		return Node->Value;
	}

	std::list<ElementType> Pairs;
	// Key hash to list node. List iterators survive insertions and the removal of other nodes, so
	// entries never need refreshing.
	std::unordered_multimap<uint32, FNodeIterator> Index;
};
