/*
 * Finds the running program's folder through /proc and derives the engine folder from it, with
 * relative paths as the fallback when the link cannot be read or no Binaries folder is found.
 */
#include "Misc/Paths.h"

#include <filesystem>
#include <system_error>

#include "Misc/App.h"

FString FPaths::ExecutableDir()
{
	std::error_code Error;
	const std::filesystem::path Executable = std::filesystem::read_symlink("/proc/self/exe", Error);
	if (Error)
	{
		return FString(TEXT("./"));
	}
	// As UTF-8 through the engine's converter: the library's wide conversion throws on other bytes.
	FString Dir(Executable.parent_path().c_str());
	// EngineDir appends to this result directly, so it must end in a slash.
	if (!Dir.EndsWith(TEXT("/")))
	{
		Dir += TEXT("/");
	}
	return Dir;
}

FString FPaths::EngineDir()
{
	const FString Foreign = ExecutableDir() + GForeignEngineDir;
	std::error_code Error;
	if (std::filesystem::is_directory(std::filesystem::path(UE::Core::WideToUtf8(*(Foreign + TEXT("Binaries")))), Error))
	{
		return Foreign;
	}
	return FString(TEXT("../../../Engine/"));
}
