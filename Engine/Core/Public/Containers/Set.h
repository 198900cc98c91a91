/*
 * Keeps the elements in a linked list for stable iteration order and finds them through a hash
 * index of iterators into that list. FindNode does the searching for Add, Contains and Find, while
 * Remove walks the index itself because it also needs the index entry to erase. The list and the
 * index change together, one entry per element.
 */
#pragma once

#include <list>
#include <unordered_map>

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Templates/TypeHash.h"

// Hashed set through GetTypeHash(Element) and operator==. Iterates in insertion order.
template <typename ElementType>
class TSet
{
public:
	TSet() = default;
	// Elements are added afresh so that the index refers to this set's own nodes, not Other's.
	TSet(const TSet& Other) { *this = Other; }
	TSet(TSet&& Other) = default;
	// Repeated values collapse into one: {3, 5, 3} gives two elements, in the order 3, 5.
	TSet(std::initializer_list<ElementType> InitList)
	{
		for (const ElementType& Element : InitList)
		{
			Add(Element);
		}
	}
	TSet& operator=(const TSet& Other)
	{
		if (this != &Other)
		{
			Empty();
			for (const ElementType& Element : Other.Elements)
			{
				Add(Element);
			}
		}
		return *this;
	}
	TSet& operator=(TSet&& Other) = default;

	FORCEINLINE int32 Num() const { return static_cast<int32>(Elements.size()); }
	FORCEINLINE bool IsEmpty() const { return Elements.empty(); }

	// An element equal to one already present leaves the set unchanged.
	void Add(const ElementType& Element, bool* bIsAlreadyInSet = nullptr)
	{
		const bool bPresent = FindNode(Element) != Elements.end();
		if (bIsAlreadyInSet)
		{
			*bIsAlreadyInSet = bPresent;
		}
		if (!bPresent)
		{
			Elements.push_back(Element);
			Index.emplace(GetTypeHash(Element), std::prev(Elements.end()));
		}
	}

	// Returns the number removed (0 or 1).
	int32 Remove(const ElementType& Element)
	{
		auto Range = Index.equal_range(GetTypeHash(Element));
		for (auto It = Range.first; It != Range.second; ++It)
		{
			if (*It->second == Element)
			{
				// Erase the node while the index entry that names it still exists.
				Elements.erase(It->second);
				Index.erase(It);
				return 1;
			}
		}
		return 0;
	}

	bool Contains(const ElementType& Element) const { return const_cast<TSet*>(this)->FindNode(Element) != Elements.end(); }

	// The pointer stays valid until that element is removed. Changing the element through it must
	// not alter its hash or equality, since the index keeps the hash taken when it was added.
	ElementType* Find(const ElementType& Element)
	{
		const auto It = FindNode(Element);
		return It == Elements.end() ? nullptr : &*It;
	}

	void Empty()
	{
		Index.clear();
		Elements.clear();
	}
	void Reset() { Empty(); }

	TArray<ElementType> Array() const
	{
		TArray<ElementType> Result;
		Result.Reserve(Num());
		for (const ElementType& Element : Elements)
		{
			Result.Add(Element);
		}
		return Result;
	}

	auto begin() { return Elements.begin(); }
	auto end() { return Elements.end(); }
	auto begin() const { return Elements.begin(); }
	auto end() const { return Elements.end(); }

private:
	typedef typename std::list<ElementType>::iterator FNodeIterator;

	// Elements with equal hashes share the range, so operator== decides; end() means absent.
	FNodeIterator FindNode(const ElementType& Element)
	{
		auto Range = Index.equal_range(GetTypeHash(Element));
		for (auto It = Range.first; It != Range.second; ++It)
		{
			if (*It->second == Element)
			{
				return It->second;
			}
		}
		return Elements.end();
	}

	std::list<ElementType> Elements;
	std::unordered_multimap<uint32, FNodeIterator> Index;
};
