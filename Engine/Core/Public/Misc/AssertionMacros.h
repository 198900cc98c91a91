#pragma once

// check/checkf/verify stay enabled in every build: a broken invariant writes
// "Assertion failed: <expression>" (and the checkf message) as one line to stderr, then aborts.

#include "CoreTypes.h"
#include "Misc/PrintfFormat.h"

struct FDebug
{
	// Message may be null (check, verify).
	[[noreturn]] static void AssertFailed(const char* Expr, const char* File, int Line, const wchar_t* Message);

	template <typename... ArgTypes>
	[[noreturn]] FORCENOINLINE static void AssertFailedf(const char* Expr, const char* File, int Line, const wchar_t* Fmt, const ArgTypes&... Args)
	{
		const std::wstring Message = UE::Core::Private::FormatPrintf(Fmt, Args...);
		AssertFailed(Expr, File, Line, Message.c_str());
	}
};

#define check(expr) \
	do { if (!(expr)) [[unlikely]] { FDebug::AssertFailed(#expr, __FILE__, __LINE__, nullptr); } } while (0)

#define checkf(expr, format, ...) \
	do { if (!(expr)) [[unlikely]] { FDebug::AssertFailedf(#expr, __FILE__, __LINE__, format __VA_OPT__(,) __VA_ARGS__); } } while (0)

// The expression is always evaluated.
#define verify(expr) check(expr)
#define verifyf(expr, format, ...) checkf(expr, format __VA_OPT__(,) __VA_ARGS__)

#define checkNoEntry() FDebug::AssertFailed("Enclosing block should never be called", __FILE__, __LINE__, nullptr)

#define checkSlow(expr) check(expr)
#define checkfSlow(expr, format, ...) checkf(expr, format __VA_OPT__(,) __VA_ARGS__)
