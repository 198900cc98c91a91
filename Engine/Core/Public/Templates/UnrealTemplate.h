/*
 * Move, forward, swap and array-length helpers used by the other templates.
 */
#pragma once

#include <type_traits>
#include <utility>

#include "CoreTypes.h"

template <typename T>
FORCEINLINE constexpr std::remove_reference_t<T>&& MoveTemp(T&& Obj) noexcept
{
	/* Moving from a const object would quietly copy it, so that is a compile error here. */
	static_assert(!std::is_const_v<std::remove_reference_t<T>>, "MoveTemp called on a const object");
	return static_cast<std::remove_reference_t<T>&&>(Obj);
}

template <typename T>
FORCEINLINE constexpr T&& Forward(std::remove_reference_t<T>& Obj) noexcept
{
	return static_cast<T&&>(Obj);
}

template <typename T>
FORCEINLINE constexpr T&& Forward(std::remove_reference_t<T>&& Obj) noexcept
{
	return static_cast<T&&>(Obj);
}

template <typename T>
FORCEINLINE void Swap(T& A, T& B)
{
	T Temp = MoveTemp(A);
	A = MoveTemp(B);
	B = MoveTemp(Temp);
}

/* Binds only to real arrays; a pointer fails to compile instead of giving a wrong count. */
template <typename T, SIZE_T N>
constexpr SIZE_T UE_ARRAY_COUNT_HELPER(const T (&)[N]) { return N; }
#define UE_ARRAY_COUNT(Array) (UE_ARRAY_COUNT_HELPER(Array))
