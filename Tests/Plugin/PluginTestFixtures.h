// Fixtures for the Joy-Con link: hex helpers that read like the bytes on the wire, and a test base
// that opens adapters on virtual Joy-Cons the way discovery does and leaves the bus, the clock,
// GHIDInputDevice and GGameThreadEvents as it found them.
#pragma once

#include "GameThreadEvents.h"

#include "CoreMinimal.h"
#include "HAL/PlatformTime.h"
#include "HAL/RunnableThread.h"
#include "HIDAdapter.h"
#include "HIDInputGlobals.h"
#include "HIDInputPollRunnable.h"
#include "JoyconProtocol.h"
#include "LogCapture.h"
#include "VirtualJoycon.h"

#include <gtest/gtest.h>

#include <hidapi/hidapi.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace LinkTest
{
	// "01 0a FF" -> {0x01, 0x0A, 0xFF}. Bytes are two hex digits each, separated by blanks.
	inline std::vector<uint8> Hex(std::string_view Text)
	{
		std::vector<uint8> Bytes;
		int32 Nibbles = 0;
		uint8 Current = 0;
		for (const char C : Text)
		{
			int32 Value = -1;
			if (C >= '0' && C <= '9')
			{
				Value = C - '0';
			}
			else if (C >= 'a' && C <= 'f')
			{
				Value = C - 'a' + 10;
			}
			else if (C >= 'A' && C <= 'F')
			{
				Value = C - 'A' + 10;
			}
			else
			{
				checkf(C == ' ' || C == '\n' || C == '\t', TEXT("not a hex digit in a fixture"));
				checkf(Nibbles == 0, TEXT("odd number of hex digits in a fixture byte"));
				continue;
			}
			Current = static_cast<uint8>((Current << 4) | Value);
			if (++Nibbles == 2)
			{
				Bytes.push_back(Current);
				Current = 0;
				Nibbles = 0;
			}
		}
		checkf(Nibbles == 0, TEXT("odd number of hex digits in a fixture"));
		return Bytes;
	}

	// {0x01, 0x0A} -> "01 0A", for readable comparisons with the fixtures above.
	inline std::string HexOf(const uint8* Data, size_t Length)
	{
		std::string Text;
		char Byte[4];
		for (size_t Index = 0; Index < Length; ++Index)
		{
			std::snprintf(Byte, sizeof(Byte), Index == 0 ? "%02X" : " %02X", Data[Index]);
			Text += Byte;
		}
		return Text;
	}

	inline std::string HexOf(const std::vector<uint8>& Bytes)
	{
		return HexOf(Bytes.data(), Bytes.size());
	}

	inline std::string Narrow(const FString& Text)
	{
		return std::string(TCHAR_TO_UTF8(*Text));
	}

	// One input report as hidapi hands it over: 64 bytes, zero from Length on.
	struct FReportBuffer
	{
		uint8 Bytes[JoyconProtocol::InputReportSize] = {};
		int32 Length = 0;
	};

	inline FReportBuffer MakeReport(const std::vector<uint8>& Bytes)
	{
		checkf(!Bytes.empty() && Bytes.size() <= JoyconProtocol::InputReportSize, TEXT("a report fixture holds 1 to 64 bytes"));
		FReportBuffer Report;
		std::memcpy(Report.Bytes, Bytes.data(), Bytes.size());
		Report.Length = static_cast<int32>(Bytes.size());
		return Report;
	}

	inline FReportBuffer MakeReport(std::string_view HexText)
	{
		return MakeReport(Hex(HexText));
	}

	// Packs two 12-bit values the way a stick sends them: b0 = X low, b1 = Y low nibble | X high nibble, b2 = Y high.
	inline void PutStick(uint8* Bytes, uint16 X, uint16 Y)
	{
		Bytes[0] = static_cast<uint8>(X & 0xFF);
		Bytes[1] = static_cast<uint8>(((X >> 8) & 0x0F) | ((Y & 0x0F) << 4));
		Bytes[2] = static_cast<uint8>((Y >> 4) & 0xFF);
	}

	inline void PutInt16LE(uint8* Bytes, int32 Value)
	{
		Bytes[0] = static_cast<uint8>(Value & 0xFF);
		Bytes[1] = static_cast<uint8>((Value >> 8) & 0xFF);
	}

	// Every field of two states, so that a failure names the field.
	inline void ExpectSameState(const FJoyconState& Actual, const FJoyconState& Expected)
	{
		EXPECT_EQ(Actual.Buttons, Expected.Buttons);
		EXPECT_EQ(Actual.StickXRaw, Expected.StickXRaw);
		EXPECT_EQ(Actual.StickYRaw, Expected.StickYRaw);
		EXPECT_EQ(Actual.Battery, Expected.Battery);
		EXPECT_EQ(Actual.ConnectionInfo, Expected.ConnectionInfo);
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			EXPECT_EQ(Actual.GyroRaw[Axis], Expected.GyroRaw[Axis]) << "gyro axis " << Axis;
			EXPECT_EQ(Actual.AccelRaw[Axis], Expected.AccelRaw[Axis]) << "accel axis " << Axis;
		}
		EXPECT_EQ(Actual.Stick.X, Expected.Stick.X);
		EXPECT_EQ(Actual.Stick.Y, Expected.Stick.Y);
		EXPECT_EQ(Actual.Gyro.X, Expected.Gyro.X);
		EXPECT_EQ(Actual.Gyro.Y, Expected.Gyro.Y);
		EXPECT_EQ(Actual.Gyro.Z, Expected.Gyro.Z);
		EXPECT_EQ(Actual.Accel.X, Expected.Accel.X);
		EXPECT_EQ(Actual.Accel.Y, Expected.Accel.Y);
		EXPECT_EQ(Actual.Accel.Z, Expected.Accel.Z);
	}

	class FJoyconLinkTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			VirtualHid::Bus().Reset();
			FPlatformTime::ClearTestClock();
			GHIDInputDevice.Reset();
			GGameThreadEvents.Empty();
			BaselineThreads = FRunnableThread::GetNumLiveThreads();
		}

		void TearDown() override
		{
			// Adapters first: each stops its poll thread before its handle closes.
			Adapters.clear();
			GHIDInputDevice.Reset();
			GGameThreadEvents.Empty();
			FPlatformTime::ClearTestClock();
			EXPECT_EQ(VirtualHid::Bus().OpenHandles(), 0) << "an adapter left its handle open";
			VirtualHid::Bus().Reset();
			EXPECT_EQ(FRunnableThread::GetNumLiveThreads(), BaselineThreads) << "a poll thread outlived its adapter";
		}

		static VirtualHid::FVirtualHidBus& Bus() { return VirtualHid::Bus(); }

		VirtualHid::FDeviceId AddJoycon(bool bRight, std::optional<std::string> Path = std::nullopt)
		{
			const std::string DevicePath = Path ? *Path : (bRight ? "/dev/hidraw-joycon-r" : "/dev/hidraw-joycon-l");
			const VirtualHid::FDeviceId Device =
				Bus().AddDevice(bRight ? VirtualHid::FDeviceDesc::JoyconRight(DevicePath) : VirtualHid::FDeviceDesc::JoyconLeft(DevicePath));
			Paths[Device] = DevicePath;
			return Device;
		}

		VirtualHid::FDeviceId AddDevice(const VirtualHid::FDeviceDesc& Desc)
		{
			const VirtualHid::FDeviceId Device = Bus().AddDevice(Desc);
			Paths[Device] = Desc.Path.value_or(std::string());
			return Device;
		}

		// Hands the device's enumeration entry to Make while the list lives, as discovery does.
		template <typename AdapterType>
		TSharedPtr<AdapterType> MakeFromEntry(VirtualHid::FDeviceId Device, const TFunction<TSharedPtr<AdapterType>(const hid_device_info*)>& Make)
		{
			hid_device_info* List = hid_enumerate(0, 0);
			TSharedPtr<AdapterType> Adapter;
			for (hid_device_info* Entry = List; Entry != nullptr; Entry = Entry->next)
			{
				if (Entry->path != nullptr && Paths[Device] == Entry->path)
				{
					Adapter = Make(Entry);
					break;
				}
			}
			hid_free_enumeration(List);
			checkf(Adapter.IsValid(), TEXT("the virtual device is not in the enumeration"));
			return Adapter;
		}

		// Makes an adapter from the device's enumeration entry, as discovery's factories do; the
		// fixture keeps a reference so that the adapter dies before the bus is reset.
		TSharedPtr<FJoyconAdapter> OpenAdapter(VirtualHid::FDeviceId Device, bool bRight)
		{
			const TSharedPtr<FJoyconAdapter> Adapter = MakeFromEntry<FJoyconAdapter>(Device,
				[bRight](const hid_device_info* Entry) { return MakeShared<FJoyconAdapter>(Entry, bRight); });
			Adapters.push_back(Adapter);
			return Adapter;
		}

		// A Joy-Con on the bus and an adapter opened on it.
		TSharedPtr<FJoyconAdapter> AddAndOpen(bool bRight, VirtualHid::FDeviceId* OutDevice = nullptr)
		{
			const VirtualHid::FDeviceId Device = AddJoycon(bRight);
			if (OutDevice != nullptr)
			{
				*OutDevice = Device;
			}
			return OpenAdapter(Device, bRight);
		}

		// Lets go of the fixture's reference (the caller's copy, if any, decides when it dies).
		void ForgetAdapter(const TSharedPtr<FJoyconAdapter>& Adapter)
		{
			std::erase(Adapters, Adapter);
		}

		// Every output report of the device with that id, as hex text.
		static std::vector<std::string> OutputsHex(VirtualHid::FDeviceId Device, uint8 ReportId)
		{
			std::vector<std::string> Result;
			for (const VirtualHid::FOutputRecord& Record : Bus().OutputsWithId(Device, ReportId))
			{
				Result.push_back(HexOf(Record.Bytes));
			}
			return Result;
		}

		// Runs the queued event closures as the device's tick does; returns how many ran.
		static int32 RunQueuedEvents() { return RunQueuedGameThreadEvents(); }

		// Texts on LogHIDInput at that level, in order.
		std::vector<std::wstring> HIDLines(ELogVerbosity::Type Verbosity) const
		{
			std::vector<std::wstring> Result;
			for (const FCapturedLogLine& Line : Log.Lines())
			{
				if (Line.Verbosity == Verbosity && Line.Category.ToString().GetStdString() == L"LogHIDInput")
				{
					Result.push_back(Line.Text.GetStdString());
				}
			}
			return Result;
		}

		FLogCapture Log;
		std::vector<TSharedPtr<FJoyconAdapter>> Adapters;
		std::map<VirtualHid::FDeviceId, std::string> Paths;
		int32 BaselineThreads = 0;
	};

	inline bool StartsWith(const std::wstring& Text, const std::wstring& Prefix)
	{
		return Text.compare(0, Prefix.size(), Prefix) == 0;
	}
}
