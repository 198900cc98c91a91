#pragma once

#include "CoreTypes.h"
#include "Logging/LogCategory.h"
#include "Logging/LogVerbosity.h"
#include "Misc/OutputDeviceRedirector.h"
#include "Misc/PrintfFormat.h"

struct FMsg
{
	template <typename... ArgTypes>
	static void Logf(const ANSICHAR* File, int32 Line, const FName& Category, ELogVerbosity::Type Verbosity, const TCHAR* Fmt, const ArgTypes&... Args)
	{
		const std::wstring Text = UE::Core::Private::FormatPrintf(Fmt, Args...);
		LogText(File, Line, Category, Verbosity, Text.c_str());
	}

	// Logs the line at Fatal, flushes, writes "Fatal error: <text>" to stderr and aborts.
	template <typename... ArgTypes>
	[[noreturn]] FORCENOINLINE static void LogfFatal(const ANSICHAR* File, int32 Line, const FName& Category, const TCHAR* Fmt, const ArgTypes&... Args)
	{
		const std::wstring Text = UE::Core::Private::FormatPrintf(Fmt, Args...);
		FatalText(File, Line, Category, Text.c_str());
	}

	static void LogText(const ANSICHAR* File, int32 Line, const FName& Category, ELogVerbosity::Type Verbosity, const TCHAR* Text);
	[[noreturn]] static void FatalText(const ANSICHAR* File, int32 Line, const FName& Category, const TCHAR* Text);
};

#define DECLARE_LOG_CATEGORY_EXTERN(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
	extern struct FLogCategory##CategoryName : public FLogCategory<ELogVerbosity::DefaultVerbosity, ELogVerbosity::CompileTimeVerbosity> \
	{ \
		FORCEINLINE FLogCategory##CategoryName() : FLogCategory(TEXT(#CategoryName)) {} \
	} CategoryName;

#define DEFINE_LOG_CATEGORY(CategoryName) FLogCategory##CategoryName CategoryName;

#define DEFINE_LOG_CATEGORY_STATIC(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
	static struct FLogCategory##CategoryName : public FLogCategory<ELogVerbosity::DefaultVerbosity, ELogVerbosity::CompileTimeVerbosity> \
	{ \
		FORCEINLINE FLogCategory##CategoryName() : FLogCategory(TEXT(#CategoryName)) {} \
	} CategoryName;

// True when CategoryName was compiled with lines at Verbosity.
#define UE_LOG_COMPILED_IN(CategoryName, Verbosity) \
	((ELogVerbosity::Verbosity & ELogVerbosity::VerbosityMask) <= FLogCategory##CategoryName::CompileTimeVerbosity)

// True when a line at Verbosity on CategoryName would be written now.
#define UE_LOG_ACTIVE(CategoryName, Verbosity) \
	(UE_LOG_COMPILED_IN(CategoryName, Verbosity) && !CategoryName.IsSuppressed(ELogVerbosity::Verbosity))

// Writes one line. Levels above the category's compile-time verbosity compile to nothing; levels
// above its run-time verbosity are skipped. Either way the arguments are not evaluated.
// Fatal lines are always written, then the program aborts.
#define UE_LOG(CategoryName, Verbosity, Format, ...) \
	do \
	{ \
		if constexpr (UE_LOG_COMPILED_IN(CategoryName, Verbosity)) \
		{ \
			if constexpr (ELogVerbosity::Verbosity == ELogVerbosity::Fatal) \
			{ \
				FMsg::LogfFatal(__FILE__, __LINE__, CategoryName.GetCategoryName(), Format __VA_OPT__(,) __VA_ARGS__); \
			} \
			else if (!CategoryName.IsSuppressed(ELogVerbosity::Verbosity)) \
			{ \
				FMsg::Logf(__FILE__, __LINE__, CategoryName.GetCategoryName(), ELogVerbosity::Verbosity, Format __VA_OPT__(,) __VA_ARGS__); \
			} \
		} \
	} while (0)

#define UE_CLOG(Condition, CategoryName, Verbosity, Format, ...) \
	do \
	{ \
		if (Condition) \
		{ \
			UE_LOG(CategoryName, Verbosity, Format __VA_OPT__(,) __VA_ARGS__); \
		} \
	} while (0)
