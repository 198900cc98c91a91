/*
 * Converts log verbosity levels to names and back through one shared table, so that both
 * directions agree. Formatting looks only at the level bits, and text without an entry is reported
 * as a failed parse.
 */
#include "Logging/LogVerbosity.h"

#include "Containers/UnrealString.h"

namespace
{
	struct FVerbosityName
	{
		const TCHAR* Name;
		ELogVerbosity::Type Verbosity;
	};

	constexpr FVerbosityName VerbosityNames[] = {
		{TEXT("NoLogging"), ELogVerbosity::NoLogging},
		{TEXT("Fatal"), ELogVerbosity::Fatal},
		{TEXT("Error"), ELogVerbosity::Error},
		{TEXT("Warning"), ELogVerbosity::Warning},
		{TEXT("Display"), ELogVerbosity::Display},
		{TEXT("Log"), ELogVerbosity::Log},
		{TEXT("Verbose"), ELogVerbosity::Verbose},
		{TEXT("VeryVerbose"), ELogVerbosity::VeryVerbose},
		{TEXT("All"), ELogVerbosity::All},
	};
}

const TCHAR* ToString(ELogVerbosity::Type Verbosity)
{
	const ELogVerbosity::Type Level = static_cast<ELogVerbosity::Type>(Verbosity & ELogVerbosity::VerbosityMask);
	for (const FVerbosityName& Entry : VerbosityNames)
	{
		if (Entry.Verbosity == Level)
		{
			return Entry.Name;
		}
	}
	return TEXT("Unknown");
}

bool TryParseLogVerbosity(const TCHAR* Text, ELogVerbosity::Type& OutVerbosity)
{
	if (Text == nullptr)
	{
		return false;
	}
	const FString Wanted(Text);
	for (const FVerbosityName& Entry : VerbosityNames)
	{
		// This comparison ignores ASCII case, so "warning" finds the Warning entry.
		if (Wanted == Entry.Name)
		{
			// Written only on a match; on failure the caller's value stays as it was.
			OutVerbosity = Entry.Verbosity;
			return true;
		}
	}
	return false;
}

ELogVerbosity::Type ParseLogVerbosityFromString(const FString& VerbosityString)
{
	ELogVerbosity::Type Result = ELogVerbosity::NoLogging;
	// Unknown text gives the same result as "NoLogging" here; a caller that must tell them apart
	// uses TryParseLogVerbosity.
	return TryParseLogVerbosity(*VerbosityString, Result) ? Result : ELogVerbosity::NoLogging;
}
