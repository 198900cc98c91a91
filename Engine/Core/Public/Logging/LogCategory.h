#pragma once

#include <atomic>

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Logging/LogVerbosity.h"
#include "UObject/NameTypes.h"

// A log category: its name, the level it was compiled with and its run-time verbosity.
// The run-time verbosity is atomic: poll threads read it while the console may change it.
struct FLogCategoryBase
{
	FLogCategoryBase(const TCHAR* CategoryName, ELogVerbosity::Type DefaultVerbosity, ELogVerbosity::Type CompileTimeVerbosity);
	~FLogCategoryBase();

	FLogCategoryBase(const FLogCategoryBase&) = delete;
	FLogCategoryBase& operator=(const FLogCategoryBase&) = delete;

	// True when a line at VerbosityLevel would not be written now.
	FORCEINLINE bool IsSuppressed(ELogVerbosity::Type VerbosityLevel) const
	{
		return (VerbosityLevel & ELogVerbosity::VerbosityMask) > Verbosity.load(std::memory_order_relaxed);
	}

	FORCEINLINE const FName& GetCategoryName() const { return CategoryFName; }
	FORCEINLINE ELogVerbosity::Type GetVerbosity() const { return Verbosity.load(std::memory_order_relaxed); }
	FORCEINLINE ELogVerbosity::Type GetCompileTimeVerbosity() const { return CompileTimeVerbosity; }
	FORCEINLINE ELogVerbosity::Type GetDefaultVerbosity() const { return DefaultVerbosity; }

	// Levels above the compile-time verbosity cannot be turned on: the value is capped there.
	void SetVerbosity(ELogVerbosity::Type NewVerbosity);
	void ResetToDefault() { SetVerbosity(DefaultVerbosity); }

private:
	std::atomic<ELogVerbosity::Type> Verbosity;
	const ELogVerbosity::Type DefaultVerbosity;
	const ELogVerbosity::Type CompileTimeVerbosity;
	const FName CategoryFName;
};

template <ELogVerbosity::Type InDefaultVerbosity, ELogVerbosity::Type InCompileTimeVerbosity>
struct FLogCategory : public FLogCategoryBase
{
	static_assert((InDefaultVerbosity & ELogVerbosity::VerbosityMask) < ELogVerbosity::NumVerbosity, "Bogus default verbosity.");
	static_assert(InCompileTimeVerbosity < ELogVerbosity::NumVerbosity, "Bogus compile time verbosity.");

	static constexpr ELogVerbosity::Type CompileTimeVerbosity = InCompileTimeVerbosity;

	FORCEINLINE explicit FLogCategory(const TCHAR* InCategoryName)
		: FLogCategoryBase(InCategoryName, InDefaultVerbosity, InCompileTimeVerbosity)
	{
	}
};

// Every live category by name. Categories add themselves on construction and leave on
// destruction; several objects may share one name (static categories in different files).
// Thread-safe.
struct FLogCategoryRegistry
{
	// The first live category with that name, or null.
	static FLogCategoryBase* Find(const FName& CategoryName);
	static TArray<FLogCategoryBase*> FindAll(const FName& CategoryName);
	// Sets the run-time verbosity of every category with that name; false when there is none.
	static bool SetVerbosity(const FName& CategoryName, ELogVerbosity::Type NewVerbosity);

	static void Register(FLogCategoryBase* Category);
	static void Unregister(FLogCategoryBase* Category);
};
