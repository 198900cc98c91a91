/*
 * Implements FString over a std::wstring, with comparing, searching, slicing and splitting, and
 * converts between wide text and UTF-8. The ==, < and hash functions fold case through the same
 * helper, so strings that compare equal also hash alike. The copying forms of case change and
 * trimming run the inline form on a copy. Slices clamp positions that are out of range, and null
 * text pointers are treated as empty text.
 */
#include "Containers/UnrealString.h"

#include <cwctype>

namespace
{
	using UE::Core::AsciiToLower;

	bool CharsEqual(TCHAR A, TCHAR B, ESearchCase::Type SearchCase)
	{
		return SearchCase == ESearchCase::CaseSensitive ? A == B : AsciiToLower(A) == AsciiToLower(B);
	}

	bool MatchesAt(const std::wstring& Text, SIZE_T Offset, const TCHAR* Sub, SIZE_T SubLen, ESearchCase::Type SearchCase)
	{
		// StartsWith relies on this test, since it doesn't compare the lengths itself.
		if (Offset + SubLen > Text.size())
		{
			return false;
		}
		for (SIZE_T I = 0; I < SubLen; ++I)
		{
			if (!CharsEqual(Text[Offset + I], Sub[I], SearchCase))
			{
				return false;
			}
		}
		return true;
	}

	bool IsWhitespace(TCHAR C)
	{
		// The listed characters count as whitespace whatever the locale; iswspace adds those of
		// the current C locale.
		return C == L' ' || C == L'\t' || C == L'\n' || C == L'\r' || C == L'\v' || C == L'\f' || std::iswspace(static_cast<wint_t>(C));
	}
}

FString::FString(const ANSICHAR* Str)
	: Data(UE::Core::Utf8ToWide(Str))
{
}

FString::FString(int32 Count, const TCHAR* Str)
{
	if (Str != nullptr && Count > 0)
	{
		Data.assign(Str, static_cast<SIZE_T>(Count));
	}
}

FString& FString::Append(const TCHAR* Str, int32 Count)
{
	if (Str != nullptr && Count > 0)
	{
		Data.append(Str, static_cast<SIZE_T>(Count));
	}
	return *this;
}

bool FString::Equals(const FString& Other, ESearchCase::Type SearchCase) const
{
	return Compare(Other, SearchCase) == 0;
}

int32 FString::Compare(const FString& Other, ESearchCase::Type SearchCase) const
{
	// The first difference decides. If one string is the start of the other, the shorter sorts
	// first, so "ab" comes before "abc".
	const SIZE_T Common = Data.size() < Other.Data.size() ? Data.size() : Other.Data.size();
	for (SIZE_T I = 0; I < Common; ++I)
	{
		TCHAR A = Data[I];
		TCHAR B = Other.Data[I];
		if (SearchCase == ESearchCase::IgnoreCase)
		{
			A = AsciiToLower(A);
			B = AsciiToLower(B);
		}
		if (A != B)
		{
			return A < B ? -1 : 1;
		}
	}
	if (Data.size() == Other.Data.size())
	{
		return 0;
	}
	return Data.size() < Other.Data.size() ? -1 : 1;
}

bool FString::StartsWith(const TCHAR* Prefix, ESearchCase::Type SearchCase) const
{
	// An empty prefix is no match. EndsWith does the same, and Find reports empty text as not
	// found.
	if (Prefix == nullptr || Prefix[0] == L'\0')
	{
		return false;
	}
	return MatchesAt(Data, 0, Prefix, std::char_traits<TCHAR>::length(Prefix), SearchCase);
}

bool FString::EndsWith(const TCHAR* Suffix, ESearchCase::Type SearchCase) const
{
	if (Suffix == nullptr || Suffix[0] == L'\0')
	{
		return false;
	}
	const SIZE_T SuffixLen = std::char_traits<TCHAR>::length(Suffix);
	// The length test must come first: sizes are unsigned, so a longer suffix would make the
	// offset wrap round.
	return SuffixLen <= Data.size() && MatchesAt(Data, Data.size() - SuffixLen, Suffix, SuffixLen, SearchCase);
}

int32 FString::Find(const TCHAR* SubStr, ESearchCase::Type SearchCase, ESearchDir::Type SearchDir) const
{
	if (SubStr == nullptr || SubStr[0] == L'\0')
	{
		return INDEX_NONE;
	}
	const SIZE_T SubLen = std::char_traits<TCHAR>::length(SubStr);
	// Without this test the unsigned subtraction for Last would wrap round.
	if (SubLen > Data.size())
	{
		return INDEX_NONE;
	}
	const SIZE_T Last = Data.size() - SubLen;
	if (SearchDir == ESearchDir::FromStart)
	{
		for (SIZE_T I = 0; I <= Last; ++I)
		{
			if (MatchesAt(Data, I, SubStr, SubLen, SearchCase))
			{
				return static_cast<int32>(I);
			}
		}
	}
	else
	{
		for (SIZE_T I = Last + 1; I-- > 0;)
		{
			if (MatchesAt(Data, I, SubStr, SubLen, SearchCase))
			{
				return static_cast<int32>(I);
			}
		}
	}
	return INDEX_NONE;
}

FString FString::Left(int32 Count) const
{
	return Mid(0, Count);
}

FString FString::Mid(int32 Start, int32 Count) const
{
	const int64 Begin = Start < 0 ? 0 : (Start > Len() ? Len() : Start);
	// Uses the unclamped Start, so a negative one uses up part of Count: on "abcdef", Mid(-2, 5)
	// gives Begin 0 and End 3, hence "abc". The sum is 64-bit because Start + Count can exceed
	// int32.
	int64 End = static_cast<int64>(Start) + (Count < 0 ? 0 : Count);
	if (End > Len())
	{
		End = Len();
	}
	if (End <= Begin)
	{
		return FString();
	}
	return FString(Data.substr(static_cast<SIZE_T>(Begin), static_cast<SIZE_T>(End - Begin)));
}

FString FString::Right(int32 Count) const
{
	// On "abc", Right(10) becomes Mid(0, 3) and Right(-1) becomes Mid(3, 0), which is empty.
	const int32 Clamped = Count < 0 ? 0 : (Count > Len() ? Len() : Count);
	return Mid(Len() - Clamped, Clamped);
}

FString FString::ToUpper() const
{
	FString Result(*this);
	Result.ToUpperInline();
	return Result;
}

FString FString::ToLower() const
{
	FString Result(*this);
	Result.ToLowerInline();
	return Result;
}

void FString::ToUpperInline()
{
	for (TCHAR& C : Data)
	{
		C = UE::Core::AsciiToUpper(C);
	}
}

void FString::ToLowerInline()
{
	for (TCHAR& C : Data)
	{
		C = AsciiToLower(C);
	}
}

FString FString::TrimStartAndEnd() const
{
	FString Result(*this);
	Result.TrimStartAndEndInline();
	return Result;
}

void FString::TrimStartAndEndInline()
{
	SIZE_T Begin = 0;
	SIZE_T End = Data.size();
	while (Begin < End && IsWhitespace(Data[Begin]))
	{
		++Begin;
	}
	// Stopping at Begin makes a string of nothing but whitespace come out empty.
	while (End > Begin && IsWhitespace(Data[End - 1]))
	{
		--End;
	}
	Data = Data.substr(Begin, End - Begin);
}

int32 FString::ParseIntoArray(TArray<FString>& Out, const TCHAR* Delim, bool bCullEmpty) const
{
	// Out is cleared first, so this string must not be one of its elements.
	Out.Reset();
	const SIZE_T DelimLen = Delim ? std::char_traits<TCHAR>::length(Delim) : 0;
	// Without a delimiter the whole string is the only piece.
	if (DelimLen == 0)
	{
		if (!(bCullEmpty && Data.empty()))
		{
			Out.Add(*this);
		}
		return Out.Num();
	}
	SIZE_T Start = 0;
	while (true)
	{
		// The text after the last delimiter is a piece as well: "a,,b," split on "," gives "a",
		// "", "b" and "", or just "a" and "b" with bCullEmpty.
		const SIZE_T Found = Data.find(Delim, Start, DelimLen);
		const SIZE_T End = Found == std::wstring::npos ? Data.size() : Found;
		if (!(bCullEmpty && End == Start))
		{
			Out.Add(FString(Data.substr(Start, End - Start)));
		}
		if (Found == std::wstring::npos)
		{
			break;
		}
		Start = Found + DelimLen;
	}
	return Out.Num();
}

int32 FString::ParseIntoArrayWS(TArray<FString>& Out, const TCHAR* ExtraDelim, bool bCullEmpty) const
{
	Out.Reset();
	const TCHAR* Delims[] = {L" ", L"\t", L"\r", L"\n", ExtraDelim};
	// The fifth entry is used only when ExtraDelim has text, so the loop below never measures a
	// null pointer.
	const int32 NumDelims = (ExtraDelim != nullptr && ExtraDelim[0] != L'\0') ? 5 : 4;
	SIZE_T Start = 0;
	SIZE_T I = 0;
	while (I <= Data.size())
	{
		SIZE_T MatchLen = 0;
		if (I < Data.size())
		{
			for (int32 D = 0; D < NumDelims; ++D)
			{
				const SIZE_T Len = std::char_traits<TCHAR>::length(Delims[D]);
				// compare stops at the end of the text, so a delimiter longer than what is left
				// doesn't match.
				if (Data.compare(I, Len, Delims[D]) == 0)
				{
					MatchLen = Len;
					break;
				}
			}
		}
		if (I == Data.size() || MatchLen > 0)
		{
			if (!(bCullEmpty && I == Start))
			{
				Out.Add(FString(Data.substr(Start, I - Start)));
			}
			if (I == Data.size())
			{
				break;
			}
			I += MatchLen;
			Start = I;
		}
		else
		{
			++I;
		}
	}
	return Out.Num();
}

FString FString::FromInt(int32 Num)
{
	return FString(std::to_wstring(Num));
}

bool operator==(const FString& A, const FString& B)
{
	return A.Equals(B, ESearchCase::IgnoreCase);
}

bool operator==(const FString& A, const TCHAR* B)
{
	const std::wstring& Text = A.GetStdString();
	const TCHAR* Other = B ? B : L"";
	SIZE_T I = 0;
	for (; I < Text.size(); ++I)
	{
		// The terminator is tested first, so a shorter Other isn't read past its end.
		if (Other[I] == L'\0' || AsciiToLower(Text[I]) != AsciiToLower(Other[I]))
		{
			return false;
		}
	}
	// Text is used up here, so the two are equal only if Other ends at the same place.
	return Other[I] == L'\0';
}

bool operator<(const FString& A, const FString& B)
{
	return A.Compare(B, ESearchCase::IgnoreCase) < 0;
}

uint32 GetTypeHash(const FString& Str)
{
	// FNV-1a over the lower-cased code units.
	uint32 Hash = 2166136261u;
	for (TCHAR C : Str.GetStdString())
	{
		Hash ^= static_cast<uint32>(AsciiToLower(C));
		Hash *= 16777619u;
	}
	return Hash;
}

namespace UE::Core
{
	std::string WideToUtf8(const TCHAR* Str)
	{
		std::string Out;
		if (Str == nullptr)
		{
			return Out;
		}
		for (; *Str; ++Str)
		{
			uint32 C = static_cast<uint32>(*Str);
			// Surrogate values and anything above 0x10FFFF have no UTF-8 form, so they become
			// U+FFFD.
			if (C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF))
			{
				C = 0xFFFD;
			}
			if (C < 0x80)
			{
				Out += static_cast<char>(C);
			}
			else if (C < 0x800)
			{
				// For example, 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
				Out += static_cast<char>(0xC0 | (C >> 6));
				Out += static_cast<char>(0x80 | (C & 0x3F));
			}
			else if (C < 0x10000)
			{
				// For example, 0x20AC gives the bytes 0xE2, 0x82 and 0xAC.
				Out += static_cast<char>(0xE0 | (C >> 12));
				Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
				Out += static_cast<char>(0x80 | (C & 0x3F));
			}
			else
			{
				Out += static_cast<char>(0xF0 | (C >> 18));
				Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
				Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
				Out += static_cast<char>(0x80 | (C & 0x3F));
			}
		}
		return Out;
	}

	std::wstring Utf8ToWide(const ANSICHAR* Str)
	{
		std::wstring Out;
		if (Str == nullptr)
		{
			return Out;
		}
		const unsigned char* P = reinterpret_cast<const unsigned char*>(Str);
		while (*P)
		{
			const unsigned char Lead = *P;
			uint32 C = 0;
			int Extra = 0;
			// The high bits of the lead byte tell how many bytes follow, and the mask keeps its
			// payload: 0xC3 gives C = 3 and Extra = 1, and a following 0xA9 makes (3 << 6) | 0x29
			// = 0xE9.
			if (Lead < 0x80) { C = Lead; }
			else if ((Lead & 0xE0) == 0xC0) { C = Lead & 0x1F; Extra = 1; }
			else if ((Lead & 0xF0) == 0xE0) { C = Lead & 0x0F; Extra = 2; }
			else if ((Lead & 0xF8) == 0xF0) { C = Lead & 0x07; Extra = 3; }
			else
			{
				// Reached by a continuation byte without a lead and by bytes from 0xF8 up. One
				// byte is skipped, so decoding picks up again at the next.
				Out += static_cast<wchar_t>(0xFFFD);
				++P;
				continue;
			}
			++P;
			bool bValid = true;
			for (int I = 0; I < Extra; ++I)
			{
				// The terminating zero fails this test too, so a sequence cut short by the end of
				// the string isn't read past it. P stays on the byte that failed, which is then
				// decoded as a new lead.
				if ((*P & 0xC0) != 0x80)
				{
					bValid = false;
					break;
				}
				C = (C << 6) | (*P & 0x3F);
				++P;
			}
			Out += static_cast<wchar_t>(bValid ? C : 0xFFFD);
		}
		return Out;
	}
}
