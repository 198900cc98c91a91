#pragma once

#include <string>
#include <utility>

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Misc/PrintfFormat.h"
#include "Templates/TypeHash.h"

namespace ESearchCase
{
	enum Type
	{
		CaseSensitive,
		IgnoreCase,
	};
}

namespace ESearchDir
{
	enum Type
	{
		FromStart,
		FromEnd,
	};
}

// Wide-character string (a std::wstring inside). Equality, ordering and hashing ignore the case
// of the ASCII letters A-Z only; every other character must match exactly.
class FString
{
public:
	FString() = default;
	FString(const TCHAR* Str) : Data(Str ? Str : L"") {}
	FString(std::nullptr_t) {}
	// Converts UTF-8 text (hidapi paths and other narrow strings).
	FString(const ANSICHAR* Str);
	FString(int32 Count, const TCHAR* Str);
	explicit FString(std::wstring Str) : Data(std::move(Str)) {}

	FORCEINLINE const TCHAR* operator*() const { return Data.c_str(); }
	FORCEINLINE int32 Len() const { return static_cast<int32>(Data.size()); }
	FORCEINLINE bool IsEmpty() const { return Data.empty(); }
	FORCEINLINE bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Len(); }

	FORCEINLINE TCHAR& operator[](int32 Index)
	{
		checkf(IsValidIndex(Index), TEXT("String index out of bounds: %d from a string of length %d"), Index, Len());
		return Data[static_cast<SIZE_T>(Index)];
	}
	FORCEINLINE const TCHAR& operator[](int32 Index) const
	{
		checkf(IsValidIndex(Index), TEXT("String index out of bounds: %d from a string of length %d"), Index, Len());
		return Data[static_cast<SIZE_T>(Index)];
	}

	FString& operator+=(const FString& Str) { Data += Str.Data; return *this; }
	FString& operator+=(const TCHAR* Str) { if (Str) { Data += Str; } return *this; }
	FString& operator+=(TCHAR Char) { Data += Char; return *this; }
	FString& AppendChar(TCHAR Char) { Data += Char; return *this; }
	FString& Append(const FString& Str) { return *this += Str; }
	FString& Append(const TCHAR* Str) { return *this += Str; }
	FString& Append(const TCHAR* Str, int32 Count);

	void Reserve(int32 CharacterCount) { Data.reserve(static_cast<SIZE_T>(CharacterCount < 0 ? 0 : CharacterCount)); }
	void Empty() { Data.clear(); Data.shrink_to_fit(); }
	void Reset() { Data.clear(); }

	bool Equals(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;
	// Negative, zero or positive, as strcmp.
	int32 Compare(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;

	// An empty or null prefix/suffix matches nothing.
	bool StartsWith(const TCHAR* Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	bool StartsWith(const FString& Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const { return StartsWith(*Prefix, SearchCase); }
	bool EndsWith(const TCHAR* Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	bool EndsWith(const FString& Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const { return EndsWith(*Suffix, SearchCase); }

	// Index of the first (or last) occurrence, INDEX_NONE if absent or SubStr is empty.
	int32 Find(const TCHAR* SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase, ESearchDir::Type SearchDir = ESearchDir::FromStart) const;
	bool Contains(const TCHAR* SubStr, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const { return Find(SubStr, SearchCase) != INDEX_NONE; }

	FString Left(int32 Count) const;
	FString Mid(int32 Start, int32 Count = 0x7fffffff) const;
	FString Right(int32 Count) const;

	// ASCII letters only.
	FString ToUpper() const;
	FString ToLower() const;
	void ToUpperInline();
	void ToLowerInline();

	FString TrimStartAndEnd() const;
	void TrimStartAndEndInline();

	// Splits at every occurrence of Delim (the whole string is one piece when Delim is empty).
	// Out is emptied first; returns Out.Num().
	int32 ParseIntoArray(TArray<FString>& Out, const TCHAR* Delim, bool bCullEmpty = true) const;
	// Splits at spaces, tabs, carriage returns and line feeds (and ExtraDelim when given).
	int32 ParseIntoArrayWS(TArray<FString>& Out, const TCHAR* ExtraDelim = nullptr, bool bCullEmpty = true) const;

	static FString FromInt(int32 Num);

	template <typename... ArgTypes>
	static FString Printf(const TCHAR* Fmt, const ArgTypes&... Args)
	{
		return FString(UE::Core::Private::FormatPrintf(Fmt ? Fmt : L"", Args...));
	}

	// Stand-in convenience for tests and conversions.
	FORCEINLINE const std::wstring& GetStdString() const { return Data; }

private:
	std::wstring Data;
};

bool operator==(const FString& A, const FString& B);
bool operator==(const FString& A, const TCHAR* B);
inline bool operator==(const TCHAR* A, const FString& B) { return B == A; }
inline bool operator!=(const FString& A, const FString& B) { return !(A == B); }
inline bool operator!=(const FString& A, const TCHAR* B) { return !(A == B); }
inline bool operator!=(const TCHAR* A, const FString& B) { return !(B == A); }
// Case-insensitive (ASCII), for sorting.
bool operator<(const FString& A, const FString& B);

inline FString operator+(const FString& A, const FString& B) { FString R(A); R += B; return R; }
inline FString operator+(FString&& A, const FString& B) { A += B; return std::move(A); }
inline FString operator+(const FString& A, const TCHAR* B) { FString R(A); R += B; return R; }
inline FString operator+(FString&& A, const TCHAR* B) { A += B; return std::move(A); }
inline FString operator+(const TCHAR* A, const FString& B) { FString R(A); R += B; return R; }
inline FString operator+(const FString& A, TCHAR B) { FString R(A); R += B; return R; }

// Hash of the ASCII-lower-cased text: agrees with operator==.
uint32 GetTypeHash(const FString& Str);

// Narrow/wide conversions used at the edges (hidapi paths, stdout).
namespace UE::Core
{
	std::string WideToUtf8(const TCHAR* Str);
	std::wstring Utf8ToWide(const ANSICHAR* Str);

	// Lower-cases A-Z only.
	FORCEINLINE constexpr TCHAR AsciiToLower(TCHAR C) { return (C >= L'A' && C <= L'Z') ? static_cast<TCHAR>(C - L'A' + L'a') : C; }
	FORCEINLINE constexpr TCHAR AsciiToUpper(TCHAR C) { return (C >= L'a' && C <= L'z') ? static_cast<TCHAR>(C - L'a' + L'A') : C; }
}

// Temporary conversion holders, as TCHAR_TO_UTF8(Str) / UTF8_TO_TCHAR(Str) use them: the pointer
// lives until the end of the full expression.
class FTCHARToUTF8
{
public:
	explicit FTCHARToUTF8(const TCHAR* Str) : Converted(UE::Core::WideToUtf8(Str)) {}
	const ANSICHAR* Get() const { return Converted.c_str(); }
	int32 Length() const { return static_cast<int32>(Converted.size()); }

private:
	std::string Converted;
};

class FUTF8ToTCHAR
{
public:
	explicit FUTF8ToTCHAR(const ANSICHAR* Str) : Converted(UE::Core::Utf8ToWide(Str)) {}
	const TCHAR* Get() const { return Converted.c_str(); }
	int32 Length() const { return static_cast<int32>(Converted.size()); }

private:
	std::wstring Converted;
};

#define TCHAR_TO_UTF8(Str) (FTCHARToUTF8((const TCHAR*)(Str)).Get())
#define UTF8_TO_TCHAR(Str) (FUTF8ToTCHAR((const ANSICHAR*)(Str)).Get())
#define TCHAR_TO_ANSI(Str) TCHAR_TO_UTF8(Str)
#define ANSI_TO_TCHAR(Str) UTF8_TO_TCHAR(Str)
