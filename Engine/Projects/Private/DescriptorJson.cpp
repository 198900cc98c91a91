/*
 * Turns a descriptor file into a typed module list in three separate steps: LoadDescriptorFile
 * reads bytes into wide text, ParseDescriptorJson builds a tree of FDescriptorJsonValue from it,
 * and ReadModuleDescriptors picks the "Modules" entries out of that tree. Parsing is recursive
 * descent over one shared position, which a successful parse method leaves just past what it
 * consumed. Failures travel up as false with a reason in OutFailReason; outputs may then be partly
 * filled, so they count only after true.
 */
#include "DescriptorJson.h"

#include <cwctype>
#include <fstream>
#include <iterator>

namespace
{
// Deep enough for any descriptor; bounds the recursion on hostile input.
constexpr int32 MaxNestingDepth = 64;

// State of a single parse. Nothing resets Pos or Error, so an instance serves one ParseDocument
// call.
class FJsonParser
{
public:
	explicit FJsonParser(const std::wstring& InText)
		: Text(InText)
	{
	}

	// Skips whitespace around the root itself because ParseValue skips none. Text left over fails
	// the document, as in "{} x". A root of any type passes, so ReadRoot checks for an object on
	// its own.
	bool ParseDocument(FDescriptorJsonValue& OutValue, FString& OutFailReason)
	{
		SkipWhitespace();
		if (!ParseValue(OutValue, 0))
		{
			OutFailReason = Error;
			return false;
		}
		SkipWhitespace();
		if (Pos != Text.size())
		{
			OutFailReason = MakeError(TEXT("unexpected text after the end of the document"));
			return false;
		}
		return true;
	}

private:
	FString MakeError(const TCHAR* What) const
	{
		int32 Line = 1;
		for (size_t Index = 0; Index < Pos && Index < Text.size(); ++Index)
		{
			if (Text[Index] == L'\n')
			{
				++Line;
			}
		}
		return FString::Printf(TEXT("line %d: %s"), Line, What);
	}

	// Keeps only the first reason, which comes from the innermost call. A bad digit in the second
	// half of a surrogate pair stays a bad escape, although ParseString then reports an unpaired
	// surrogate.
	bool Fail(const TCHAR* What)
	{
		if (Error.IsEmpty())
		{
			Error = MakeError(What);
		}
		return false;
	}

	void SkipWhitespace()
	{
		while (Pos < Text.size() && (Text[Pos] == L' ' || Text[Pos] == L'\t' || Text[Pos] == L'\n' || Text[Pos] == L'\r'))
		{
			++Pos;
		}
	}

	// Moves Pos only once the whole word has matched, so ParseValue can try several words from the
	// same place. What follows the word is left for the caller to reject.
	bool ConsumeWord(const wchar_t* Word)
	{
		size_t Index = 0;
		while (Word[Index] != 0)
		{
			if (Pos + Index >= Text.size() || Text[Pos + Index] != Word[Index])
			{
				return false;
			}
			++Index;
		}
		Pos += Index;
		return true;
	}

	// Chooses the parser by the first character. The root has depth 0 and each container passes
	// Depth + 1, so a value at depth 64 still parses and one at 65 fails.
	bool ParseValue(FDescriptorJsonValue& Out, int32 Depth)
	{
		if (Depth > MaxNestingDepth)
		{
			return Fail(TEXT("nested too deeply"));
		}
		if (Pos >= Text.size())
		{
			return Fail(TEXT("unexpected end of text"));
		}
		const wchar_t Char = Text[Pos];
		if (Char == L'{')
		{
			return ParseObject(Out, Depth);
		}
		if (Char == L'[')
		{
			return ParseArray(Out, Depth);
		}
		if (Char == L'"')
		{
			Out.Type = FDescriptorJsonValue::EType::String;
			return ParseString(Out.String);
		}
		if (Char == L'-' || (Char >= L'0' && Char <= L'9'))
		{
			return ParseNumber(Out);
		}
		if (ConsumeWord(L"true"))
		{
			Out.Type = FDescriptorJsonValue::EType::Boolean;
			Out.bBoolean = true;
			return true;
		}
		if (ConsumeWord(L"false"))
		{
			Out.Type = FDescriptorJsonValue::EType::Boolean;
			Out.bBoolean = false;
			return true;
		}
		if (ConsumeWord(L"null"))
		{
			Out.Type = FDescriptorJsonValue::EType::Null;
			return true;
		}
		return Fail(TEXT("unexpected character"));
	}

	// Keys and Elements grow together, so Keys[i] names Elements[i], which Find relies on. A comma
	// leads back to the demand for a member name, so a trailing comma as in {"a":1,} fails.
	bool ParseObject(FDescriptorJsonValue& Out, int32 Depth)
	{
		Out.Type = FDescriptorJsonValue::EType::Object;
		++Pos; // '{'
		SkipWhitespace();
		if (Pos < Text.size() && Text[Pos] == L'}')
		{
			++Pos;
			return true;
		}
		for (;;)
		{
			SkipWhitespace();
			if (Pos >= Text.size() || Text[Pos] != L'"')
			{
				return Fail(TEXT("expected a member name"));
			}
			std::wstring Key;
			if (!ParseString(Key))
			{
				return false;
			}
			SkipWhitespace();
			if (Pos >= Text.size() || Text[Pos] != L':')
			{
				return Fail(TEXT("expected ':' after a member name"));
			}
			++Pos;
			SkipWhitespace();
			FDescriptorJsonValue Member;
			if (!ParseValue(Member, Depth + 1))
			{
				return false;
			}
			Out.Keys.push_back(std::move(Key));
			Out.Elements.push_back(std::move(Member));
			SkipWhitespace();
			if (Pos < Text.size() && Text[Pos] == L',')
			{
				++Pos;
				continue;
			}
			if (Pos < Text.size() && Text[Pos] == L'}')
			{
				++Pos;
				return true;
			}
			return Fail(TEXT("expected ',' or '}' in an object"));
		}
	}

	// The empty array has to be recognised before the loop, since ParseValue rejects a closing
	// bracket; that is also why [1,] fails. Keys stays empty.
	bool ParseArray(FDescriptorJsonValue& Out, int32 Depth)
	{
		Out.Type = FDescriptorJsonValue::EType::Array;
		++Pos; // '['
		SkipWhitespace();
		if (Pos < Text.size() && Text[Pos] == L']')
		{
			++Pos;
			return true;
		}
		for (;;)
		{
			SkipWhitespace();
			FDescriptorJsonValue Element;
			if (!ParseValue(Element, Depth + 1))
			{
				return false;
			}
			Out.Elements.push_back(std::move(Element));
			SkipWhitespace();
			if (Pos < Text.size() && Text[Pos] == L',')
			{
				++Pos;
				continue;
			}
			if (Pos < Text.size() && Text[Pos] == L']')
			{
				++Pos;
				return true;
			}
			return Fail(TEXT("expected ',' or ']' in an array"));
		}
	}

	// Takes exactly four digits, most significant first: 00e9 ends as 14 * 16 + 9 = 233.
	bool ParseHex4(uint32& OutCode)
	{
		OutCode = 0;
		for (int32 Index = 0; Index < 4; ++Index)
		{
			if (Pos >= Text.size())
			{
				return Fail(TEXT("unexpected end of text in an escape"));
			}
			const wchar_t Char = Text[Pos++];
			uint32 Digit;
			if (Char >= L'0' && Char <= L'9')
			{
				Digit = static_cast<uint32>(Char - L'0');
			}
			else if (Char >= L'a' && Char <= L'f')
			{
				Digit = static_cast<uint32>(Char - L'a' + 10);
			}
			else if (Char >= L'A' && Char <= L'F')
			{
				Digit = static_cast<uint32>(Char - L'A' + 10);
			}
			else
			{
				return Fail(TEXT("bad \\u escape"));
			}
			OutCode = OutCode * 16 + Digit;
		}
		return true;
	}

	// Expects Pos on the opening quote. A backslash as the very last character leaves the loop and
	// is reported as an unterminated string.
	bool ParseString(std::wstring& Out)
	{
		++Pos; // '"'
		Out.clear();
		while (Pos < Text.size())
		{
			const wchar_t Char = Text[Pos++];
			if (Char == L'"')
			{
				return true;
			}
			if (static_cast<uint32>(Char) < 0x20)
			{
				return Fail(TEXT("control character in a string"));
			}
			if (Char != L'\\')
			{
				Out.push_back(Char);
				continue;
			}
			if (Pos >= Text.size())
			{
				break;
			}
			const wchar_t Escape = Text[Pos++];
			switch (Escape)
			{
			case L'"': Out.push_back(L'"'); break;
			case L'\\': Out.push_back(L'\\'); break;
			case L'/': Out.push_back(L'/'); break;
			case L'b': Out.push_back(L'\b'); break;
			case L'f': Out.push_back(L'\f'); break;
			case L'n': Out.push_back(L'\n'); break;
			case L'r': Out.push_back(L'\r'); break;
			case L't': Out.push_back(L'\t'); break;
			case L'u':
			{
				uint32 Code;
				if (!ParseHex4(Code))
				{
					return false;
				}
				// A high surrogate needs a low one in an escape directly behind it. D83D with DE00
				// gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
				if (Code >= 0xD800 && Code <= 0xDBFF)
				{
					uint32 Low;
					if (!ConsumeWord(L"\\u") || !ParseHex4(Low) || Low < 0xDC00 || Low > 0xDFFF)
					{
						return Fail(TEXT("unpaired surrogate in a \\u escape"));
					}
					Code = 0x10000 + ((Code - 0xD800) << 10) + (Low - 0xDC00);
				}
				else if (Code >= 0xDC00 && Code <= 0xDFFF)
				{
					return Fail(TEXT("unpaired surrogate in a \\u escape"));
				}
				// ReadModuleDescriptors hands strings on through c_str(), where a zero character
				// would cut them short.
				if (Code == 0)
				{
					return Fail(TEXT("zero character in a string"));
				}
				Out.push_back(static_cast<wchar_t>(Code));
				break;
			}
			default:
				return Fail(TEXT("unknown escape in a string"));
			}
		}
		return Fail(TEXT("unterminated string"));
	}

	// Checks the form by hand before converting, because wcstod would also take hex or "inf" and
	// stop quietly at bad text. Digits must follow the sign, the point and the exponent, so "-",
	// "1." and "2e+" fail.
	bool ParseNumber(FDescriptorJsonValue& Out)
	{
		const size_t Start = Pos;
		if (Text[Pos] == L'-')
		{
			++Pos;
		}
		const auto Digits = [this]() {
			size_t Count = 0;
			while (Pos < Text.size() && Text[Pos] >= L'0' && Text[Pos] <= L'9')
			{
				++Pos;
				++Count;
			}
			return Count;
		};
		if (Digits() == 0)
		{
			return Fail(TEXT("bad number"));
		}
		if (Pos < Text.size() && Text[Pos] == L'.')
		{
			++Pos;
			if (Digits() == 0)
			{
				return Fail(TEXT("bad number"));
			}
		}
		if (Pos < Text.size() && (Text[Pos] == L'e' || Text[Pos] == L'E'))
		{
			++Pos;
			if (Pos < Text.size() && (Text[Pos] == L'+' || Text[Pos] == L'-'))
			{
				++Pos;
			}
			if (Digits() == 0)
			{
				return Fail(TEXT("bad number"));
			}
		}
		Out.Type = FDescriptorJsonValue::EType::Number;
		Out.Number = std::wcstod(Text.substr(Start, Pos - Start).c_str(), nullptr);
		return true;
	}

	// A reference, so the caller's string must outlive the parser.
	const std::wstring& Text;
	size_t Pos = 0;
	FString Error;
};

// An absent optional key succeeds and leaves Out alone, so the caller puts the default there
// beforehand. A key that is present must hold a string even when optional; null does not count as
// absent.
bool ReadString(const FDescriptorJsonValue& Object, const wchar_t* Key, bool bRequired, std::wstring& Out, FString& OutFailReason, const FString& Where)
{
	const FDescriptorJsonValue* Value = Object.Find(Key);
	if (Value == nullptr)
	{
		if (bRequired)
		{
			OutFailReason = FString::Printf(TEXT("%s has no \"%s\""), *Where, Key);
			return false;
		}
		return true;
	}
	if (Value->Type != FDescriptorJsonValue::EType::String)
	{
		OutFailReason = FString::Printf(TEXT("\"%s\" of %s is not a string"), Key, *Where);
		return false;
	}
	Out = Value->String;
	return true;
}
}

// A value of another type gives null, so callers may ask without checking first. Index runs one
// above the element because an unsigned counter cannot drop below zero to end the loop. The result
// points into Elements and lasts only while that vector is unchanged.
const FDescriptorJsonValue* FDescriptorJsonValue::Find(const wchar_t* Key) const
{
	if (Type != EType::Object)
	{
		return nullptr;
	}
	for (size_t Index = Keys.size(); Index > 0; --Index)
	{
		if (Keys[Index - 1] == Key)
		{
			return &Elements[Index - 1];
		}
	}
	return nullptr;
}

bool ParseDescriptorJson(const std::wstring& Text, FDescriptorJsonValue& OutValue, FString& OutFailReason)
{
	// The parser appends to Keys and Elements, so members of a reused value would otherwise stay
	// beside the new ones.
	OutValue = FDescriptorJsonValue();
	FJsonParser Parser(Text);
	return Parser.ParseDocument(OutValue, OutFailReason);
}

bool LoadDescriptorFile(const FString& FileName, std::wstring& OutText, FString& OutFailReason)
{
	std::ifstream File(UE::Core::WideToUtf8(*FileName), std::ios::binary);
	if (!File)
	{
		OutFailReason = FString::Printf(TEXT("cannot open '%s'"), *FileName);
		return false;
	}
	// The extra parentheses keep this from being read as a function declaration.
	std::string Bytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
	// The parser does not treat the mark as whitespace and would fail on it.
	if (Bytes.size() >= 3 && Bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
	{
		Bytes.erase(0, 3);
	}
	// The conversion below gets a bare pointer, so a zero byte would end the text early. This also
	// turns away ASCII text saved as UTF-16, where every second byte is zero.
	if (Bytes.find('\0') != std::string::npos)
	{
		OutFailReason = FString::Printf(TEXT("'%s' is not a text file"), *FileName);
		return false;
	}
	OutText = UE::Core::Utf8ToWide(Bytes.c_str());
	return true;
}

// On failure OutModules holds the entries before the bad one. Reasons given before the name is
// known count from 0, so the first entry is "module 0".
bool ReadModuleDescriptors(const FDescriptorJsonValue& Root, TArray<FModuleDescriptor>& OutModules, FString& OutFailReason)
{
	OutModules.Empty();
	const FDescriptorJsonValue* Modules = Root.Find(L"Modules");
	if (Modules == nullptr)
	{
		return true;
	}
	if (Modules->Type != FDescriptorJsonValue::EType::Array)
	{
		OutFailReason = TEXT("\"Modules\" is not an array");
		return false;
	}
	for (size_t Index = 0; Index < Modules->Elements.size(); ++Index)
	{
		const FDescriptorJsonValue& Entry = Modules->Elements[Index];
		const FString Where = FString::Printf(TEXT("module %d"), static_cast<int32>(Index));
		if (Entry.Type != FDescriptorJsonValue::EType::Object)
		{
			OutFailReason = FString::Printf(TEXT("%s is not an object"), *Where);
			return false;
		}
		std::wstring Name;
		std::wstring Type;
		std::wstring Phase = L"Default";
		if (!ReadString(Entry, L"Name", true, Name, OutFailReason, Where)
			|| !ReadString(Entry, L"Type", true, Type, OutFailReason, Where)
			|| !ReadString(Entry, L"LoadingPhase", false, Phase, OutFailReason, Where))
		{
			return false;
		}
		FModuleDescriptor Descriptor;
		Descriptor.Name = FName(Name.c_str());
		if (Descriptor.Name.IsNone())
		{
			OutFailReason = FString::Printf(TEXT("%s has an empty \"Name\""), *Where);
			return false;
		}
		Descriptor.Type = EHostType::FromString(Type.c_str());
		// Max is the answer for a name not in the table, so it must be caught before the entry is
		// added.
		if (Descriptor.Type == EHostType::Max)
		{
			OutFailReason = FString::Printf(TEXT("module '%s' has an unknown \"Type\" '%s'"), Name.c_str(), Type.c_str());
			return false;
		}
		Descriptor.LoadingPhase = ELoadingPhase::FromString(Phase.c_str());
		if (Descriptor.LoadingPhase == ELoadingPhase::Max)
		{
			OutFailReason = FString::Printf(TEXT("module '%s' has an unknown \"LoadingPhase\" '%s'"), Name.c_str(), Phase.c_str());
			return false;
		}
		OutModules.Add(Descriptor);
	}
	return true;
}
