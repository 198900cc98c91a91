#pragma once

// TCHAR_TO_UTF8 / UTF8_TO_TCHAR live beside FString.
#include "Containers/UnrealString.h"
