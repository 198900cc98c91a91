#pragma once

#include <string>
#include <vector>

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "ModuleDescriptor.h"

/** A parsed JSON value; only descriptor files are read with it. */
struct FDescriptorJsonValue
{
	enum class EType
	{
		Null,
		Boolean,
		Number,
		String,
		Array,
		Object
	};

	EType Type = EType::Null;
	bool bBoolean = false;
	double Number = 0.0;
	std::wstring String;
	std::vector<FDescriptorJsonValue> Elements;
	/** Object members in file order; a repeated key keeps every occurrence, Find returns the last. */
	std::vector<std::wstring> Keys;

	/** The member of an object with exactly this key, or null. */
	const FDescriptorJsonValue* Find(const wchar_t* Key) const;
};

/** Parses one JSON document; false with a reason naming the line on malformed text. */
bool ParseDescriptorJson(const std::wstring& Text, FDescriptorJsonValue& OutValue, FString& OutFailReason);

/** Reads a UTF-8 file (an optional byte-order mark is skipped) into wide text. */
bool LoadDescriptorFile(const FString& FileName, std::wstring& OutText, FString& OutFailReason);

/**
 * Reads a descriptor's "Modules" array into OutModules. A missing array is an empty list.
 * Returns false with a reason when an entry is malformed.
 */
bool ReadModuleDescriptors(const FDescriptorJsonValue& Root, TArray<FModuleDescriptor>& OutModules, FString& OutFailReason);
