/*
 * Checks the vector type and the scalar math helpers against values worked out by hand. Most
 * interpolation cases tolerate rounding, but one demands the exact single-precision result, so a
 * change in the order of operations or in the intermediate precision can fail it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CoreMinimal.h"

TEST(VInterpToTest, MovesByClampedFractionInSinglePrecision)
{
	struct FCase
	{
		const char* What;
		FVector Current;
		FVector Target;
		float DeltaTime;
		float Speed;
		FVector Expected;
	};
	const FVector Origin(0.0f, 0.0f, 0.0f);
	const FVector Far(10.0f, -20.0f, 4.0f);
	// The fraction is time times speed, clamped to 0..1: 0.1 * 2 = 0.2 takes 10 to 2, -20 to -4
	// and 4 to 0.8; 1 * 5 becomes 1, and -0.5 * 3 becomes 0. A speed of zero or less skips this
	// and returns the target. So does a short distance: (0.005, 0.005, 0) is about 0.0071 long,
	// under the limit of 0.01.
	const FCase Cases[] = {
		{"zero speed jumps", Origin, Far, 0.1f, 0.0f, Far},
		{"negative speed jumps", Origin, Far, 0.1f, -1.0f, Far},
		{"within sqrt(1e-4) jumps", Origin, FVector(0.005f, 0.005f, 0.0f), 0.001f, 1.0f, FVector(0.005f, 0.005f, 0.0f)},
		{"fraction 0.2", Origin, Far, 0.1f, 2.0f, FVector(2.0f, -4.0f, 0.8f)},
		{"fraction clamped to 1", Origin, Far, 1.0f, 5.0f, Far},
		{"negative time stays", Far, Origin, -0.5f, 3.0f, Far},
	};
	for (const FCase& Case : Cases)
	{
		const FVector Got = FMath::VInterpTo(Case.Current, Case.Target, Case.DeltaTime, Case.Speed);
		EXPECT_FLOAT_EQ(Got.X, Case.Expected.X) << Case.What;
		EXPECT_FLOAT_EQ(Got.Y, Case.Expected.Y) << Case.What;
		EXPECT_FLOAT_EQ(Got.Z, Case.Expected.Z) << Case.What;
	}

	// Exactly the single-precision expression Current + (Target - Current) * Alpha.
	const FVector Current(1.1f, 2.2f, 3.3f);
	const FVector Target(-7.7f, 0.3f, 9.9f);
	const float Alpha = 0.016f * 7.5f;
	const FVector Got = FMath::VInterpTo(Current, Target, 0.016f, 7.5f);
	// Compared bit for bit rather than with EXPECT_FLOAT_EQ, since the values must match this
	// expression and not merely come close.
	EXPECT_EQ(Got.X, Current.X + (Target.X - Current.X) * Alpha);
	EXPECT_EQ(Got.Y, Current.Y + (Target.Y - Current.Y) * Alpha);
	EXPECT_EQ(Got.Z, Current.Z + (Target.Z - Current.Z) * Alpha);
}

TEST(VectorTest, ArithmeticSizeAndDefaults)
{
	const FVector Zero;
	EXPECT_EQ(Zero, FVector::ZeroVector);
	const FVector A(3.0f, 4.0f, 12.0f);
	// 9 + 16 + 144 = 169, whose root is 13.
	EXPECT_FLOAT_EQ(A.SizeSquared(), 169.0f);
	EXPECT_FLOAT_EQ(A.Size(), 13.0f);
	EXPECT_EQ(A + A, A * 2.0f);
	EXPECT_EQ(A - A, FVector::ZeroVector);
	EXPECT_EQ(-A, FVector(-3.0f, -4.0f, -12.0f));
	EXPECT_EQ(A / 2.0f, FVector(1.5f, 2.0f, 6.0f));
	FVector B = A;
	B += A;
	B -= FVector(1.0f, 1.0f, 1.0f);
	// Per component, twice A less one: 6 - 1, 8 - 1 and 24 - 1.
	EXPECT_EQ(B, FVector(5.0f, 7.0f, 23.0f));
	EXPECT_NE(A, B);

	EXPECT_EQ(FVector2D().ToString().GetStdString(), L"X=0.000 Y=0.000");
	EXPECT_FLOAT_EQ(FVector2D(3.0f, 4.0f).Size(), 5.0f);
	EXPECT_EQ(FVector(1.0f, 0.0f, -1.0f).ToString().GetStdString(), L"X=1.000 Y=0.000 Z=-1.000");

	const FColor Colour(1, 2, 3);
	// Alpha defaults to opaque, which is 255 in bytes and 1.0 in floats.
	EXPECT_EQ(Colour.A, 255);
	EXPECT_EQ(Colour.R, 1);
	EXPECT_FLOAT_EQ(FLinearColor(0.5f, 0.0f, 0.0f).A, 1.0f);
}

TEST(FMathTest, ClampMinMaxAndClassification)
{
	EXPECT_EQ(FMath::Clamp(5, 0, 3), 3);
	EXPECT_EQ(FMath::Clamp(-5, 0, 3), 0);
	EXPECT_EQ(FMath::Clamp(2, 0, 3), 2);
	EXPECT_EQ(FMath::Min(2.0f, -1.0f), -1.0f);
	EXPECT_EQ(FMath::Max(2, 7), 7);
	EXPECT_EQ(FMath::Abs(-3.5f), 3.5f);
	EXPECT_EQ(FMath::Square(-3), 9);
	EXPECT_EQ(FMath::Sqrt(2.0f), std::sqrt(2.0f));
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const float Inf = std::numeric_limits<float>::infinity();
	EXPECT_TRUE(FMath::IsNaN(NaN));
	EXPECT_FALSE(FMath::IsNaN(1.0f));
	// Infinity is not NaN, so IsFinite has to reject both kinds separately.
	EXPECT_FALSE(FMath::IsFinite(Inf));
	EXPECT_FALSE(FMath::IsFinite(NaN));
	EXPECT_TRUE(FMath::IsFinite(-1.0e30f));
	EXPECT_EQ(KINDA_SMALL_NUMBER, 1.e-4f);
}
