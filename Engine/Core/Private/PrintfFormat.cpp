/*
 * Formats wide printf-style text with fmt, giving an empty string for a null format and turning a
 * std::exception into text appended to the format.
 */
#include "Misc/PrintfFormat.h"

#include <exception>

namespace UE::Core::Private
{
	std::wstring VFormatPrintf(const wchar_t* Fmt, fmt::wprintf_args Args)
	{
		if (Fmt == nullptr)
		{
			return std::wstring();
		}
		try
		{
			return fmt::vsprintf(fmt::basic_string_view<wchar_t>(Fmt), Args);
		}
		catch (const std::exception& Error)
		{
			std::wstring Result(Fmt);
			Result += L" [format error: ";
			for (const char* C = Error.what(); *C; ++C)
			{
				// The step through unsigned char keeps bytes above 0x7F from being sign-extended.
				Result += static_cast<wchar_t>(static_cast<unsigned char>(*C));
			}
			Result += L"]";
			return Result;
		}
	}
}
