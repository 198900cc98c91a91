#pragma once

#include "CoreTypes.h"

/** A loadable unit of code. The module manager owns every module object it creates. */
class IModuleInterface
{
public:
	virtual ~IModuleInterface() {}

	/** Called once, right after the module object is created and kept by the manager. */
	virtual void StartupModule() {}

	/** Called before a module is unloaded; at shut-down every module's callback runs before any shuts down. */
	virtual void PreUnloadCallback() {}

	/** Called after a module was loaded through a load-with-callback request. */
	virtual void PostLoadCallback() {}

	/** Called once before the module object is deleted. */
	virtual void ShutdownModule() {}

	virtual bool SupportsDynamicReloading() { return true; }

	/** Modules answering false are left loaded (and never deleted) by UnloadModulesAtShutdown. */
	virtual bool SupportsAutomaticShutdown() { return true; }

	virtual bool IsGameModule() const { return false; }
};

/** A module with no behaviour of its own. */
class FDefaultModuleImpl : public IModuleInterface
{
};

/** The default game module: a default module that reports itself as a game module. */
class FDefaultGameModuleImpl : public FDefaultModuleImpl
{
public:
	virtual bool IsGameModule() const override { return true; }
};
