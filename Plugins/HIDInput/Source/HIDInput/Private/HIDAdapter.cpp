/*
 * Builds an adapter from one enumeration entry, opening its handle, and tears it down in a fixed
 * order, poll thread before handle. Text from the entry is copied into the adapter's own strings,
 * so the enumeration list can be freed afterwards. Free helpers convert paths, format bytes as hex
 * and build the greeting rumble.
 */
#include "HIDAdapter.h"

#include "HIDInputPollRunnable.h"

#include <cstring>

namespace
{
	FString ConvertHidString(const wchar_t* Text)
	{
		return Text ? FString(Text) : FString();
	}
}

FString ConvertDevicePath(const char* Path)
{
	FString Result;
	if (!Path)
	{
		return Result;
	}
	const size_t Length = std::strlen(Path);
	Result.Reserve(static_cast<int32>(Length));
	for (size_t Index = 0; Index < Length; ++Index)
	{
		const uint8 Byte = static_cast<uint8>(Path[Index]);
		Result.AppendChar(Byte >= 0x80 ? TCHAR('?') : static_cast<TCHAR>(Byte));
	}
	return Result;
}

FString BytesToHexString(const uint8* Data, int32 DataLength)
{
	static constexpr TCHAR Digits[] = TEXT("0123456789ABCDEF");
	FString Result;
	if (DataLength <= 0)
	{
		return Result;
	}
	Result.Reserve(DataLength * 2);
	for (int32 Index = 0; Index < DataLength; ++Index)
	{
		// High nibble first: 0xA5 gives A, then 5.
		Result.AppendChar(Digits[Data[Index] >> 4]);
		Result.AppendChar(Digits[Data[Index] & 0x0F]);
	}
	return Result;
}

FRumbleSequence MakeGreetingRumbleSequence()
{
	FRumbleSequence Sequence;
	Sequence.Steps.Add(FRumbleStep{100, 1, 0.2f});
	Sequence.Steps.Add(FRumbleStep{10, 3, 1.0f});
	return Sequence;
}

FHIDAdapter::FHIDAdapter(const hid_device_info* DeviceInfo)
{
	DevicePath = ConvertDevicePath(DeviceInfo->path);
	VendorId = DeviceInfo->vendor_id;
	ProductId = DeviceInfo->product_id;
	// RescanDevices looks adapters up by the same conversion of the listed path; a different one
	// here would make it open known devices again.
	DeviceKey = ConvertDevicePath(DeviceInfo->path);
	ReleaseNumber = DeviceInfo->release_number;
	Manufacturer = ConvertHidString(DeviceInfo->manufacturer_string);
	Product = ConvertHidString(DeviceInfo->product_string);
	// Null after a failed open too, which RescanDevices tests before keeping the adapter.
	Device = DeviceInfo->path ? hid_open_path(DeviceInfo->path) : nullptr;
}

FHIDAdapter::~FHIDAdapter()
{
	// Normally already released by the derived destructor; the poll thread must be gone
	// before the handle closes.
	Poller.Reset();
	if (Device)
	{
		hid_close(Device);
		Device = nullptr;
	}
}

FJoyconAdapter::FJoyconAdapter(const hid_device_info* DeviceInfo, bool bInIsRight)
	: FHIDAdapter(DeviceInfo)
	, bIsRight(bInIsRight)
{
	std::memcpy(OutputHeader, JoyconProtocol::NeutralOutputHeader, sizeof(OutputHeader));
}

// The base destructor's reset would come too late, after this class's own fields are destroyed.
FJoyconAdapter::~FJoyconAdapter()
{
	// First of all: stop and join the poll thread, which reads every field below.
	Poller.Reset();
}

FJoyconSnapshot FJoyconAdapter::GetLatestSnapshot() const
{
	return LatestSnapshot.Read();
}
