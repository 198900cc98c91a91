#pragma once

#include "CoreTypes.h"

class FString;

namespace ELogVerbosity
{
	enum Type : uint8
	{
		NoLogging = 0,
		Fatal,
		Error,
		Warning,
		Display,
		Log,
		Verbose,
		VeryVerbose,
		All = VeryVerbose,
		NumVerbosity,
		VerbosityMask = 0xf,
		SetColor = 0x40,
		BreakOnLog = 0x80,
	};
}

// "NoLogging", "Fatal", "Error", "Warning", "Display", "Log", "Verbose", "VeryVerbose"; "Unknown" otherwise.
const TCHAR* ToString(ELogVerbosity::Type Verbosity);

// Parses a level name ignoring ASCII case ("Warning", "log", "All"...). False for anything else.
bool TryParseLogVerbosity(const TCHAR* Text, ELogVerbosity::Type& OutVerbosity);

// As TryParseLogVerbosity; NoLogging for an unknown name.
ELogVerbosity::Type ParseLogVerbosityFromString(const FString& VerbosityString);
