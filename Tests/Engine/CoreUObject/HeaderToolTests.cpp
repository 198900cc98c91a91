/*
 * Runs the header tool as a separate process on small headers and checks its exit code, its error
 * text and the code it generates. A test builds the header text, usually from Prologue, and
 * RunHeaderTool writes it to a folder, runs the command and returns all results in an FToolRun.
 * Line numbers are part of what is tested, both in error messages and in a generated macro name,
 * so the length of Prologue must not change without the expected values.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
	namespace fs = std::filesystem;

	// Holds the results as text, because the folder they came from is deleted before the run is
	// returned. ExitCode stays -1 if the command did not exit normally.
	struct FToolRun
	{
		int ExitCode = -1;
		std::string Errors;
		std::string GeneratedHeader;
		std::string GeneratedCpp;
		std::string HeaderPath;
	};

	// A file that does not exist reads as an empty string. The tests for malformed headers rely on
	// this to see that no code was generated.
	std::string ReadFile(const fs::path& Path)
	{
		std::ifstream In(Path);
		std::stringstream Text;
		Text << In.rdbuf();
		return Text.str();
	}

	// Runs the header tool on one header of the given text, in a folder of its own.
	FToolRun RunHeaderTool(const std::string& Text)
	{
		// The process id keeps test processes that run in parallel apart, and the counter keeps
		// runs within one process apart.
		static int RunNumber = 0;
		const fs::path Dir = fs::path(testing::TempDir()) / ("HeaderToolTest_" + std::to_string(::getpid()) + "_" + std::to_string(RunNumber++));
		// Process ids are reused, so a folder left by an earlier, interrupted run could have the
		// same name.
		fs::remove_all(Dir);
		fs::create_directories(Dir);
		const fs::path Header = Dir / "Sample.h";
		// The temporary stream is closed at the end of this statement, so the text is on disk
		// before the tool starts.
		std::ofstream(Header) << Text;
		const fs::path Errors = Dir / "errors.txt";
		// Each path is quoted because it may contain spaces. Standard error goes to a file, since
		// std::system gives back nothing but a status.
		const std::string Command = std::string("\"") + KESTROVA_PYTHON + "\" \"" + KESTROVA_HEADER_TOOL + "\" --module Sample --output-dir \"" +
			(Dir / "out").string() + "\" \"" + Header.string() + "\" 2> \"" + Errors.string() + "\"";
		FToolRun Run;
		const int Status = std::system(Command.c_str());
		// std::system returns an encoded wait status here, so the exit code has to be unpacked
		// from it.
		Run.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
		Run.Errors = ReadFile(Errors);
		Run.GeneratedHeader = ReadFile(Dir / "out" / "Sample.generated.h");
		Run.GeneratedCpp = ReadFile(Dir / "out" / "Sample.gen.cpp");
		Run.HeaderPath = Header.string();
		fs::remove_all(Dir);
		return Run;
	}

	const char* const Prologue =
		"#pragma once\n"
		"#include \"Kismet/BlueprintFunctionLibrary.h\"\n"
		"#include \"Sample.generated.h\"\n"
		"\n"
		"UCLASS()\n"
		"class USampleLibrary : public UBlueprintFunctionLibrary\n"
		"{\n"
		"\tGENERATED_UCLASS_BODY()\n";  // lines 1-8

	// The line of "static ..." that follows a UFUNCTION put on line 9.
	std::string WithFunction(const std::string& Specifiers, const std::string& Declaration)
	{
		return std::string(Prologue) + "\tUFUNCTION(" + Specifiers + ")\n\t" + Declaration + "\n};\n";
	}

	// The line that names the flags of the named function in the .gen.cpp.
	std::string FlagsOf(const std::string& GenCpp, const std::string& Function)
	{
		// The parentheses in the search text stop a function name from matching a longer one that
		// begins with it. The flags are then taken from the first entry after that point, up to
		// the end of its line.
		const size_t Start = GenCpp.find("Z_Construct_UFunction_USampleLibrary_" + Function + "()");
		if (Start == std::string::npos)
		{
			// An empty result makes the caller's comparison fail and print the flags it expected.
			return "";
		}
		const size_t Flags = GenCpp.find("EFunctionFlags(", Start);
		return GenCpp.substr(Flags, GenCpp.find('\n', Flags) - Flags);
	}
}

TEST(HeaderToolTest, FunctionFlagsFollowOutParametersAndDefaults)
{
	const FToolRun Run = RunHeaderTool(std::string(Prologue) +
		"\tUFUNCTION(BlueprintCallable)\n"
		"\tstatic void WithOut(int32 A, float& B);\n"
		"\tUFUNCTION(BlueprintCallable)\n"
		"\tstatic void WithDefault(int32 A, bool bB = true);\n"
		"\tUFUNCTION(BlueprintCallable, meta = (CPP_Default_A = \"2\"))\n"
		"\tstatic void WithMetaDefault(int32 A);\n"
		"\tUFUNCTION(BlueprintCallable)\n"
		"\tstatic void WithConstRef(const FVector& V);\n"
		"\tUFUNCTION(BlueprintPure)\n"
		"\tstatic float Pure(float X);\n"
		"};\n");
	// Nothing below means anything if the tool failed, so stop here and show what it reported.
	ASSERT_EQ(Run.ExitCode, 0) << Run.Errors;
	// The closing parenthesis is left off so that each check adds its own ending. That makes the
	// comparison exact, and an unexpected extra flag fails it.
	const std::string Base = "EFunctionFlags(FUNC_Final | FUNC_Native | FUNC_Static | FUNC_Public | FUNC_BlueprintCallable";
	EXPECT_EQ(FlagsOf(Run.GeneratedCpp, "WithOut"), Base + " | FUNC_HasOutParms)");
	EXPECT_EQ(FlagsOf(Run.GeneratedCpp, "WithDefault"), Base + " | FUNC_HasDefaults)");
	// A default given in the metadata counts the same as one written in the C++ parameter list.
	EXPECT_EQ(FlagsOf(Run.GeneratedCpp, "WithMetaDefault"), Base + " | FUNC_HasDefaults)");
	EXPECT_EQ(FlagsOf(Run.GeneratedCpp, "WithConstRef"), Base + ")");
	EXPECT_EQ(FlagsOf(Run.GeneratedCpp, "Pure"), Base + " | FUNC_BlueprintPure)");
	// A const reference is an in parameter, read by value.
	EXPECT_NE(Run.GeneratedCpp.find("P_GET_STRUCT(FVector, Z_Param_V);"), std::string::npos);
	EXPECT_NE(Run.GeneratedCpp.find("P_GET_PROPERTY_REF(UFloatProperty, Z_Param_Out_B);"), std::string::npos);
	EXPECT_NE(Run.GeneratedCpp.find("TEXT(\"/Script/Sample\"), TEXT(\"USampleLibrary\")"), std::string::npos);
	// The body macro is named after the line of GENERATED_UCLASS_BODY().
	EXPECT_NE(Run.GeneratedHeader.find("#define Sample_Sample_h_8_GENERATED_BODY_LEGACY"), std::string::npos);
}

TEST(HeaderToolTest, MalformedDeclarationsAreReportedWithFileAndLine)
{
	struct FCase
	{
		std::string Text;
		int Line;
		std::string Message;
	};
	const FCase Cases[] = {
		{WithFunction("BlueprintCallable", "void NotStatic(int32 A);"), 10, "UFUNCTION 'NotStatic' must be static"},
		{WithFunction("BlueprintCallable", "static void Pointer(int32* A);"), 10, "parameter 'A': pointer parameters are not supported"},
		{WithFunction("BlueprintCallable", "static void Text(FString A);"), 10, "parameter 'A': unsupported type 'FString'"},
		{WithFunction("BlueprintCallable", "static FString Text();"), 10, "unsupported return type 'FString'"},
		{WithFunction("Blueprintcallable", "static void Typo();"), 9, "unknown function specifier 'Blueprintcallable'"},
		{WithFunction("BlueprintCallable, meta = (CPP_Default_B = \"1\")", "static void F(int32 A);"), 9, "meta 'CPP_Default_B' names no parameter"},
		{WithFunction("BlueprintPure", "static void NoOutput(int32 A);"), 9, "BlueprintPure needs a return value or an out parameter"},
		{WithFunction("BlueprintCallable", "static void Unclosed(int32 A;"), 10, "unmatched '('"},
		{WithFunction("BlueprintCallable", "static void Twice(int32 A, float A);"), 10, "parameter 'A' appears twice"},
		{std::string(Prologue) + "\tUPROPERTY()\n\tint32 Value;\n};\n", 9, "reflected member properties are not supported"},
		{"#pragma once\n#include \"Kismet/BlueprintFunctionLibrary.h\"\nUCLASS()\nclass UA : public UObject\n{\n\tGENERATED_BODY()\n};\n", 3,
			"missing #include \"Sample.generated.h\""},
		{"#include \"Sample.generated.h\"\nUCLASS()\nclass UA : public UObject\n{\n};\n", 2, "class 'UA' has no GENERATED_BODY()"},
		{"#include \"Sample.generated.h\"\nUCLASS()\nclass UA\n{\n\tGENERATED_BODY()\n};\n", 3, "class 'UA' must derive from a U class"},
	};
	for (const FCase& Case : Cases)
	{
		// Adds the expected message to each failure, which tells the rows apart.
		SCOPED_TRACE(Case.Message);
		const FToolRun Run = RunHeaderTool(Case.Text);
		EXPECT_EQ(Run.ExitCode, 1);
		const std::string Expected = Run.HeaderPath + ":" + std::to_string(Case.Line) + ": error: ";
		// Searching backwards from position 0 can match only at the very start, so this tests for
		// a prefix: the report must open with the path, the line and the word error.
		EXPECT_EQ(Run.Errors.rfind(Expected, 0), 0u) << Run.Errors;
		EXPECT_NE(Run.Errors.find(Case.Message), std::string::npos) << Run.Errors;
		// A rejected header must leave no generated source behind.
		EXPECT_TRUE(Run.GeneratedCpp.empty());
	}
}
