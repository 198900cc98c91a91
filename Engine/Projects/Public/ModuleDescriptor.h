#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "UObject/NameTypes.h"

/** When during start-up a module is loaded, earliest first. */
namespace ELoadingPhase
{
	enum Type
	{
		EarliestPossible,
		PostConfigInit,
		PostSplashScreen,
		PreEarlyLoadingScreen,
		PreLoadingScreen,
		PreDefault,
		Default,
		PostDefault,
		PostEngineInit,
		None,
		Max
	};

	/** Parses a descriptor's phase name (ignoring ASCII case); Max when the name is unknown. */
	Type FromString(const TCHAR* Text);
	const TCHAR* ToString(const Type Value);
}

/** Which kinds of program load a module. */
namespace EHostType
{
	enum Type
	{
		Runtime,
		RuntimeNoCommandlet,
		RuntimeAndProgram,
		CookedOnly,
		UncookedOnly,
		Developer,
		DeveloperTool,
		Editor,
		EditorNoCommandlet,
		EditorAndProgram,
		Program,
		ServerOnly,
		ClientOnly,
		ClientOnlyNoCommandlet,
		Max
	};

	/** Parses a descriptor's host type (ignoring ASCII case); Max when the name is unknown. */
	Type FromString(const TCHAR* Text);
	const TCHAR* ToString(const Type Value);
}

/** One entry of a descriptor's "Modules" list. */
struct FModuleDescriptor
{
	FName Name;
	EHostType::Type Type = EHostType::Runtime;
	ELoadingPhase::Type LoadingPhase = ELoadingPhase::Default;

	/** True for the host types a cooked game executable loads. */
	bool IsLoadedInGame() const;
};
