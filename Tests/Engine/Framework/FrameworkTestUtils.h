#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "CoreMinimal.h"
#include "Misc/OutputDeviceRedirector.h"

namespace FrameworkTest
{
/** One captured log line. */
struct FLine
{
	FName Category;
	ELogVerbosity::Type Verbosity;
	FString Text;
};

/** Records every line written to GLog while it lives. */
class FLogLines : public FOutputDevice
{
public:
	FLogLines() { GLog->AddOutputDevice(this); }
	virtual ~FLogLines() override { GLog->RemoveOutputDevice(this); }

	virtual void Serialize(const TCHAR* V, ELogVerbosity::Type Verbosity, const FName& Category) override
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		Lines.push_back(FLine{Category, Verbosity, FString(V)});
	}

	std::vector<FLine> Get() const
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		return Lines;
	}

	/** Texts written on Category, in order. */
	std::vector<FString> Texts(const TCHAR* Category) const
	{
		std::vector<FString> Out;
		for (const FLine& Line : Get())
		{
			if (Line.Category == FName(Category))
			{
				Out.push_back(Line.Text);
			}
		}
		return Out;
	}

private:
	mutable std::mutex Mutex;
	std::vector<FLine> Lines;
};

/** Collects the lines an output device receives (console replies). */
class FReplyLines : public FOutputDevice
{
public:
	virtual void Serialize(const TCHAR* V, ELogVerbosity::Type, const FName&) override { Lines.push_back(FString(V)); }
	std::vector<FString> Lines;
};

/** Waits until Condition holds or ten seconds pass; the condition's last answer. */
inline bool WaitUntil(const std::function<bool()>& Condition)
{
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (!Condition())
	{
		if (std::chrono::steady_clock::now() > Deadline)
		{
			return Condition();
		}
		std::this_thread::yield();
	}
	return true;
}
}
