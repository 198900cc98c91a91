#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "ModuleDescriptor.h"

/** One entry of a project's "Plugins" list. */
struct FPluginReferenceDescriptor
{
	FString Name;
	bool bEnabled = false;
};

/** The parts of a *.uproject file that the launch needs. */
struct FProjectDescriptor
{
	TArray<FModuleDescriptor> Modules;
	TArray<FPluginReferenceDescriptor> Plugins;

	/** False, with the reason, when the file is missing or malformed. */
	bool Load(const FString& FileName, FString& OutFailReason);

	/** Reads the descriptor from JSON text. */
	bool Read(const FString& Text, FString& OutFailReason);
};
