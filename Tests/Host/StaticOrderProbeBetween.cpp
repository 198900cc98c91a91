// Linked between the plug-in and the game module, as the host links them.
#include "StaticOrderProbe.h"

#include "Modules/ModuleManager.h"

namespace
{
	struct FBetweenProbe
	{
		FBetweenProbe()
		{
			StaticOrderProbe::WriteLine("between: " + StaticOrderProbe::PluginState(true) +
				" HIDInput=" + StaticOrderProbe::Presence(FModuleManager::Get().ModuleExists(TEXT("HIDInput"))) +
				" Kestrova=" + StaticOrderProbe::Presence(FModuleManager::Get().ModuleExists(TEXT("Kestrova"))));
		}
	};

	FBetweenProbe GBetweenProbe;
}
