// Helpers for the module, console and Blueprint tests: rumble reports as the virtual Joy-Con
// received them, and a console output device that records what a command writes.
#pragma once

#include "CoreMinimal.h"
#include "SpinUntil.h"
#include "VirtualJoycon.h"

#include <optional>
#include <vector>

namespace ModuleTest
{
	// What one output report 0x10 asked the motor for: byte 5 holds the value, and a 0x01 in
	// bytes 6-9 marks the slot.
	struct FRumbleRequest
	{
		int32 Value = -1;
		int32 Slot = -1;

		bool operator==(const FRumbleRequest& Other) const { return Value == Other.Value && Slot == Other.Slot; }
	};

	inline std::optional<FRumbleRequest> DecodeRumble(const VirtualHid::FOutputRecord& Record)
	{
		if (Record.Bytes.size() < 10 || Record.Bytes[0] != 0x10)
		{
			return std::nullopt;
		}
		FRumbleRequest Request;
		Request.Value = Record.Bytes[5];
		for (int32 Slot = 0; Slot < 4; ++Slot)
		{
			if (Record.Bytes[6 + Slot] == 0x01)
			{
				Request.Slot = Slot;
				break;
			}
		}
		return Request;
	}

	inline std::vector<FRumbleRequest> RumbleRequests(VirtualHid::FDeviceId Device)
	{
		std::vector<FRumbleRequest> Result;
		for (const VirtualHid::FOutputRecord& Record : VirtualHid::Bus().RumbleOutputs(Device))
		{
			if (const std::optional<FRumbleRequest> Request = DecodeRumble(Record))
			{
				Result.push_back(*Request);
			}
		}
		return Result;
	}

	// Until the device has received more than After rumble reports and the latest asks for Wanted.
	inline bool WaitForRumbleAfter(VirtualHid::FDeviceId Device, size_t After, FRumbleRequest Wanted)
	{
		return VirtualHid::Bus().WaitForOutputs(Device, [After, Wanted](const std::vector<VirtualHid::FOutputRecord>& Outputs) {
			std::vector<FRumbleRequest> Rumbles;
			for (const VirtualHid::FOutputRecord& Record : Outputs)
			{
				if (const std::optional<FRumbleRequest> Request = DecodeRumble(Record))
				{
					Rumbles.push_back(*Request);
				}
			}
			return Rumbles.size() > After && Rumbles.back() == Wanted;
		});
	}

	// Until the device's poll thread has run a whole poll step that began after this call: the step
	// before the second read begun since then started after the first one returned.
	inline bool WaitForPollStep(VirtualHid::FDeviceId Device)
	{
		const int ReadsBefore = VirtualHid::Bus().ReadCalls(Device);
		return SpinUntil([Device, ReadsBefore]() { return VirtualHid::Bus().ReadCalls(Device) >= ReadsBefore + 2; });
	}

	// Console replies; the plug-in's commands must leave it empty.
	class FRecordingOutputDevice : public FOutputDevice
	{
	public:
		virtual void Serialize(const TCHAR* V, ELogVerbosity::Type, const FName&) override { Lines.Add(FString(V)); }

		TArray<FString> Lines;
	};
}
