#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "ModuleDescriptor.h"

/** The parts of a *.uplugin file that the launch needs. */
struct FPluginDescriptor
{
	FString FriendlyName;
	TArray<FModuleDescriptor> Modules;

	/** False, with the reason, when the file is missing or malformed. */
	bool Load(const FString& FileName, FString& OutFailReason);

	/** Reads the descriptor from JSON text. */
	bool Read(const FString& Text, FString& OutFailReason);
};
