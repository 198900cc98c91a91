// Fault scenarios run the whole plug-in: the input device made by the module, virtual Joy-Cons on
// the virtual bus and real poll threads. The fixture leaves the bus reset, GHIDInputDevice empty,
// GGameThreadEvents drained and no poll thread behind.
#pragma once

#include "CoreMinimal.h"
#include "HAL/PlatformTime.h"
#include "HAL/RunnableThread.h"
#include "HIDAdapter.h"
#include "HIDInputDevice.h"
#include "HIDInputGlobals.h"
#include "HIDInputModule.h"
#include "HIDInputPollRunnable.h"
#include "LogCapture.h"
#include "VirtualJoycon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace FaultTest
{
// Scaled down under ThreadSanitizer, whose threads run many times slower.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool bUnderThreadSanitizer = true;
#else
inline constexpr bool bUnderThreadSanitizer = false;
#endif

// What the hid_close and hid_exit wrappers of this executable saw (any thread may close).
struct FTeardownRecord
{
	std::vector<int32> LiveThreadsAtClose; // FRunnableThread::GetNumLiveThreads() at each hid_close
	std::vector<int> OpenHandlesAtExit;    // the bus's open handles at each hid_exit
};
FTeardownRecord TakeTeardownRecord();

// Accelerometer scale of a Joy-Con with the virtual bus's factory calibration (origin 0).
inline float AccelScale()
{
	return 39.2f / static_cast<float>(16384);
}

// Reports carry a counter in their accelerometer words (15 bits each) so that every event can be
// traced back to its report; gyro Z marks the reports a test injected.
inline constexpr int16_t InjectedMarker = 12345;

inline std::vector<uint8_t> CountedFullReport(uint32_t Counter)
{
	std::vector<uint8_t> Report(49, 0);
	Report[0] = 0x30;
	Report[2] = 0x8E;
	const int16_t Words[6] = {static_cast<int16_t>(Counter & 0x7FFF), static_cast<int16_t>((Counter >> 15) & 0x7FFF), 0, 0, 0,
		InjectedMarker};
	for (int Sample = 0; Sample < 3; ++Sample)
	{
		for (int Word = 0; Word < 6; ++Word)
		{
			Report[13 + 12 * Sample + 2 * Word] = static_cast<uint8_t>(Words[Word] & 0xFF);
			Report[14 + 12 * Sample + 2 * Word] = static_cast<uint8_t>((Words[Word] >> 8) & 0xFF);
		}
	}
	return Report;
}

// Game thread only: what dispatch handed to the engine.
class FRecordingHandler : public FGenericApplicationMessageHandler
{
public:
	struct FMotion
	{
		FVector Acceleration;
		FVector RotationRate;
		int32 ControllerId = -1;
	};

	virtual bool OnControllerButtonPressed(FGamepadKeyNames::Type KeyName, int32 ControllerId, bool IsRepeat) override
	{
		(void)IsRepeat;
		Pressed.push_back(KeyName.ToString().GetStdString() + L"@" + std::to_wstring(ControllerId));
		return true;
	}
	virtual bool OnControllerButtonReleased(FGamepadKeyNames::Type KeyName, int32 ControllerId, bool IsRepeat) override
	{
		(void)IsRepeat;
		Released.push_back(KeyName.ToString().GetStdString() + L"@" + std::to_wstring(ControllerId));
		return true;
	}
	virtual bool OnMotionDetected(const FVector& Tilt, const FVector& RotationRate, const FVector& Gravity,
		const FVector& Acceleration, int32 ControllerId) override
	{
		(void)Tilt;
		(void)Gravity;
		Motions.push_back(FMotion{Acceleration, RotationRate, ControllerId});
		return true;
	}

	// The counter of an injected report, or -1 for a report the test did not inject.
	static int64 InjectedCounter(const FMotion& Motion)
	{
		const float Gyro = Motion.RotationRate.Z;
		if (!(Gyro > 0.f))
		{
			return -1;
		}
		const long Low = std::lround(Motion.Acceleration.X / AccelScale());
		const long High = std::lround(Motion.Acceleration.Y / AccelScale());
		return static_cast<int64>(Low) | (static_cast<int64>(High) << 15);
	}

	std::vector<std::wstring> Pressed;
	std::vector<std::wstring> Released;
	std::vector<FMotion> Motions;

	bool WasPressed(const TCHAR* Key, int32 ControllerId) const
	{
		const std::wstring Wanted = std::wstring(Key) + L"@" + std::to_wstring(ControllerId);
		return std::find(Pressed.begin(), Pressed.end(), Wanted) != Pressed.end();
	}
};

class FFaultTest : public testing::Test
{
protected:
	void SetUp() override
	{
		VirtualHid::Bus().Reset();
		GLog->SetStdoutEnabled(false);
		LogHIDInput.SetVerbosity(ELogVerbosity::Verbose);
		LiveThreadsAtStart = FRunnableThread::GetNumLiveThreads();
		Handler = MakeShared<FRecordingHandler>();
		TakeTeardownRecord();
	}

	void TearDown() override
	{
		DestroyDevice();
		FHIDInputClosure Event;
		while (GGameThreadEvents.Dequeue(Event))
		{
			Event = nullptr;
		}
		VirtualHid::Bus().Reset();
		FPlatformTime::ClearTestClock();
		FRunnableThread::SetCreateFailureForTesting(false);
		EXPECT_EQ(FRunnableThread::GetNumLiveThreads(), LiveThreadsAtStart) << "a poll thread outlived the device";
	}

	// As the engine does on its first frame: the module makes the device, which scans at once.
	void CreateDevice()
	{
		FHIDInputModule Module;
		EngineDevice = Module.CreateInputDevice(Handler.ToSharedRef());
		ASSERT_TRUE(EngineDevice.IsValid());
		ASSERT_EQ(static_cast<IInputDevice*>(GHIDInputDevice.Get()), EngineDevice.Get());
	}

	// Both owners let go: the engine's pointer and the module-global one.
	void DestroyDevice()
	{
		EngineDevice.Reset();
		GHIDInputDevice.Reset();
	}

	FHIDInputDevice& Device() { return *GHIDInputDevice; }

	// One frame whose tick rescans, whatever the clock says.
	void TickWithRescan()
	{
		Device().NextScanTime = 0.0;
		Device().Tick(0.016f);
	}

	// Ticks until Condition holds (events arrive a little after their report was read); false when
	// the generous deadline passes first.
	template <typename ConditionType>
	bool TickUntil(ConditionType&& Condition, std::chrono::milliseconds Timeout = VirtualHid::DefaultWaitTimeout)
	{
		const auto Deadline = std::chrono::steady_clock::now() + Timeout;
		for (;;)
		{
			Device().Tick(0.016f);
			if (Condition())
			{
				return true;
			}
			if (std::chrono::steady_clock::now() > Deadline)
			{
				return false;
			}
			std::this_thread::yield();
		}
	}

	FJoyconAdapter& Joycon(int32 Index) { return static_cast<FJoyconAdapter&>(*Device().Adapters[Index]); }

	static int32 LiveThreads() { return FRunnableThread::GetNumLiveThreads(); }

	int32 LiveThreadsAtStart = 0;
	TSharedPtr<FRecordingHandler> Handler;
	TSharedPtr<IInputDevice> EngineDevice;
	FLogCapture Log;
};

inline std::vector<VirtualHid::FOutputRecord> FlashRequests(VirtualHid::FDeviceId Device)
{
	std::vector<VirtualHid::FOutputRecord> Result;
	for (const VirtualHid::FOutputRecord& Record : VirtualHid::Bus().SubcommandOutputs(Device))
	{
		if (Record.Bytes.size() > 10 && Record.Bytes[10] == 0x10)
		{
			Result.push_back(Record);
		}
	}
	return Result;
}
} // namespace FaultTest
