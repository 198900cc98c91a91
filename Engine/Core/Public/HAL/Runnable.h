#pragma once

#include "CoreTypes.h"

class FSingleThreadRunnable;

// Work run on its own thread by FRunnableThread: Init, then Run when Init succeeded, then Exit,
// all on that thread. Stop is called from the thread that kills it.
class FRunnable
{
public:
	virtual bool Init() { return true; }
	virtual uint32 Run() = 0;
	virtual void Stop() {}
	virtual void Exit() {}
	virtual FSingleThreadRunnable* GetSingleThreadInterface() { return nullptr; }
	virtual ~FRunnable() {}
};
