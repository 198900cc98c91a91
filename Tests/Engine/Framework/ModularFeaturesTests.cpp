/*
 * Walks the process-wide feature registry through one life cycle: empty, filled, read by index and
 * by type, then emptied again. The features are locals registered by address, so they have to be
 * unregistered before the test returns.
 */
#include <gtest/gtest.h>

#include "CoreMinimal.h"
#include "Features/IModularFeatures.h"

namespace
{
class FTestFeature : public IModularFeature
{
public:
	explicit FTestFeature(int32 InId) : Id(InId) {}
	// Tells the features apart once they are read back through the typed calls.
	int32 Id;
};
}

TEST(ModularFeaturesTest, ImplementationsAreListedInRegistrationOrderByType)
{
	IModularFeatures& Features = IModularFeatures::Get();
	const FName Type(TEXT("FwTestFeature"));
	FTestFeature First(1);
	FTestFeature Second(2);
	FTestFeature Other(3);

	EXPECT_FALSE(Features.IsModularFeatureAvailable(Type));
	Features.RegisterModularFeature(Type, &First);
	Features.RegisterModularFeature(Type, &Second);
	Features.RegisterModularFeature(FName(TEXT("FwOtherFeature")), &Other);

	EXPECT_TRUE(Features.IsModularFeatureAvailable(Type));
	// The type is an FName, so its case does not matter.
	EXPECT_TRUE(Features.IsModularFeatureAvailable(FName(TEXT("fwtestfeature"))));
	ASSERT_EQ(Features.GetModularFeatureImplementationCount(Type), 2);
	EXPECT_EQ(Features.GetModularFeatureImplementation(Type, 0), &First);
	EXPECT_EQ(Features.GetModularFeatureImplementation(Type, 1), &Second);
	// An index past the end or below zero gives null, so callers can probe without checking the
	// count first.
	EXPECT_EQ(Features.GetModularFeatureImplementation(Type, 2), nullptr);
	EXPECT_EQ(Features.GetModularFeatureImplementation(Type, -1), nullptr);

	const TArray<FTestFeature*> Typed = Features.GetModularFeatureImplementations<FTestFeature>(Type);
	ASSERT_EQ(Typed.Num(), 2);
	EXPECT_EQ(Typed[0]->Id, 1);
	EXPECT_EQ(Typed[1]->Id, 2);
	// With several implementations registered, the single-feature call gives the earliest one,
	// here Id 1.
	EXPECT_EQ(Features.GetModularFeature<FTestFeature>(Type).Id, 1);

	Features.UnregisterModularFeature(Type, &First);
	ASSERT_EQ(Features.GetModularFeatureImplementationCount(Type), 1);
	// Second moves down from index 1 to 0, so an index is not a lasting handle to a feature.
	EXPECT_EQ(Features.GetModularFeatureImplementation(Type, 0), &Second);
	// Unregistering what is not there changes nothing.
	Features.UnregisterModularFeature(Type, &Other);
	EXPECT_EQ(Features.GetModularFeatureImplementationCount(Type), 1);

	Features.UnregisterModularFeature(Type, &Second);
	Features.UnregisterModularFeature(FName(TEXT("FwOtherFeature")), &Other);
	EXPECT_FALSE(Features.IsModularFeatureAvailable(Type));
	EXPECT_TRUE(Features.GetModularFeatureImplementations<FTestFeature>(Type).IsEmpty());
}
