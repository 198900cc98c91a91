#pragma once

// Test output device: records every line written to GLog while it lives.
// Attaches in its constructor, detaches in its destructor; any thread may log into it.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "CoreMinimal.h"

struct FCapturedLogLine
{
	FName Category;
	ELogVerbosity::Type Verbosity = ELogVerbosity::Log;
	FString Text;
};

class FLogCapture final : public FOutputDevice
{
public:
	FLogCapture() { GLog->AddOutputDevice(this); }
	~FLogCapture() override { GLog->RemoveOutputDevice(this); }

	FLogCapture(const FLogCapture&) = delete;
	FLogCapture& operator=(const FLogCapture&) = delete;

	void Serialize(const TCHAR* V, ELogVerbosity::Type Verbosity, const FName& Category) override
	{
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			Captured.push_back(FCapturedLogLine{Category, Verbosity, FString(V)});
		}
		Changed.notify_all();
	}

	TArray<FCapturedLogLine> Lines() const
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		TArray<FCapturedLogLine> Result;
		for (const FCapturedLogLine& Line : Captured)
		{
			Result.Add(Line);
		}
		return Result;
	}

	// Texts of the lines on Category (every category when null), in order.
	TArray<FString> Texts(const TCHAR* Category = nullptr) const
	{
		TArray<FString> Result;
		for (const FCapturedLogLine& Line : Lines())
		{
			if (Matches(Line, Category))
			{
				Result.Add(Line.Text);
			}
		}
		return Result;
	}

	// As Texts, as std::wstring: compares case-sensitively (FString's == ignores ASCII case).
	std::vector<std::wstring> ExactTexts(const TCHAR* Category = nullptr) const
	{
		std::vector<std::wstring> Result;
		for (const FCapturedLogLine& Line : Lines())
		{
			if (Matches(Line, Category))
			{
				Result.push_back(Line.Text.GetStdString());
			}
		}
		return Result;
	}

	// Lines on Category (any when null) whose text is exactly ExactText (any when null).
	int32 Count(const TCHAR* Category = nullptr, const TCHAR* ExactText = nullptr) const
	{
		int32 Result = 0;
		for (const FCapturedLogLine& Line : Lines())
		{
			if (Matches(Line, Category) && (ExactText == nullptr || Line.Text.GetStdString() == ExactText))
			{
				++Result;
			}
		}
		return Result;
	}

	// True when a line on Category at Verbosity reads exactly ExactText.
	bool Contains(const TCHAR* Category, ELogVerbosity::Type Verbosity, const TCHAR* ExactText) const
	{
		for (const FCapturedLogLine& Line : Lines())
		{
			if (Matches(Line, Category) && Line.Verbosity == Verbosity && Line.Text.GetStdString() == ExactText)
			{
				return true;
			}
		}
		return false;
	}

	// Waits until Predicate(lines so far) holds; false when TimeoutSeconds pass first.
	// The timeout only bounds a failing test: waking is driven by new lines.
	bool WaitFor(const std::function<bool(const std::vector<FCapturedLogLine>&)>& Predicate, double TimeoutSeconds = 10.0) const
	{
		std::unique_lock<std::mutex> Lock(Mutex);
		return Changed.wait_for(Lock, std::chrono::duration<double>(TimeoutSeconds), [&] { return Predicate(Captured); });
	}

	// Waits for Count(Category, ExactText) >= Wanted.
	bool WaitForCount(const TCHAR* Category, const TCHAR* ExactText, int32 Wanted, double TimeoutSeconds = 10.0) const
	{
		return WaitFor(
			[&](const std::vector<FCapturedLogLine>& Lines) {
				int32 Found = 0;
				for (const FCapturedLogLine& Line : Lines)
				{
					if (Matches(Line, Category) && (ExactText == nullptr || Line.Text.GetStdString() == ExactText))
					{
						++Found;
					}
				}
				return Found >= Wanted;
			},
			TimeoutSeconds);
	}

	void Clear()
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		Captured.clear();
	}

private:
	static bool Matches(const FCapturedLogLine& Line, const TCHAR* Category)
	{
		return Category == nullptr || Line.Category.ToString().GetStdString() == Category;
	}

	mutable std::mutex Mutex;
	mutable std::condition_variable Changed;
	std::vector<FCapturedLogLine> Captured;
};
