#include "Misc/AssertionMacros.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Containers/UnrealString.h"
#include "Misc/OutputDeviceRedirector.h"

void FDebug::AssertFailed(const char* Expr, const char* File, int Line, const wchar_t* Message)
{
	// One line, one write: the text a death test or a crash log looks for.
	std::string Text = "Assertion failed: ";
	Text += Expr ? Expr : "";
	if (Message != nullptr && Message[0] != L'\0')
	{
		Text += " ";
		Text += UE::Core::WideToUtf8(Message);
	}
	Text += " [File:";
	Text += File ? File : "?";
	Text += "] [Line: ";
	Text += std::to_string(Line);
	Text += "]\n";

	GLog->Flush();
	std::fwrite(Text.data(), 1, Text.size(), stderr);
	std::fflush(stderr);
	std::abort();
}
