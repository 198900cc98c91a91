// Linked before the plug-in: constructed before its static objects, destroyed after them.
#include "StaticOrderProbe.h"

namespace
{
	struct FFirstProbe
	{
		FFirstProbe() { StaticOrderProbe::WriteLine("first: " + StaticOrderProbe::PluginState(true)); }
		~FFirstProbe() { StaticOrderProbe::WriteLine("exit first: " + StaticOrderProbe::PluginState(false)); }
	};

	FFirstProbe GFirstProbe;
}
