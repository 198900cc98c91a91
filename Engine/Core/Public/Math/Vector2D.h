#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Math/UnrealMathUtility.h"

struct FVector2D
{
	float X = 0.0f;
	float Y = 0.0f;

	static const FVector2D ZeroVector;
	static const FVector2D UnitVector;

	constexpr FVector2D() = default;
	constexpr FVector2D(float InX, float InY) : X(InX), Y(InY) {}

	constexpr FVector2D operator+(const FVector2D& V) const { return FVector2D(X + V.X, Y + V.Y); }
	constexpr FVector2D operator-(const FVector2D& V) const { return FVector2D(X - V.X, Y - V.Y); }
	constexpr FVector2D operator*(float Scale) const { return FVector2D(X * Scale, Y * Scale); }
	constexpr FVector2D operator/(float Scale) const
	{
		const float RScale = 1.0f / Scale;
		return FVector2D(X * RScale, Y * RScale);
	}
	constexpr FVector2D operator-() const { return FVector2D(-X, -Y); }
	constexpr FVector2D& operator+=(const FVector2D& V) { X += V.X; Y += V.Y; return *this; }
	constexpr FVector2D& operator-=(const FVector2D& V) { X -= V.X; Y -= V.Y; return *this; }
	constexpr FVector2D& operator*=(float Scale) { X *= Scale; Y *= Scale; return *this; }
	constexpr bool operator==(const FVector2D& V) const { return X == V.X && Y == V.Y; }
	constexpr bool operator!=(const FVector2D& V) const { return !(*this == V); }

	constexpr float SizeSquared() const { return X * X + Y * Y; }
	float Size() const { return FMath::Sqrt(SizeSquared()); }
	bool IsZero() const { return X == 0.0f && Y == 0.0f; }

	// "X=%3.3f Y=%3.3f"
	FString ToString() const { return FString::Printf(TEXT("X=%3.3f Y=%3.3f"), double(X), double(Y)); }
};

inline constexpr FVector2D operator*(float Scale, const FVector2D& V) { return V * Scale; }

inline const FVector2D FVector2D::ZeroVector(0.0f, 0.0f);
inline const FVector2D FVector2D::UnitVector(1.0f, 1.0f);
