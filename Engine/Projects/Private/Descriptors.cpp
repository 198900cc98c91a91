/*
 * Fills the plug-in and project descriptors from JSON text or from a file. Load fetches the text
 * through LoadText and passes it to Read, which has ReadRoot parse it and then copies out the
 * wanted members, leaving the module list to ReadModuleDescriptors. The JSON tree lives only
 * during Read, so everything kept is copied. Unknown members are ignored.
 */
#include "PluginDescriptor.h"
#include "ProjectDescriptor.h"

#include "DescriptorJson.h"

namespace
{
bool ReadRoot(const FString& Text, FDescriptorJsonValue& OutRoot, FString& OutFailReason)
{
	if (!ParseDescriptorJson(Text.GetStdString(), OutRoot, OutFailReason))
	{
		return false;
	}
	if (OutRoot.Type != FDescriptorJsonValue::EType::Object)
	{
		OutFailReason = TEXT("the descriptor is not a JSON object");
		return false;
	}
	return true;
}

bool LoadText(const FString& FileName, FString& OutText, FString& OutFailReason)
{
	std::wstring Text;
	if (!LoadDescriptorFile(FileName, Text, OutFailReason))
	{
		return false;
	}
	OutText = FString(std::move(Text));
	return true;
}
}

bool FPluginDescriptor::Load(const FString& FileName, FString& OutFailReason)
{
	FString Text;
	if (!LoadText(FileName, Text, OutFailReason) || !Read(Text, OutFailReason))
	{
		// The new text is built in full before it is assigned, so the old reason can be an
		// argument here.
		OutFailReason = FString::Printf(TEXT("%s: %s"), *FileName, *OutFailReason);
		return false;
	}
	return true;
}

bool FPluginDescriptor::Read(const FString& Text, FString& OutFailReason)
{
	FDescriptorJsonValue Root;
	if (!ReadRoot(Text, Root, OutFailReason))
	{
		return false;
	}
	// Cleared first so that a descriptor read twice does not keep the earlier name when the key is
	// absent.
	FriendlyName = FString();
	if (const FDescriptorJsonValue* Friendly = Root.Find(L"FriendlyName"))
	{
		if (Friendly->Type != FDescriptorJsonValue::EType::String)
		{
			OutFailReason = TEXT("\"FriendlyName\" is not a string");
			return false;
		}
		FriendlyName = FString(Friendly->String);
	}
	return ReadModuleDescriptors(Root, Modules, OutFailReason);
}

bool FProjectDescriptor::Load(const FString& FileName, FString& OutFailReason)
{
	FString Text;
	if (!LoadText(FileName, Text, OutFailReason) || !Read(Text, OutFailReason))
	{
		OutFailReason = FString::Printf(TEXT("%s: %s"), *FileName, *OutFailReason);
		return false;
	}
	return true;
}

// Modules are read before Plugins is emptied, so a failure there leaves the earlier plug-in list
// in place. A bad plug-in entry leaves the new modules and the plug-ins before it.
bool FProjectDescriptor::Read(const FString& Text, FString& OutFailReason)
{
	FDescriptorJsonValue Root;
	if (!ReadRoot(Text, Root, OutFailReason) || !ReadModuleDescriptors(Root, Modules, OutFailReason))
	{
		return false;
	}

	Plugins.Empty();
	const FDescriptorJsonValue* PluginList = Root.Find(L"Plugins");
	if (PluginList == nullptr)
	{
		return true;
	}
	if (PluginList->Type != FDescriptorJsonValue::EType::Array)
	{
		OutFailReason = TEXT("\"Plugins\" is not an array");
		return false;
	}
	for (size_t Index = 0; Index < PluginList->Elements.size(); ++Index)
	{
		const FDescriptorJsonValue& Entry = PluginList->Elements[Index];
		// Find gives null for anything but an object, so an entry such as 3 ends in the "Name"
		// error below.
		const FDescriptorJsonValue* Name = Entry.Find(L"Name");
		const FDescriptorJsonValue* Enabled = Entry.Find(L"Enabled");
		if (Name == nullptr || Name->Type != FDescriptorJsonValue::EType::String || Name->String.empty())
		{
			OutFailReason = FString::Printf(TEXT("plug-in %d has no \"Name\""), static_cast<int32>(Index));
			return false;
		}
		// There is no default: an absent key fails, and so does the string "true".
		if (Enabled == nullptr || Enabled->Type != FDescriptorJsonValue::EType::Boolean)
		{
			OutFailReason = FString::Printf(TEXT("plug-in '%s' has no boolean \"Enabled\""), Name->String.c_str());
			return false;
		}
		FPluginReferenceDescriptor Reference;
		Reference.Name = FString(Name->String);
		Reference.bEnabled = Enabled->bBoolean;
		Plugins.Add(Reference);
	}
	return true;
}
