#pragma once

#include <cstddef>
#include <cstdint>

typedef std::int8_t int8;
typedef std::int16_t int16;
typedef std::int32_t int32;
typedef std::int64_t int64;
typedef std::uint8_t uint8;
typedef std::uint16_t uint16;
typedef std::uint32_t uint32;
typedef std::uint64_t uint64;

typedef char ANSICHAR;
typedef wchar_t TCHAR;
typedef char UTF8CHAR;

typedef std::intptr_t PTRINT;
typedef std::uintptr_t UPTRINT;
typedef std::size_t SIZE_T;

#define TEXT_PASTE(x) L##x
#define TEXT(x) TEXT_PASTE(x)

#define FORCEINLINE inline __attribute__((always_inline))
#define FORCENOINLINE __attribute__((noinline))

// Module export decoration; everything links statically here.
#define DLLEXPORT
#define DLLIMPORT

// "No index": returned by searches that find nothing.
inline constexpr int32 INDEX_NONE = -1;

#include "Misc/AssertionMacros.h"
