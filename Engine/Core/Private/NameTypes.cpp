/*
 * Builds names so that null, empty text and "None" leave Text unset, and prints such a name as
 * "None".
 */
#include "UObject/NameTypes.h"

FName::FName(const TCHAR* Name)
{
	if (Name != nullptr && Name[0] != L'\0' && !(FString(Name) == TEXT("None")))
	{
		Text = FString(Name);
	}
}

FString FName::ToString() const
{
	return IsNone() ? FString(TEXT("None")) : Text;
}
