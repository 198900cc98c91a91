// hidapi's C functions over the fuzz input, for the fuzz targets: every read and write of the plug-in
// takes its outcome from a byte cursor instead of a device. One target per process, one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct hid_device_;

namespace FuzzHid
{
// What the plug-in wrote through hid_write, report id first, with the result it was given.
struct FWrite
{
	std::vector<uint8_t> Bytes;
	int Result = 0;
};

// Takes bytes from the front of an input; an exhausted cursor reads zeros.
class FCursor
{
public:
	FCursor() = default;
	FCursor(const uint8_t* InData, size_t InSize) : Data(InData), Size(InSize) {}

	bool IsEmpty() const { return Position >= Size; }
	size_t Remaining() const { return IsEmpty() ? 0 : Size - Position; }
	uint8_t Byte() { return IsEmpty() ? 0 : Data[Position++]; }
	uint16_t Word()
	{
		const uint16_t Low = Byte();
		return static_cast<uint16_t>(Low | (Byte() << 8));
	}
	uint32_t Dword()
	{
		const uint32_t Low = Word();
		return Low | (static_cast<uint32_t>(Word()) << 16);
	}
	// Copies up to Count bytes; the rest of Out is zero.
	void Bytes(uint8_t* Out, size_t Count)
	{
		for (size_t Index = 0; Index < Count; ++Index)
		{
			Out[Index] = Byte();
		}
	}

private:
	const uint8_t* Data = nullptr;
	size_t Size = 0;
	size_t Position = 0;
};

// Device behaviour for the reads and writes that follow, until the next Begin().
//   hid_read_timeout: one control byte chooses a time-out (returns 0), an error (-1), a report of
//     fuzzed length and bytes, or an acknowledged flash reply that echoes the last flash request
//     (so that the plug-in's acceptance test is reachable) followed by fuzzed data. An exhausted
//     cursor times out. With bAdvanceTestClock, each read moves the engine's test clock on: by the
//     full time-out when nothing came, by a few fuzzed milliseconds when a report came.
//   hid_write: one control byte; 0xF0 and above fail with -1, anything else writes everything.
void Begin(const uint8_t* Data, size_t Size, bool bAdvanceTestClock);

// The cursor itself, for a target that takes its own values from the same input.
FCursor& Cursor();

const std::vector<FWrite>& Writes();
int ReadCalls();
int OpenCalls();
int CloseCalls();

// A handle that the plug-in may pass to hid_* functions (what hid_open_path returns).
::hid_device_* FakeHandle();
} // namespace FuzzHid
