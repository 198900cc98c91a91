/*
 * Keeps a process-wide list of feature pointers for each type name, guarded by one mutex. Modules
 * register and unregister implementations, and callers count them or fetch one by index. The
 * registry does not own the features and never deletes them.
 */
#include "Features/IModularFeatures.h"

#include <mutex>

#include "Containers/Map.h"

namespace
{
class FModularFeatures final : public IModularFeatures
{
public:
	virtual void RegisterModularFeature(const FName Type, IModularFeature* ModularFeature) override
	{
		check(ModularFeature != nullptr);
		std::lock_guard<std::mutex> Lock(Mutex);
		// Duplicates are not filtered: a feature registered twice counts twice and needs two
		// removals.
		Features.FindOrAdd(Type).Add(ModularFeature);
	}

	virtual void UnregisterModularFeature(const FName Type, IModularFeature* ModularFeature) override
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		if (TArray<IModularFeature*>* List = Features.Find(Type))
		{
			const int32 Index = List->Find(ModularFeature);
			// An unknown type or feature is ignored.
			if (Index != INDEX_NONE)
			{
				List->RemoveAt(Index);
			}
		}
	}

	virtual int32 GetModularFeatureImplementationCount(const FName Type) override
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		const TArray<IModularFeature*>* List = Features.Find(Type);
		return List != nullptr ? List->Num() : 0;
	}

	virtual IModularFeature* GetModularFeatureImplementation(const FName Type, const int32 Index) override
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		const TArray<IModularFeature*>* List = Features.Find(Type);
		// An index obtained from an earlier count may be out of date by now; it then yields null.
		return List != nullptr && List->IsValidIndex(Index) ? (*List)[Index] : nullptr;
	}

private:
	std::mutex Mutex;
	TMap<FName, TArray<IModularFeature*>> Features;
};
}

IModularFeatures& IModularFeatures::Get()
{
	// Leaked on purpose: features may be looked up or removed during static destruction.
	static IModularFeatures* const Instance = new FModularFeatures();
	return *Instance;
}
