/*
 * A key and value held together, compared member by member, with a helper that deduces both types.
 */
#pragma once

#include "CoreTypes.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

template <typename KeyType, typename ValueType>
struct TPair
{
	KeyType Key;
	ValueType Value;

	TPair() = default;
	TPair(const KeyType& InKey, const ValueType& InValue) : Key(InKey), Value(InValue) {}
	TPair(const KeyType& InKey, ValueType&& InValue) : Key(InKey), Value(MoveTemp(InValue)) {}
	TPair(KeyType&& InKey, ValueType&& InValue) : Key(MoveTemp(InKey)), Value(MoveTemp(InValue)) {}

	bool operator==(const TPair& Other) const { return Key == Other.Key && Value == Other.Value; }
	bool operator!=(const TPair& Other) const { return !(*this == Other); }
};

/* Decaying drops references and const, so the pair owns its members. An rvalue key is moved only
   if the value is an rvalue too; beside an lvalue value of the stored type it is copied. */
template <typename KeyType, typename ValueType>
TPair<std::decay_t<KeyType>, std::decay_t<ValueType>> MakeTuple(KeyType&& Key, ValueType&& Value)
{
	return TPair<std::decay_t<KeyType>, std::decay_t<ValueType>>(Forward<KeyType>(Key), Forward<ValueType>(Value));
}
