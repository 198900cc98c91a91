// The game's primary module. The game's behaviour lives in its content; this only registers the
// game with the engine under its name.
#pragma once

#include "CoreMinimal.h"
#include "Modules/ModuleInterface.h"

class FPrimaryGameModule : public FDefaultModuleImpl
{
public:
	virtual bool IsGameModule() const override
	{
		return true;
	}
};
