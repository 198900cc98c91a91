// What the static-order probe program reports, one line at a time, written straight to stdout so
// that lines from static destructors get out too.
#pragma once

#include "CoreMinimal.h"
#include "HAL/IConsoleManager.h"
#include "UObject/UObjectGlobals.h"
#include "VirtualJoycon.h"

#include <unistd.h>

#include <cstring>
#include <string>

namespace StaticOrderProbe
{
	inline void WriteLine(const std::string& Line)
	{
		const std::string Text = Line + "\n";
		const ssize_t Written = ::write(STDOUT_FILENO, Text.data(), Text.size());
		(void)Written;
	}

	inline const char* Presence(bool bPresent)
	{
		return bPresent ? "present" : "absent";
	}

	inline bool IsCommandRegistered(const TCHAR* Name)
	{
		return IConsoleManager::Get().FindConsoleObject(Name) != nullptr;
	}

	inline bool IsClassRecorded(const TCHAR* Name)
	{
		for (int32 Index = 0; Index < FCompiledInDefer::GetNumRecorded(); ++Index)
		{
			if (std::wcscmp(FCompiledInDefer::GetRecorded(Index).GetName(), Name) == 0)
			{
				return true;
			}
		}
		return false;
	}

	// The plug-in's static objects as far as they can be seen from outside it. The class records are
	// only read before exit: the list keeps pointing at records whose objects are gone by then.
	inline std::string PluginState(bool bBeforeExit)
	{
		std::string State = std::string("SendBoop=") + Presence(IsCommandRegistered(TEXT("SendBoop"))) +
			" RescanHID=" + Presence(IsCommandRegistered(TEXT("RescanHID")));
		if (bBeforeExit)
		{
			State += std::string(" UHIDInputBPLibrary=") + Presence(IsClassRecorded(TEXT("UHIDInputBPLibrary")));
		}
		return State + " hid_exit=" + std::to_string(VirtualHid::Bus().ExitCalls());
	}
}
