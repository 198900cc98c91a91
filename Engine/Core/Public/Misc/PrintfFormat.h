#pragma once

// printf-style wide formatting shared by FString::Printf, the log macros and checkf.
// Type-safe: arguments go through fmt's printf engine, so %s takes a const TCHAR*,
// %d/%u/%X any integer, %f any floating-point value.

#include <string>

#include <fmt/printf.h>
#include <fmt/xchar.h>

namespace UE::Core::Private
{
	// Formats; a malformed format or a mismatched argument yields the format text
	// followed by " [format error: ...]" instead of throwing.
	std::wstring VFormatPrintf(const wchar_t* Fmt, fmt::wprintf_args Args);

	template <typename... ArgTypes>
	std::wstring FormatPrintf(const wchar_t* Fmt, const ArgTypes&... Args)
	{
		return VFormatPrintf(Fmt, fmt::make_wprintf_args(Args...));
	}
}
