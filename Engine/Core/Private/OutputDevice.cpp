/*
 * Sends log lines to standard output and to the attached devices, and ends the process after a
 * fatal message. The redirector holds one mutex while it writes and calls the devices in turn; it
 * is recursive so that a device can log, attach or detach on the same thread from inside its
 * Serialize. Devices are raw pointers that the redirector never deletes, so a device must be
 * removed before it is destroyed.
 */
#include "Misc/OutputDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Logging/LogMacros.h"
#include "Misc/OutputDeviceRedirector.h"

FOutputDevice::~FOutputDevice() = default;

FOutputDeviceRedirector* FOutputDeviceRedirector::Get()
{
	// Leaked on purpose: must outlive every static object and thread that may log.
	static FOutputDeviceRedirector* const Instance = new FOutputDeviceRedirector();
	return Instance;
}

void FOutputDeviceRedirector::AddOutputDevice(FOutputDevice* Device)
{
	if (Device == nullptr)
	{
		return;
	}
	std::lock_guard<std::recursive_mutex> Lock(Mutex);
	// A device listed twice would get each line twice, so a repeated add is ignored.
	if (std::find(Devices.begin(), Devices.end(), Device) == Devices.end())
	{
		Devices.push_back(Device);
	}
}

void FOutputDeviceRedirector::RemoveOutputDevice(FOutputDevice* Device)
{
	// Taking the lock waits for a Serialize in progress on another thread, so that thread is done
	// with the device when this returns.
	std::lock_guard<std::recursive_mutex> Lock(Mutex);
	Devices.erase(std::remove(Devices.begin(), Devices.end(), Device), Devices.end());
}

bool FOutputDeviceRedirector::IsRedirectingTo(FOutputDevice* Device) const
{
	std::lock_guard<std::recursive_mutex> Lock(Mutex);
	return std::find(Devices.begin(), Devices.end(), Device) != Devices.end();
}

FString FOutputDeviceRedirector::FormatLogLine(const TCHAR* V, ELogVerbosity::Type Verbosity, const FName& Category)
{
	FString Line;
	if (!Category.IsNone())
	{
		Line += Category.ToString();
		Line += TEXT(": ");
	}
	const ELogVerbosity::Type Level = static_cast<ELogVerbosity::Type>(Verbosity & ELogVerbosity::VerbosityMask);
	// Log is the plain level and gets no label: with category Net, "Ready" becomes "Net: Ready" at
	// Log and "Net: Warning: Ready" at Warning.
	if (Level != ELogVerbosity::Log)
	{
		Line += ToString(Level);
		Line += TEXT(": ");
	}
	Line += V;
	return Line;
}

void FOutputDeviceRedirector::Serialize(const TCHAR* V, ELogVerbosity::Type Verbosity, const FName& Category)
{
	const TCHAR* Text = V ? V : TEXT("");
	std::lock_guard<std::recursive_mutex> Lock(Mutex);
	if (bStdoutEnabled.load(std::memory_order_relaxed))
	{
		std::string Utf8 = UE::Core::WideToUtf8(*FormatLogLine(Text, Verbosity, Category));
		Utf8 += '\n';
		std::fwrite(Utf8.data(), 1, Utf8.size(), stdout);
		std::fflush(stdout);
	}
	// Copy: a device may detach itself (or attach another) from inside Serialize. A device detached
	// meanwhile, by another device on this thread, is skipped: it may already be gone.
	const std::vector<FOutputDevice*> Targets = Devices;
	for (FOutputDevice* Device : Targets)
	{
		if (std::find(Devices.begin(), Devices.end(), Device) != Devices.end())
		{
			// Devices get the raw text, level and category, not the line formatted for stdout, so
			// each can lay it out itself.
			Device->Serialize(Text, Verbosity, Category);
		}
	}
}

void FOutputDeviceRedirector::Flush()
{
	std::lock_guard<std::recursive_mutex> Lock(Mutex);
	// This walks the live list, not a copy as Serialize does, so a device must not attach or
	// detach from its Flush.
	for (FOutputDevice* Device : Devices)
	{
		Device->Flush();
	}
	std::fflush(stdout);
}

void FMsg::LogText(const ANSICHAR* /*File*/, int32 /*Line*/, const FName& Category, ELogVerbosity::Type Verbosity, const TCHAR* Text)
{
	GLog->Serialize(Text, Verbosity, Category);
}

void FMsg::FatalText(const ANSICHAR* File, int32 Line, const FName& Category, const TCHAR* Text)
{
	GLog->Serialize(Text, ELogVerbosity::Fatal, Category);
	// std::abort runs no destructors and need not flush streams, so output has to be flushed
	// before it.
	GLog->Flush();
	std::string Message = "Fatal error: ";
	Message += UE::Core::WideToUtf8(Text);
	Message += " [File:";
	Message += File ? File : "?";
	Message += "] [Line: ";
	Message += std::to_string(Line);
	Message += "]\n";
	std::fwrite(Message.data(), 1, Message.size(), stderr);
	std::fflush(stderr);
	std::abort();
}
