/*
 * Turns integers, enums, pointers and floating-point values into 32-bit hashes, and mixes two
 * hashes into one.
 */
#pragma once

#include <bit>
#include <cstring>
#include <type_traits>

#include "CoreTypes.h"

// Order matters: swapping the arguments generally gives another result, so combine fields in a
// fixed order.
FORCEINLINE constexpr uint32 HashCombine(uint32 A, uint32 C)
{
	// Bob Jenkins' 96-bit mix with a fixed middle word.
	uint32 B = 0x9e3779b9u;
	A += B;
	A -= B; A -= C; A ^= (C >> 13);
	B -= C; B -= A; B ^= (A << 8);
	C -= A; C -= B; C ^= (B >> 13);
	A -= B; A -= C; A ^= (C >> 12);
	B -= C; B -= A; B ^= (A << 16);
	C -= A; C -= B; C ^= (B >> 5);
	A -= B; A -= C; A ^= (C >> 3);
	B -= C; B -= A; B ^= (A << 10);
	C -= A; C -= B; C ^= (B >> 15);
	return C;
}

template <typename T>
FORCEINLINE constexpr std::enable_if_t<std::is_integral_v<T>, uint32> GetTypeHash(T Value)
{
	if constexpr (sizeof(T) <= 4)
	{
		return static_cast<uint32>(Value);
	}
	else
	{
		const uint64 Wide = static_cast<uint64>(Value);
		// Folds both halves in: 0x0000000200000005 gives 5 + 2 * 23 = 51. Negative values hash
		// differently by width: -1 is 0xFFFFFFFF as int32 but 0xFFFFFFE8 as int64.
		return static_cast<uint32>(Wide) + (static_cast<uint32>(Wide >> 32) * 23u);
	}
}

template <typename T>
FORCEINLINE constexpr std::enable_if_t<std::is_enum_v<T>, uint32> GetTypeHash(T Value)
{
	return GetTypeHash(static_cast<std::underlying_type_t<T>>(Value));
}

template <typename T>
FORCEINLINE uint32 GetTypeHash(T* Pointer)
{
	const UPTRINT Bits = reinterpret_cast<UPTRINT>(Pointer);
	// Low bits are alignment zeros.
	return GetTypeHash(static_cast<uint64>(Bits >> 4));
}

FORCEINLINE uint32 GetTypeHash(float Value)
{
	// +0 and -0 compare equal, so they hash alike.
	return Value == 0.0f ? 0u : std::bit_cast<uint32>(Value);
}

FORCEINLINE uint32 GetTypeHash(double Value)
{
	return Value == 0.0 ? 0u : GetTypeHash(std::bit_cast<uint64>(Value));
}
