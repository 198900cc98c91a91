#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Delegates/Delegate.h"

class FOutputDevice;
class UWorld;
class IConsoleCommand;
class IConsoleVariable;

enum EConsoleVariableFlags
{
	ECVF_Default = 0x0,
	/** Only for development builds. */
	ECVF_Cheat = 0x1,
	/** The value cannot be changed from the console. */
	ECVF_ReadOnly = 0x4,
	ECVF_Unregistered = 0x8,
	ECVF_RenderThreadSafe = 0x20,
};

DECLARE_DELEGATE(FConsoleCommandDelegate);
DECLARE_DELEGATE_OneParam(FConsoleCommandWithArgsDelegate, const TArray<FString>&);
DECLARE_DELEGATE_ThreeParams(FConsoleCommandWithWorldArgsAndOutputDeviceDelegate, const TArray<FString>&, UWorld*, FOutputDevice&);

/** A named console command or variable. The console manager owns it. */
class IConsoleObject
{
public:
	virtual ~IConsoleObject() {}

	virtual const TCHAR* GetHelp() const = 0;
	virtual uint32 GetFlags() const = 0;

	virtual IConsoleCommand* AsCommand() { return nullptr; }
	virtual IConsoleVariable* AsVariable() { return nullptr; }
};

class IConsoleCommand : public IConsoleObject
{
public:
	/** Runs the command with the words typed after its name; true when it ran. */
	virtual bool Execute(const TArray<FString>& Args, UWorld* InWorld, FOutputDevice& OutputDevice) = 0;
};

/** A text setting. Only read-only variables exist here: their value is fixed at registration. */
class IConsoleVariable : public IConsoleObject
{
public:
	virtual FString GetString() const = 0;
};

/**
 * Console commands and variables by name (names compare ignoring ASCII case). Registration happens
 * during static initialisation and on the game thread; commands run on the game thread.
 */
class IConsoleManager
{
public:
	/** Created on first use (possibly during static initialisation) and never destroyed. */
	static IConsoleManager& Get();

	virtual ~IConsoleManager() {}

	/** Each returns the new command, or null when an object of that name is already registered. */
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldArgsAndOutputDeviceDelegate& Command, uint32 Flags = ECVF_Default) = 0;

	/** A text variable; null when an object of that name is already registered. */
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const FString& DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;

	virtual IConsoleObject* FindConsoleObject(const TCHAR* Name) const = 0;

	IConsoleVariable* FindConsoleVariable(const TCHAR* Name) const
	{
		IConsoleObject* Object = FindConsoleObject(Name);
		return Object != nullptr ? Object->AsVariable() : nullptr;
	}

	/** Removes and deletes the object; null or an unknown object is ignored. Commands keep no state. */
	virtual void UnregisterConsoleObject(IConsoleObject* Object, bool bKeepState = true) = 0;

	/**
	 * Runs one typed line: the first word names a command or variable, the rest are its arguments.
	 * Also understands "Log <Category> [<Verbosity>]". False when nothing of that name exists.
	 */
	virtual bool ProcessUserConsoleInput(const TCHAR* Input, FOutputDevice& Ar, UWorld* InWorld) = 0;
};

/** Keeps a registered console object and unregisters it when destroyed (at static destruction). */
class FAutoConsoleObject
{
public:
	virtual ~FAutoConsoleObject()
	{
		IConsoleManager::Get().UnregisterConsoleObject(Target);
	}

	IConsoleObject* AsConsoleObject() const { return Target; }

protected:
	explicit FAutoConsoleObject(IConsoleObject* InTarget)
		: Target(InTarget)
	{
	}

private:
	FAutoConsoleObject(const FAutoConsoleObject&) = delete;
	FAutoConsoleObject& operator=(const FAutoConsoleObject&) = delete;

	IConsoleObject* Target;
};

class FAutoConsoleCommand : public FAutoConsoleObject
{
public:
	FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command, uint32 Flags = ECVF_Default)
		: FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, Command, Flags))
	{
	}

	FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command, uint32 Flags = ECVF_Default)
		: FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, Command, Flags))
	{
	}
};

class FAutoConsoleCommandWithWorldArgsAndOutputDevice : public FAutoConsoleObject
{
public:
	FAutoConsoleCommandWithWorldArgsAndOutputDevice(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldArgsAndOutputDeviceDelegate& Command, uint32 Flags = ECVF_Default)
		: FAutoConsoleObject(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, Command, Flags))
	{
	}
};
