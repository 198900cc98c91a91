#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "CoreTypes.h"
#include "Misc/OutputDevice.h"

// The global log: forwards every line to each attached device and, unless disabled, prints it to
// stdout as "Category: Verbosity: Text" ("Category: Text" for Log-level lines).
// Any thread may log. A device is never called after RemoveOutputDevice(Device) has returned.
class FOutputDeviceRedirector final : public FOutputDevice
{
public:
	// Created on first use and never destroyed, so static objects and threads may log during exit.
	static FOutputDeviceRedirector* Get();

	void AddOutputDevice(FOutputDevice* Device);
	void RemoveOutputDevice(FOutputDevice* Device);
	bool IsRedirectingTo(FOutputDevice* Device) const;

	void Serialize(const TCHAR* V, ELogVerbosity::Type Verbosity, const FName& Category) override;
	void Flush() override;

	// Stdout printing is on by default; tests turn it off to keep their output readable.
	void SetStdoutEnabled(bool bEnabled) { bStdoutEnabled.store(bEnabled, std::memory_order_relaxed); }
	bool IsStdoutEnabled() const { return bStdoutEnabled.load(std::memory_order_relaxed); }

	// "Category: Verbosity: Text"; Log-level lines omit the verbosity, the none category omits the category.
	static FString FormatLogLine(const TCHAR* V, ELogVerbosity::Type Verbosity, const FName& Category);

private:
	FOutputDeviceRedirector() = default;
	~FOutputDeviceRedirector() override = default;

	// Recursive: a device may itself log from inside Serialize.
	mutable std::recursive_mutex Mutex;
	std::vector<FOutputDevice*> Devices;
	std::atomic<bool> bStdoutEnabled{true};
};

#define GLog (FOutputDeviceRedirector::Get())
