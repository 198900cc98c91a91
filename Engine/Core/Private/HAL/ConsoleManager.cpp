/*
 * Implements the console: a table of named commands and variables, and the parser that runs a
 * typed line against it. Registration hands a new object to the table, which owns it until it is
 * unregistered. A typed line is split into words, the first of which is looked up; commands run,
 * variables print their value, and "Log" is handled here if no object has that name. One mutex
 * guards the table but is not held while a command runs.
 */
#include "HAL/IConsoleManager.h"

#include <mutex>

#include "Containers/Map.h"
#include "Logging/LogCategory.h"
#include "Logging/LogVerbosity.h"
#include "Misc/OutputDevice.h"
#include "UObject/NameTypes.h"

namespace
{
// Help text and flags, held as a member by both object kinds. The help is copied into an FString,
// so the caller's buffer need not outlive the call.
class FConsoleObjectBase
{
public:
	FConsoleObjectBase(const TCHAR* InHelp, uint32 InFlags)
		: Help(InHelp)
		, Flags(InFlags)
	{
	}

	FString Help;
	uint32 Flags;
};

// One class for the three delegate signatures; Execute picks the matching call at compile time.
template<typename DelegateType>
class FConsoleCommand final : public IConsoleCommand
{
public:
	FConsoleCommand(const TCHAR* InHelp, uint32 InFlags, const DelegateType& InDelegate)
		: Base(InHelp, InFlags)
		, Delegate(InDelegate)
	{
	}

	// The pointer is into this object's string and is valid as long as the object is.
	virtual const TCHAR* GetHelp() const override { return *Base.Help; }
	virtual uint32 GetFlags() const override { return Base.Flags; }
	virtual IConsoleCommand* AsCommand() override { return this; }

	virtual bool Execute(const TArray<FString>& Args, UWorld* InWorld, FOutputDevice& OutputDevice) override
	{
		// An unbound delegate reports the command as not executed.
		if (!Delegate.IsBound())
		{
			return false;
		}
		// The branches not chosen are discarded at compile time; they would not compile for the
		// other signatures.
		if constexpr (std::is_same_v<DelegateType, FConsoleCommandDelegate>)
		{
			(void)Args;
			(void)InWorld;
			(void)OutputDevice;
			Delegate.Execute();
		}
		else if constexpr (std::is_same_v<DelegateType, FConsoleCommandWithArgsDelegate>)
		{
			(void)InWorld;
			(void)OutputDevice;
			Delegate.Execute(Args);
		}
		else
		{
			Delegate.Execute(Args, InWorld, OutputDevice);
		}
		return true;
	}

private:
	FConsoleObjectBase Base;
	DelegateType Delegate;
};

class FConsoleVariableString final : public IConsoleVariable
{
public:
	FConsoleVariableString(const TCHAR* InHelp, uint32 InFlags, const FString& InValue)
		: Base(InHelp, InFlags)
		, Value(InValue)
	{
	}

	virtual const TCHAR* GetHelp() const override { return *Base.Help; }
	virtual uint32 GetFlags() const override { return Base.Flags; }
	virtual IConsoleVariable* AsVariable() override { return this; }
	virtual FString GetString() const override { return Value; }

private:
	FConsoleObjectBase Base;
	// Set at registration and constant from then on, so it can be read without a lock.
	const FString Value;
};

class FConsoleManager final : public IConsoleManager
{
public:
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command, uint32 Flags) override
	{
		return AddCommand(Name, new FConsoleCommand<FConsoleCommandDelegate>(Help, Flags, Command));
	}

	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command, uint32 Flags) override
	{
		return AddCommand(Name, new FConsoleCommand<FConsoleCommandWithArgsDelegate>(Help, Flags, Command));
	}

	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldArgsAndOutputDeviceDelegate& Command, uint32 Flags) override
	{
		return AddCommand(Name, new FConsoleCommand<FConsoleCommandWithWorldArgsAndOutputDeviceDelegate>(Help, Flags, Command));
	}

	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const FString& DefaultValue, const TCHAR* Help, uint32 Flags) override
	{
		IConsoleVariable* Variable = new FConsoleVariableString(Help, Flags, DefaultValue);
		// When the name is taken, AddObject has already deleted Variable, so null is returned
		// instead of a dangling pointer.
		return AddObject(Name, Variable) ? Variable : nullptr;
	}

	virtual IConsoleObject* FindConsoleObject(const TCHAR* Name) const override
	{
		// The lock covers the lookup alone. The returned pointer is good until the object is
		// unregistered.
		std::lock_guard<std::mutex> Lock(Mutex);
		IConsoleObject* const* Found = Objects.Find(FString(Name));
		return Found != nullptr ? *Found : nullptr;
	}

	virtual void UnregisterConsoleObject(IConsoleObject* Object, bool bKeepState) override
	{
		(void)bKeepState;
		if (Object == nullptr)
		{
			return;
		}
		bool bFound = false;
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			for (auto& Pair : Objects)
			{
				if (Pair.Value == Object)
				{
					// The key is copied because Pair.Key lives in the entry that Remove destroys.
					const FString Key = Pair.Key;
					Objects.Remove(Key);
					bFound = true;
					// The loop must stop here: the map was changed under its iterator.
					break;
				}
			}
		}
		// Only an object found in the table is deleted, and outside the lock. An unknown pointer
		// is compared but never dereferenced.
		if (bFound)
		{
			delete Object;
		}
	}

	virtual bool ProcessUserConsoleInput(const TCHAR* Input, FOutputDevice& Ar, UWorld* InWorld) override
	{
		TArray<FString> Words;
		FString(Input).ParseIntoArrayWS(Words);
		if (Words.Num() == 0)
		{
			// An empty or blank line counts as not handled.
			return false;
		}
		const FString Name = Words[0];
		Words.RemoveAt(0);

		if (IConsoleObject* Object = FindConsoleObject(*Name))
		{
			if (IConsoleCommand* Command = Object->AsCommand())
			{
				// FindConsoleObject has released the mutex, so a command may itself use the
				// manager without deadlock. Words now holds just the arguments.
				return Command->Execute(Words, InWorld, Ar);
			}
			if (IConsoleVariable* Variable = Object->AsVariable())
			{
				if (Words.Num() > 0 && (Variable->GetFlags() & ECVF_ReadOnly) != 0)
				{
					Ar.Logf(TEXT("%s is read only."), *Name);
				}
				else
				{
					Ar.Logf(TEXT("%s = \"%s\""), *Name, *Variable->GetString());
				}
				return true;
			}
			return false;
		}

		// Reached when no registered object has the name, so a registered "Log" would take
		// precedence.
		if (Name.Equals(TEXT("Log"), ESearchCase::IgnoreCase))
		{
			return ProcessLogCommand(Words, Ar);
		}
		return false;
	}

private:
	IConsoleCommand* AddCommand(const TCHAR* Name, IConsoleCommand* Command)
	{
		return AddObject(Name, Command) ? Command : nullptr;
	}

	/** Takes ownership of Object; deletes it and returns false when the name is taken. */
	bool AddObject(const TCHAR* Name, IConsoleObject* Object)
	{
		check(Name != nullptr && Name[0] != 0);
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			const FString Key(Name);
			if (!Objects.Contains(Key))
			{
				Objects.Add(Key, Object);
				return true;
			}
		}
		// The mutex is released before the rejected object is destroyed.
		delete Object;
		return false;
	}

	/** "Log <Category>" prints the category's verbosity; "Log <Category> <Verbosity>" sets it. */
	static bool ProcessLogCommand(const TArray<FString>& Args, FOutputDevice& Ar)
	{
		if (Args.Num() == 0 || Args.Num() > 2)
		{
			Ar.Logf(TEXT("Usage: Log <Category> [<Verbosity>]"));
			// Wrong usage still returns true: the line was recognised, and the user has been told.
			return true;
		}
		const FName CategoryName(*Args[0]);
		FLogCategoryBase* Category = FLogCategoryRegistry::Find(CategoryName);
		if (Category == nullptr)
		{
			Ar.Logf(TEXT("Unknown log category '%s'"), *Args[0]);
			return true;
		}
		if (Args.Num() == 2)
		{
			ELogVerbosity::Type Verbosity;
			// Parsed before anything is applied, so a misspelt verbosity leaves the category as it
			// was.
			if (!TryParseLogVerbosity(*Args[1], Verbosity))
			{
				Ar.Logf(TEXT("Unknown verbosity '%s'"), *Args[1]);
				return true;
			}
			// Every category object of that name: static categories may share one.
			FLogCategoryRegistry::SetVerbosity(CategoryName, Verbosity);
		}
		// Printed after a change too, so the user sees the verbosity now in force.
		Ar.Logf(TEXT("%s %s"), *Category->GetCategoryName().ToString(), ToString(Category->GetVerbosity()));
		return true;
	}

	// Mutable because the const FindConsoleObject has to lock it.
	mutable std::mutex Mutex;
	TMap<FString, IConsoleObject*> Objects;
};
}

IConsoleManager& IConsoleManager::Get()
{
	// Leaked on purpose: static console objects unregister during static destruction.
	static IConsoleManager* const Instance = new FConsoleManager();
	return *Instance;
}
