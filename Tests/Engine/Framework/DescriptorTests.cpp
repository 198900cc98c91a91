/*
 * Checks that plug-in and project descriptors are read from JSON into lists of modules and
 * plug-ins, and that unusable input gives false together with a reason. Read takes the text
 * itself, while Load takes a file name. The last test covers the conversion between loading phases
 * and their names.
 */
#include <gtest/gtest.h>

#include <string>

#include "CoreMinimal.h"
#include "PluginDescriptor.h"
#include "ProjectDescriptor.h"

TEST(DescriptorTest, PluginModulesWithTheirPhases)
{
	FPluginDescriptor Plugin;
	FString Reason;
	ASSERT_TRUE(Plugin.Read(TEXT(R"({
		"FileVersion": 3,
		"FriendlyName": "HID Input \u00e9",
		"EnabledByDefault": true,
		"Modules": [
			{ "Name": "HIDInput", "Type": "Runtime", "LoadingPhase": "PreDefault" },
			{ "Name": "HIDInputEditor", "Type": "Editor" }
		]
	})"), Reason)) << TCHAR_TO_UTF8(*Reason);
	EXPECT_TRUE(Plugin.FriendlyName.Equals(TEXT("HID Input \u00e9")));
	ASSERT_EQ(Plugin.Modules.Num(), 2);
	EXPECT_EQ(Plugin.Modules[0].Name, FName(TEXT("HIDInput")));
	EXPECT_EQ(Plugin.Modules[0].Type, EHostType::Runtime);
	EXPECT_EQ(Plugin.Modules[0].LoadingPhase, ELoadingPhase::PreDefault);
	EXPECT_TRUE(Plugin.Modules[0].IsLoadedInGame());
	// The second entry gives no LoadingPhase, so Default applies.
	EXPECT_EQ(Plugin.Modules[1].LoadingPhase, ELoadingPhase::Default);
	EXPECT_FALSE(Plugin.Modules[1].IsLoadedInGame());
}

TEST(DescriptorTest, ProjectModulesAndPluginSwitches)
{
	FProjectDescriptor Project;
	FString Reason;
	ASSERT_TRUE(Project.Read(TEXT(R"({
		"FileVersion": 3, "EngineAssociation": "4.24",
		"Modules": [ { "Name": "Kestrova", "Type": "Runtime", "LoadingPhase": "Default", "AdditionalDependencies": ["Engine"] } ],
		"Plugins": [ { "Name": "HIDInput", "Enabled": true }, { "Name": "OculusVR", "Enabled": false } ]
	})"), Reason)) << TCHAR_TO_UTF8(*Reason);
	ASSERT_EQ(Project.Modules.Num(), 1);
	EXPECT_EQ(Project.Modules[0].Name, FName(TEXT("Kestrova")));
	ASSERT_EQ(Project.Plugins.Num(), 2);
	EXPECT_TRUE(Project.Plugins[0].Name.Equals(TEXT("HIDInput")));
	EXPECT_TRUE(Project.Plugins[0].bEnabled);
	// A plug-in switched off stays in the list, which keeps it distinct from one the project does
	// not mention.
	EXPECT_FALSE(Project.Plugins[1].bEnabled);
}

TEST(DescriptorTest, MalformedDescriptorsFailWithAReason)
{
	// 100000 nested arrays would exhaust the stack of a parser that recurses without a limit. The
	// string is named because Cases keeps only a pointer into it.
	const std::wstring DeepNesting = std::wstring(100000, L'[') + std::wstring(100000, L']');
	const wchar_t* const Cases[] = {
		L"",
		L"{",
		L"[]",
		L"{\"Modules\": 5}",
		L"{\"Modules\": [5]}",
		L"{\"Modules\": [{\"Name\": \"A\"}]}",
		L"{\"Modules\": [{\"Type\": \"Runtime\"}]}",
		L"{\"Modules\": [{\"Name\": \"\", \"Type\": \"Runtime\"}]}",
		L"{\"Modules\": [{\"Name\": \"A\", \"Type\": \"Runtime\", \"LoadingPhase\": \"Sometime\"}]}",
		L"{\"Modules\": [{\"Name\": \"A\", \"Type\": \"Kitchen\"}]}",
		L"{\"Modules\": [{\"Name\": 7, \"Type\": \"Runtime\"}]}",
		L"{\"Modules\": []} trailing",
		L"{\"Modules\": [],}",
		L"{\"A\": \"unterminated}",
		L"{\"A\": \"bad \\q escape\"}",
		L"{\"A\": \"\\ud800 lone surrogate\"}",
		L"{\"A\": \"\\u0000\"}",
		L"{\"A\": -}",
		L"{\"A\": 1.}",
		L"{\"A\": tru}",
		L"{\"Plugins\": [{\"Name\": \"A\"}]}",
		L"{\"Plugins\": [{\"Enabled\": true}]}",
		L"{\"Plugins\": {}}",
		DeepNesting.c_str(),
	};
	for (const wchar_t* Case : Cases)
	{
		// Fresh objects for each case, so that no module or reason is left over from the one
		// before.
		FPluginDescriptor Plugin;
		FProjectDescriptor Project;
		FString PluginReason;
		FString ProjectReason;
		const bool bPlugin = Plugin.Read(FString(Case), PluginReason);
		const bool bProject = Project.Read(FString(Case), ProjectReason);
		// Both readers get each text, though some faults concern only Modules or only Plugins. So
		// at least one reader must refuse it, and the next two checks demand a reason from
		// whichever did.
		EXPECT_FALSE(bPlugin && bProject) << TCHAR_TO_UTF8(Case);
		EXPECT_TRUE(bPlugin || !PluginReason.IsEmpty()) << TCHAR_TO_UTF8(Case);
		EXPECT_TRUE(bProject || !ProjectReason.IsEmpty()) << TCHAR_TO_UTF8(Case);
	}
}

TEST(DescriptorTest, MissingFileNamesTheFile)
{
	FPluginDescriptor Plugin;
	FString Reason;
	EXPECT_FALSE(Plugin.Load(TEXT("/nonexistent/Missing.uplugin"), Reason));
	EXPECT_NE(Reason.Find(TEXT("Missing.uplugin")), INDEX_NONE) << TCHAR_TO_UTF8(*Reason);
}

TEST(DescriptorTest, LoadingPhaseNamesRoundTrip)
{
	// Counting up to Max relies on phases numbered from 0 without gaps. Max itself is no phase but
	// the answer for an unknown name.
	for (int32 Phase = 0; Phase < ELoadingPhase::Max; ++Phase)
	{
		const ELoadingPhase::Type Value = static_cast<ELoadingPhase::Type>(Phase);
		EXPECT_EQ(ELoadingPhase::FromString(ELoadingPhase::ToString(Value)), Value);
	}
	EXPECT_EQ(ELoadingPhase::FromString(TEXT("predefault")), ELoadingPhase::PreDefault);
	EXPECT_EQ(ELoadingPhase::FromString(TEXT("Later")), ELoadingPhase::Max);
}
