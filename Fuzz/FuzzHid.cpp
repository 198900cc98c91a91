// hidapi over the fuzz input. Single-threaded: the fuzz targets start no poll thread.
#include "FuzzHid.h"

#include "HAL/PlatformTime.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <cstring>

// hidapi only declares this type; defining it here allows a real object whose address can serve as
// the handle.
struct hid_device_
{
	int Unused = 0;
};

namespace
{
	hid_device_ Handle;
	// Shared by the hid_* functions and, through Cursor(), the target. Bytes are taken in call
	// order, so one extra read here shifts the meaning of all input behind it.
	FuzzHid::FCursor Input;
	std::vector<FuzzHid::FWrite> WriteLog;
	bool bClockFollowsReads = false;
	int Reads = 0;
	int Opens = 0;
	int Closes = 0;

	// The five request bytes (address, length) of the last flash read written, for echo replies.
	uint8_t LastFlashRequest[5] = {0, 0, 0, 0, 0};

	constexpr uint8_t SubcommandReport = 0x01;
	constexpr uint8_t FlashReadSubcommand = 0x10;
	// The report id, the packet counter and eight rumble bytes come first, at 0 to 9.
	constexpr size_t SubcommandIdOffset = 10;
	constexpr size_t FlashRequestOffset = 11;

	enum class EReadOutcome : uint8_t
	{
		TimeOut,
		Error,
		FlashEcho,
		Report,
	};

	// Only the low three bits count: 0x0B gives 3, a flash echo, and 4 to 7 give a report. Zero
	// has to stay a time-out because an exhausted cursor reads zeros.
	EReadOutcome ReadOutcome(uint8_t Control)
	{
		switch (Control & 0x07)
		{
		case 0:
		case 1:
			return EReadOutcome::TimeOut;
		case 2:
			return EReadOutcome::Error;
		case 3:
			return EReadOutcome::FlashEcho;
		default:
			return EReadOutcome::Report;
		}
	}

	void AdvanceClock(double Seconds)
	{
		if (bClockFollowsReads)
		{
			FPlatformTime::AdvanceTestClock(Seconds);
		}
	}
}

namespace FuzzHid
{
// Resets everything an earlier input left, so a run depends on its own bytes alone. The cursor
// keeps the pointer without copying, so Data must stay valid while it is read.
void Begin(const uint8_t* Data, size_t Size, bool bAdvanceTestClock)
{
	Input = FCursor(Data, Size);
	WriteLog.clear();
	bClockFollowsReads = bAdvanceTestClock;
	Reads = 0;
	Opens = 0;
	Closes = 0;
	std::memset(LastFlashRequest, 0, sizeof(LastFlashRequest));
}

FCursor& Cursor()
{
	return Input;
}

const std::vector<FWrite>& Writes()
{
	return WriteLog;
}

int ReadCalls()
{
	return Reads;
}

int OpenCalls()
{
	return Opens;
}

int CloseCalls()
{
	return Closes;
}

::hid_device_* FakeHandle()
{
	return &Handle;
}
} // namespace FuzzHid

extern "C" {

int hid_init(void)
{
	return 0;
}

int hid_exit(void)
{
	return 0;
}

struct hid_device_info* hid_enumerate(unsigned short, unsigned short)
{
	return nullptr;
}

void hid_free_enumeration(struct hid_device_info*)
{
}

hid_device* hid_open(unsigned short, unsigned short, const wchar_t*)
{
	return nullptr;
}

hid_device* hid_open_path(const char*)
{
	++Opens;
	return &Handle;
}

// Only counts; the one static handle stays usable, and a target can check that it was closed once.
void hid_close(hid_device*)
{
	++Closes;
}

int hid_set_nonblocking(hid_device*, int)
{
	return 0;
}

int hid_write(hid_device*, const unsigned char* Data, size_t Length)
{
	FuzzHid::FWrite Record;
	Record.Bytes.assign(Data, Data + Length);
	// An exhausted cursor gives 0, so writes succeed once the input is used up. Failed writes are
	// logged as well.
	Record.Result = Input.Byte() >= 0xF0 ? -1 : static_cast<int>(Length);
	// The length test, 11 + 5 = 16 bytes, comes first because it covers the indexed reads after
	// it. A failed write leaves the earlier request in place.
	if (Record.Result > 0 && Length >= FlashRequestOffset + sizeof(LastFlashRequest) && Data[0] == SubcommandReport
		&& Data[SubcommandIdOffset] == FlashReadSubcommand)
	{
		std::memcpy(LastFlashRequest, Data + FlashRequestOffset, sizeof(LastFlashRequest));
	}
	const int Result = Record.Result;
	WriteLog.push_back(std::move(Record));
	return Result;
}

int hid_read_timeout(hid_device*, unsigned char* Data, size_t Length, int Milliseconds)
{
	++Reads;
	if (Length == 0)
	{
		return 0;
	}
	// One byte picks the length, so 256 is the most it can reach.
	const size_t Longest = std::min<size_t>(Length, 256);
	switch (ReadOutcome(Input.Byte()))
	{
	case EReadOutcome::TimeOut:
		// hid_read passes -1, which must not turn the clock back.
		AdvanceClock(std::max(Milliseconds, 0) / 1000.0);
		return 0;
	case EReadOutcome::Error:
		return -1;
	case EReadOutcome::FlashEcho:
	{
		constexpr size_t DataOffset = 20;
		if (Longest < DataOffset)
		{
			return -1;
		}
		// With a 64-byte buffer this is 20 + Byte % 45, so 20 to 64 bytes.
		const size_t Count = DataOffset + Input.Byte() % (Longest - DataOffset + 1);
		std::memset(Data, 0, Count);
		Data[0] = 0x21;
		Input.Bytes(Data + 1, 12);
		Data[13] = 0x90;
		Data[14] = FlashReadSubcommand;
		// The five echoed bytes fill 15 to 19, right up to DataOffset.
		std::memcpy(Data + 15, LastFlashRequest, sizeof(LastFlashRequest));
		Input.Bytes(Data + DataOffset, Count - DataOffset);
		AdvanceClock((Input.Byte() % 8) / 1000.0);
		return static_cast<int>(Count);
	}
	case EReadOutcome::Report:
	{
		// The 1 keeps a report from having length 0, which would look like a time-out.
		const size_t Count = 1 + Input.Byte() % Longest;
		Input.Bytes(Data, Count);
		AdvanceClock((Input.Byte() % 8) / 1000.0);
		return static_cast<int>(Count);
	}
	}
	return 0;
}

// Does not block as hidapi's call may: a time-out returns 0 at once and the clock stays put.
int hid_read(hid_device* Device, unsigned char* Data, size_t Length)
{
	return hid_read_timeout(Device, Data, Length, -1);
}

int hid_send_feature_report(hid_device*, const unsigned char*, size_t)
{
	return -1;
}

int hid_get_feature_report(hid_device*, unsigned char*, size_t)
{
	return -1;
}

const wchar_t* hid_error(hid_device*)
{
	return L"fuzz device";
}

} // extern "C"
