#pragma once

#include <cmath>
#include <limits>

#include "CoreTypes.h"

#define SMALL_NUMBER (1.e-8f)
#define KINDA_SMALL_NUMBER (1.e-4f)
#define BIG_NUMBER (3.4e+38f)
#define PI (3.1415926535897932f)
#define HALF_PI (1.57079632679f)

struct FVector;

struct FMath
{
	template <typename T>
	static constexpr FORCEINLINE T Min(const T A, const T B) { return (A <= B) ? A : B; }
	template <typename T>
	static constexpr FORCEINLINE T Max(const T A, const T B) { return (A >= B) ? A : B; }
	template <typename T>
	static constexpr FORCEINLINE T Clamp(const T X, const T MinValue, const T MaxValue)
	{
		return X < MinValue ? MinValue : X < MaxValue ? X : MaxValue;
	}
	template <typename T>
	static constexpr FORCEINLINE T Abs(const T A) { return (A >= static_cast<T>(0)) ? A : -A; }
	template <typename T>
	static constexpr FORCEINLINE T Square(const T A) { return A * A; }
	template <typename T>
	static constexpr FORCEINLINE T Sign(const T A) { return (A > static_cast<T>(0)) ? static_cast<T>(1) : ((A < static_cast<T>(0)) ? static_cast<T>(-1) : static_cast<T>(0)); }

	static FORCEINLINE float Sqrt(float Value) { return std::sqrt(Value); }
	static FORCEINLINE float InvSqrt(float Value) { return 1.0f / std::sqrt(Value); }
	static FORCEINLINE float Sin(float Value) { return std::sin(Value); }
	static FORCEINLINE float Cos(float Value) { return std::cos(Value); }
	static FORCEINLINE float Atan2(float Y, float X) { return std::atan2(Y, X); }
	static FORCEINLINE float Fmod(float X, float Y) { return std::fmod(X, Y); }
	static FORCEINLINE float Pow(float A, float B) { return std::pow(A, B); }
	static FORCEINLINE int32 TruncToInt(float F) { return static_cast<int32>(F); }
	static FORCEINLINE int32 RoundToInt(float F) { return static_cast<int32>(std::floor(F + 0.5f)); }
	static FORCEINLINE int32 FloorToInt(float F) { return static_cast<int32>(std::floor(F)); }

	static FORCEINLINE bool IsNaN(float A) { return std::isnan(A); }
	static FORCEINLINE bool IsNaN(double A) { return std::isnan(A); }
	static FORCEINLINE bool IsFinite(float A) { return std::isfinite(A); }
	static FORCEINLINE bool IsFinite(double A) { return std::isfinite(A); }
	static FORCEINLINE bool IsNearlyEqual(float A, float B, float ErrorTolerance = SMALL_NUMBER) { return Abs(A - B) <= ErrorTolerance; }
	static FORCEINLINE bool IsNearlyZero(float Value, float ErrorTolerance = SMALL_NUMBER) { return Abs(Value) <= ErrorTolerance; }

	template <typename T, typename U>
	static constexpr FORCEINLINE T Lerp(const T& A, const T& B, const U& Alpha) { return static_cast<T>(A + Alpha * (B - A)); }

	// Moves Current towards Target by the fraction DeltaTime * InterpSpeed (at most all the way),
	// in single precision. A non-positive speed, or a remaining distance within
	// sqrt(KINDA_SMALL_NUMBER), jumps straight to Target.
	static FVector VInterpTo(const FVector& Current, const FVector& Target, float DeltaTime, float InterpSpeed);
};
