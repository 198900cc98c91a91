/*
 * Keeps a process-wide list of live log categories, so that they can be looked up or have their
 * verbosity changed by name. A category adds itself to the list in its constructor and takes
 * itself out in its destructor, so the list holds raw pointers that it doesn't own. Access to the
 * list is guarded by one mutex, while each category's verbosity is an atomic of its own. Several
 * categories may share a name, so there is a first-match lookup, one that collects all matches,
 * and a setter that updates each of them.
 */
#include "Logging/LogCategory.h"

#include <mutex>
#include <vector>

namespace
{
	struct FRegistryState
	{
		std::mutex Mutex;
		std::vector<FLogCategoryBase*> Categories;
	};

	// Never destroyed: categories leave it from static destructors at exit.
	FRegistryState& Registry()
	{
		static FRegistryState* State = new FRegistryState();
		return *State;
	}

	ELogVerbosity::Type CapVerbosity(ELogVerbosity::Type Wanted, ELogVerbosity::Type CompileTime)
	{
		// The mask drops any flag bits first, so that only the level is compared with the
		// compile-time limit.
		const ELogVerbosity::Type Level = static_cast<ELogVerbosity::Type>(Wanted & ELogVerbosity::VerbosityMask);
		return Level < CompileTime ? Level : CompileTime;
	}
}

FLogCategoryBase::FLogCategoryBase(const TCHAR* CategoryName, ELogVerbosity::Type InDefaultVerbosity, ELogVerbosity::Type InCompileTimeVerbosity)
	: Verbosity(CapVerbosity(InDefaultVerbosity, InCompileTimeVerbosity))
	, DefaultVerbosity(InDefaultVerbosity)
	, CompileTimeVerbosity(InCompileTimeVerbosity)
	, CategoryFName(CategoryName)
{
	// Comes after the name and levels are set, because another thread can find this object as soon
	// as it is listed.
	FLogCategoryRegistry::Register(this);
}

FLogCategoryBase::~FLogCategoryBase()
{
	FLogCategoryRegistry::Unregister(this);
}

void FLogCategoryBase::SetVerbosity(ELogVerbosity::Type NewVerbosity)
{
	Verbosity.store(CapVerbosity(NewVerbosity, CompileTimeVerbosity), std::memory_order_relaxed);
}

void FLogCategoryRegistry::Register(FLogCategoryBase* Category)
{
	FRegistryState& State = Registry();
	std::lock_guard<std::mutex> Lock(State.Mutex);
	State.Categories.push_back(Category);
}

void FLogCategoryRegistry::Unregister(FLogCategoryBase* Category)
{
	FRegistryState& State = Registry();
	std::lock_guard<std::mutex> Lock(State.Mutex);
	for (auto It = State.Categories.begin(); It != State.Categories.end(); ++It)
	{
		if (*It == Category)
		{
			State.Categories.erase(It);
			return;
		}
	}
}

FLogCategoryBase* FLogCategoryRegistry::Find(const FName& CategoryName)
{
	FRegistryState& State = Registry();
	std::lock_guard<std::mutex> Lock(State.Mutex);
	for (FLogCategoryBase* Category : State.Categories)
	{
		if (Category->GetCategoryName() == CategoryName)
		{
			// The lock ends with this return, so the caller must make sure the category lives as
			// long as the pointer is used.
			return Category;
		}
	}
	return nullptr;
}

TArray<FLogCategoryBase*> FLogCategoryRegistry::FindAll(const FName& CategoryName)
{
	TArray<FLogCategoryBase*> Result;
	FRegistryState& State = Registry();
	std::lock_guard<std::mutex> Lock(State.Mutex);
	for (FLogCategoryBase* Category : State.Categories)
	{
		if (Category->GetCategoryName() == CategoryName)
		{
			Result.Add(Category);
		}
	}
	return Result;
}

bool FLogCategoryRegistry::SetVerbosity(const FName& CategoryName, ELogVerbosity::Type NewVerbosity)
{
	FRegistryState& State = Registry();
	std::lock_guard<std::mutex> Lock(State.Mutex);
	bool bFound = false;
	for (FLogCategoryBase* Category : State.Categories)
	{
		if (Category->GetCategoryName() == CategoryName)
		{
			// The cap is applied per category, so one call can leave matches at different levels
			// when their compile-time limits differ.
			Category->SetVerbosity(NewVerbosity);
			bFound = true;
		}
	}
	return bFound;
}
