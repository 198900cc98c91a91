#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

enum EName
{
	NAME_None = 0,
};

// A name: compared and hashed ignoring the case of ASCII letters, like FString.
// Null, empty and "None" (any case) all give the none name.
class FName
{
public:
	FName() = default;
	FName(EName) {}
	FName(const TCHAR* Name);
	explicit FName(const FString& Name) : FName(*Name) {}

	FORCEINLINE bool IsNone() const { return Text.IsEmpty(); }
	FORCEINLINE bool IsValid() const { return true; }

	// "None" for the none name.
	FString ToString() const;
	void ToString(FString& Out) const { Out = ToString(); }

	friend bool operator==(const FName& A, const FName& B) { return A.Text == B.Text; }
	friend bool operator!=(const FName& A, const FName& B) { return !(A == B); }
	friend bool operator==(const FName& A, EName) { return A.IsNone(); }
	friend bool operator!=(const FName& A, EName) { return !A.IsNone(); }
	friend uint32 GetTypeHash(const FName& Name) { return GetTypeHash(Name.Text); }

	// Ordering for sorted containers (ASCII case-insensitive).
	bool LexicalLess(const FName& Other) const { return ToString() < Other.ToString(); }

private:
	FString Text;
};
