/*
 * Converts loading phases and host types to and from their descriptor names, and decides which
 * host types a game loads. Both enums share FindName, which searches a table whose index is the
 * enum value.
 */
#include "ModuleDescriptor.h"

namespace
{
// The order must follow the enum, since "default" is found at index 6 and cast to Default. The
// assertion below checks only the number of names, not their order.
const TCHAR* const LoadingPhaseNames[] = {
	TEXT("EarliestPossible"),
	TEXT("PostConfigInit"),
	TEXT("PostSplashScreen"),
	TEXT("PreEarlyLoadingScreen"),
	TEXT("PreLoadingScreen"),
	TEXT("PreDefault"),
	TEXT("Default"),
	TEXT("PostDefault"),
	TEXT("PostEngineInit"),
	TEXT("None"),
};
static_assert(sizeof(LoadingPhaseNames) / sizeof(LoadingPhaseNames[0]) == ELoadingPhase::Max);

const TCHAR* const HostTypeNames[] = {
	TEXT("Runtime"),
	TEXT("RuntimeNoCommandlet"),
	TEXT("RuntimeAndProgram"),
	TEXT("CookedOnly"),
	TEXT("UncookedOnly"),
	TEXT("Developer"),
	TEXT("DeveloperTool"),
	TEXT("Editor"),
	TEXT("EditorNoCommandlet"),
	TEXT("EditorAndProgram"),
	TEXT("Program"),
	TEXT("ServerOnly"),
	TEXT("ClientOnly"),
	TEXT("ClientOnlyNoCommandlet"),
};
static_assert(sizeof(HostTypeNames) / sizeof(HostTypeNames[0]) == EHostType::Max);

// A miss or a null Text gives Count, which the assertions make equal to the enum's Max.
template<int32 Count>
int32 FindName(const TCHAR* const (&Names)[Count], const TCHAR* Text)
{
	if (Text == nullptr)
	{
		return Count;
	}
	const FString Wanted(Text);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		if (Wanted.Equals(Names[Index], ESearchCase::IgnoreCase))
		{
			return Index;
		}
	}
	return Count;
}
}

ELoadingPhase::Type ELoadingPhase::FromString(const TCHAR* Text)
{
	return static_cast<Type>(FindName(LoadingPhaseNames, Text));
}

const TCHAR* ELoadingPhase::ToString(const Type Value)
{
	return Value >= 0 && Value < Max ? LoadingPhaseNames[Value] : TEXT("Unknown");
}

EHostType::Type EHostType::FromString(const TCHAR* Text)
{
	return static_cast<Type>(FindName(HostTypeNames, Text));
}

const TCHAR* EHostType::ToString(const Type Value)
{
	return Value >= 0 && Value < Max ? HostTypeNames[Value] : TEXT("Unknown");
}

bool FModuleDescriptor::IsLoadedInGame() const
{
	switch (Type)
	{
	case EHostType::Runtime:
	case EHostType::RuntimeNoCommandlet:
	case EHostType::RuntimeAndProgram:
	case EHostType::CookedOnly:
	case EHostType::ClientOnly:
	case EHostType::ClientOnlyNoCommandlet:
		return true;
	// A host type added later counts as not loaded until it is listed above.
	default:
		return false;
	}
}
