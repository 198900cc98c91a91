#include "HostOutput.h"

#include <cstdio>

void HostWriteStdoutLine(const FString& Line)
{
	std::string Text = UE::Core::WideToUtf8(*Line);
	Text.push_back('\n');
	// One fwrite per line: stdio locks the stream, so lines from the log never cut into it.
	std::fwrite(Text.data(), 1, Text.size(), stdout);
	std::fflush(stdout);
}
