// Fixtures for the input device, discovery and dispatch: a message handler that records every
// event, and a test base that leaves the bus, the clock, the thread hooks, GHIDInputDevice and
// GGameThreadEvents as it found them.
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

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace DeviceTest
{
	enum class EEventKind
	{
		Pressed,
		Released,
		Motion,
	};

	struct FRecordedEvent
	{
		EEventKind Kind = EEventKind::Motion;
		std::string Key; // button events only
		int32 ControllerId = -1;
		bool bIsRepeat = false;
		FVector Tilt;
		FVector RotationRate;
		FVector Gravity;
		FVector Acceleration;
		int32 LinesBefore = 0; // log lines captured when the call came in, when a counter is set
	};

	struct FHIDLogLine
	{
		ELogVerbosity::Type Verbosity = ELogVerbosity::Log;
		std::string Text;
	};

	// The lines written on LogHIDInput while it lives, any thread.
	class FHIDLogCapture
	{
	public:
		std::vector<FHIDLogLine> Lines() const
		{
			std::vector<FHIDLogLine> Result;
			for (const FCapturedLogLine& Line : Capture.Lines())
			{
				if (Line.Category == FName(TEXT("LogHIDInput")))
				{
					Result.push_back(FHIDLogLine{Line.Verbosity, TCHAR_TO_UTF8(*Line.Text)});
				}
			}
			return Result;
		}

		void Clear() { Capture.Clear(); }

	private:
		FLogCapture Capture;
	};

	// Called from dispatch, on the game thread (the test's own thread) only.
	class FRecordingMessageHandler : public FGenericApplicationMessageHandler
	{
	public:
		virtual bool OnControllerButtonPressed(FGamepadKeyNames::Type KeyName, int32 ControllerId, bool IsRepeat) override
		{
			RecordButton(EEventKind::Pressed, KeyName, ControllerId, IsRepeat);
			return true;
		}

		virtual bool OnControllerButtonReleased(FGamepadKeyNames::Type KeyName, int32 ControllerId, bool IsRepeat) override
		{
			RecordButton(EEventKind::Released, KeyName, ControllerId, IsRepeat);
			return true;
		}

		virtual bool OnMotionDetected(const FVector& Tilt, const FVector& RotationRate, const FVector& Gravity,
			const FVector& Acceleration, int32 ControllerId) override
		{
			FRecordedEvent Event;
			Event.Kind = EEventKind::Motion;
			Event.ControllerId = ControllerId;
			Event.Tilt = Tilt;
			Event.RotationRate = RotationRate;
			Event.Gravity = Gravity;
			Event.Acceleration = Acceleration;
			Event.LinesBefore = LineCounter ? LineCounter() : 0;
			Events.push_back(Event);
			if (AfterRecord)
			{
				AfterRecord();
			}
			return true;
		}

		std::vector<FRecordedEvent> ButtonEvents() const
		{
			std::vector<FRecordedEvent> Result;
			for (const FRecordedEvent& Event : Events)
			{
				if (Event.Kind != EEventKind::Motion)
				{
					Result.push_back(Event);
				}
			}
			return Result;
		}

		int32 CountMotion(int32 ControllerId) const
		{
			int32 Count = 0;
			for (const FRecordedEvent& Event : Events)
			{
				Count += (Event.Kind == EEventKind::Motion && Event.ControllerId == ControllerId) ? 1 : 0;
			}
			return Count;
		}

		bool HasButton(EEventKind Kind, const std::string& Key, int32 ControllerId) const
		{
			for (const FRecordedEvent& Event : Events)
			{
				if (Event.Kind == Kind && Event.Key == Key && Event.ControllerId == ControllerId)
				{
					return true;
				}
			}
			return false;
		}

		std::vector<FRecordedEvent> Events;
		std::function<int32()> LineCounter;
		std::function<void()> AfterRecord; // runs once after each recorded event

	private:
		void RecordButton(EEventKind Kind, const FName& KeyName, int32 ControllerId, bool IsRepeat)
		{
			FRecordedEvent Event;
			Event.Kind = Kind;
			Event.Key = TCHAR_TO_UTF8(*KeyName.ToString());
			Event.ControllerId = ControllerId;
			Event.bIsRepeat = IsRepeat;
			Event.LinesBefore = LineCounter ? LineCounter() : 0;
			Events.push_back(Event);
			if (AfterRecord)
			{
				AfterRecord();
			}
		}
	};

	// What the thread-creation observer saw, one entry per request.
	struct FThreadRequest
	{
		std::string Name;
		uint32 StackSize = 0;
		EThreadPriority Priority = TPri_Num;
		uint64 Affinity = 0;
	};

	class FDeviceTestBase : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			VirtualHid::Bus().Reset();
			ResetHooks();
			GHIDInputDevice.Reset();
			GGameThreadEvents.Empty();
			Handler = MakeShared<FRecordingMessageHandler>();
			BaselineThreads = FRunnableThread::GetNumLiveThreads();
		}

		void TearDown() override
		{
			Device.Reset();
			GHIDInputDevice.Reset();
			GGameThreadEvents.Empty();
			ResetHooks();
			VirtualHid::Bus().Reset();
			EXPECT_EQ(FRunnableThread::GetNumLiveThreads(), BaselineThreads) << "a poll thread outlived its device";
		}

		static void ResetHooks()
		{
			FRunnableThread::SetCreateObserverForTesting(nullptr);
			FRunnableThread::SetCreateFailureForTesting(false);
			FPlatformTime::ClearTestClock();
		}

		// Through the module, as the engine does: scans at once and lands in GHIDInputDevice.
		TSharedPtr<FHIDInputDevice> CreateDevice()
		{
			FHIDInputModule Module;
			const TSharedPtr<IInputDevice> Created = Module.CreateInputDevice(Handler.ToSharedRef());
			EXPECT_EQ(Created.Get(), static_cast<IInputDevice*>(GHIDInputDevice.Get()));
			return GHIDInputDevice;
		}

		// Records every thread request; Extra runs after the record, on the creating thread.
		void ObserveThreadRequests(std::function<void()> Extra = nullptr)
		{
			FRunnableThread::SetCreateObserverForTesting(
				[this, Extra](const FString& Name, uint32 StackSize, EThreadPriority Priority, uint64 Affinity)
				{
					ThreadRequests.push_back(FThreadRequest{TCHAR_TO_UTF8(*Name), StackSize, Priority, Affinity});
					if (Extra)
					{
						Extra();
					}
				});
		}

		// Ticks the device until Predicate holds; false after a generous overall time-out.
		static bool TickUntil(FHIDInputDevice& InDevice, const std::function<bool()>& Predicate,
			std::chrono::milliseconds Timeout = VirtualHid::DefaultWaitTimeout)
		{
			const auto Deadline = std::chrono::steady_clock::now() + Timeout;
			while (true)
			{
				InDevice.Tick(0.016f);
				if (Predicate())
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

		static FJoyconAdapter* JoyconAt(const FHIDInputDevice& InDevice, int32 Index)
		{
			return InDevice.Adapters.IsValidIndex(Index) ? static_cast<FJoyconAdapter*>(InDevice.Adapters[Index].Get()) : nullptr;
		}

		static std::vector<std::string> DeviceKeys(const FHIDInputDevice& InDevice)
		{
			std::vector<std::string> Keys;
			for (const TSharedPtr<FHIDAdapter>& Adapter : InDevice.Adapters)
			{
				Keys.push_back(TCHAR_TO_UTF8(*Adapter->DeviceKey));
			}
			return Keys;
		}

		TSharedPtr<FRecordingMessageHandler> Handler;
		TSharedPtr<FHIDInputDevice> Device;
		std::vector<FThreadRequest> ThreadRequests;
		int32 BaselineThreads = 0;
	};
}
