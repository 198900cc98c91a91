#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Features/IModularFeature.h"
#include "UObject/NameTypes.h"

/**
 * Registry of feature implementations by feature type name, in registration order. Modules register
 * themselves here so that the engine finds them without knowing their classes. Registration and
 * look-up may come from any thread; the registry never owns the features.
 */
class IModularFeatures
{
public:
	/** Created on first use and never destroyed. */
	static IModularFeatures& Get();

	virtual ~IModularFeatures() {}

	/** Appends the feature; the same object registered twice is listed twice. */
	virtual void RegisterModularFeature(const FName Type, IModularFeature* ModularFeature) = 0;

	/** Removes one registration of the feature under Type, if there is one. */
	virtual void UnregisterModularFeature(const FName Type, IModularFeature* ModularFeature) = 0;

	virtual int32 GetModularFeatureImplementationCount(const FName Type) = 0;

	/** The Index-th implementation of Type, or null when Index is out of range. */
	virtual IModularFeature* GetModularFeatureImplementation(const FName Type, const int32 Index) = 0;

	bool IsModularFeatureAvailable(const FName Type)
	{
		return GetModularFeatureImplementationCount(Type) > 0;
	}

	/** The first implementation of Type; it must exist. */
	template<typename TModularFeature>
	TModularFeature& GetModularFeature(const FName Type)
	{
		IModularFeature* Feature = GetModularFeatureImplementation(Type, 0);
		checkf(Feature != nullptr, TEXT("No modular feature of type '%s' is registered"), *Type.ToString());
		return *static_cast<TModularFeature*>(Feature);
	}

	/** Every implementation of Type, in registration order. */
	template<typename TModularFeature>
	TArray<TModularFeature*> GetModularFeatureImplementations(const FName Type)
	{
		TArray<TModularFeature*> Result;
		const int32 Count = GetModularFeatureImplementationCount(Type);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			if (IModularFeature* Feature = GetModularFeatureImplementation(Type, Index))
			{
				Result.Add(static_cast<TModularFeature*>(Feature));
			}
		}
		return Result;
	}
};
