// The command side of the Joy-Con link: output reports, subcommands, flash reads and set-up.
// Everything here but WriteReport runs on the game thread, before the poll thread exists.
#include "HIDAdapter.h"
#include "HIDInputGlobals.h"
#include "HAL/PlatformTime.h"

#include <cstring>

using namespace JoyconProtocol;

namespace
{
	struct FFlashBlock
	{
		uint32 Address;
		uint8 Length;
	};

	// Read after the two calibration blocks, in this order; their data is not used.
	constexpr FFlashBlock UnusedFlashBlocks[] = {
		{Flash::SensorParameters, Flash::SensorParametersLength},
		{Flash::StickParameters, Flash::StickParametersLength},
		{Flash::StickUserCalibration, Flash::StickUserCalibrationLength},
		{Flash::ImuUserCalibration, Flash::ImuUserCalibrationLength},
	};

	// A flash read gives up after this many requests, or once this long has passed since it began,
	// whichever comes first. A silent Joy-Con then costs one read's deadline rather than six; one that
	// streams 0x30 reports answers behind a backlog of them, which costs an attempt each but little time.
	constexpr int32 MaxFlashReadAttempts = 128;
	constexpr double FlashReadDeadlineSeconds = 0.3;

	constexpr int32 ReplyBufferSize = 64;
	constexpr int32 FlashReplyBufferSize = 256;
	constexpr int32 DumpRowLength = 16;
}

// Rows hold 16 bytes and start with their offset in hex: a 64-byte reply prints as rows 0x00,
// 0x10, 0x20 and 0x30, and a shorter last row is cut to what is left.
void DumpBytes(const FString& Label, const uint8* Data, int32 DataLength)
{
	UE_LOG(LogHIDInput, Log, TEXT("%s returned %d bytes:"), *Label, DataLength);
	for (int32 Offset = 0; Offset < DataLength; Offset += DumpRowLength)
	{
		const int32 RowLength = FMath::Min(DumpRowLength, DataLength - Offset);
		UE_LOG(LogHIDInput, Log, TEXT("\t0x%02X: %s"), Offset, *BytesToHexString(Data + Offset, RowLength));
	}
}

// The report id takes byte 0 of the buffer, as hidapi expects, so 255 data bytes are the most that
// fit. Used by set-up on the game thread and by UpdateRumble on the poll thread; a failed write is
// logged and returned as false.
bool FJoyconAdapter::WriteReport(uint8 ReportId, const uint8* Data, int32 DataLength)
{
	checkf(DataLength >= 0 && DataLength <= 255, TEXT("DataLength out of range: %d"), DataLength);
	uint8 Buffer[256];
	Buffer[0] = ReportId;
	if (DataLength > 0)
	{
		std::memcpy(Buffer + 1, Data, DataLength);
	}
	const int32 Result = hid_write(Device, Buffer, DataLength + 1);
	if (Result < 1)
	{
		UE_LOG(LogHIDInput, Error, TEXT("Failed to write command 0x%02X, result was %d"), ReportId, Result);
	}
	return Result > 0;
}

// Body leaves out the report id, so body byte k is report byte k + 1: the subcommand id at body
// byte 9 goes out as report byte 10, with its arguments from byte 11. Sends only; reading the
// answer is left to the caller.
void FJoyconAdapter::WriteSubcommandReport(uint8 SubcommandId, const uint8* Arguments, int32 ArgumentsLength)
{
	check(ArgumentsLength >= 0 && ArgumentsLength <= MaxSubcommandArguments);
	++PacketCounter;
	uint8 Body[OutputHeaderSize + 1 + MaxSubcommandArguments];
	std::memcpy(Body, OutputHeader, OutputHeaderSize);
	// Must follow the header copy, which would put the placeholder back. Only the low nibble is
	// sent, so the count on the wire goes from 15 back to 0.
	Body[0] = static_cast<uint8>(PacketCounter & 0x0F);
	Body[OutputHeaderSize] = SubcommandId;
	if (ArgumentsLength > 0)
	{
		std::memcpy(Body + OutputHeaderSize + 1, Arguments, ArgumentsLength);
	}
	WriteReport(OutputReport::Subcommand, Body, OutputHeaderSize + 1 + ArgumentsLength);
}

// Sends once and reads once, with no retry. The report read is whichever comes first, so it may be
// a streamed one rather than the answer; ParseReport handles both kinds.
void FJoyconAdapter::SendSubcommand(uint8 SubcommandId, const uint8* SubcommandPacket, int32 SubcommandPacketLength)
{
	check(SubcommandPacketLength <= 0x80);
	// No arguments means null with length 0; a pointer and a length must come together.
	check(((SubcommandPacket == nullptr) && (SubcommandPacketLength == 0)) || ((SubcommandPacket != nullptr) && (SubcommandPacketLength > 0)));

	WriteSubcommandReport(SubcommandId, SubcommandPacket, SubcommandPacketLength);

	uint8 Reply[ReplyBufferSize];
	std::memset(Reply, 0, sizeof(Reply));
	const int32 ReadResult = hid_read_timeout(Device, Reply, ReplyBufferSize, ReplyTimeoutMs);
	if (ReadResult < 1)
	{
		UE_LOG(LogHIDInput, Warning, TEXT("Cmd read invalid response %d"), ReadResult);
		return;
	}
	const int32 ReplyLength = FMath::Min(ReadResult, ReplyBufferSize);
	DumpBytes(TEXT("CMD response"), Reply, ReplyLength);
	ParseReport(Reply, ReplyLength);
}

// OutData must have room for FlashLength bytes. It is zeroed first, so a read that is skipped or
// gives up leaves all zeros, and a short reply leaves zeros after its data.
void FJoyconAdapter::ReadSpiFlash(uint32 FlashAddress, uint8 FlashLength, uint8* OutData)
{
	std::memset(OutData, 0, FlashLength);
	if (bFlashUnresponsive)
	{
		UE_LOG(LogHIDInput, Warning, TEXT("Skipped flash read at 0x%04X (%d bytes): the Joy-Con did not answer an earlier one"),
			FlashAddress, FlashLength);
		return;
	}

	// For the motion calibration, 24 bytes at 0x6020, this is 20 60 00 00 18 in hex. The reply
	// echoes these five bytes, which is how it is recognised below.
	const uint8 Request[Flash::FlashReadRequestLength] = {
		static_cast<uint8>(FlashAddress & 0xFF),
		static_cast<uint8>((FlashAddress >> 8) & 0xFF),
		static_cast<uint8>((FlashAddress >> 16) & 0xFF),
		static_cast<uint8>((FlashAddress >> 24) & 0xFF),
		FlashLength,
	};

	const double Deadline = FPlatformTime::Seconds() + FlashReadDeadlineSeconds;
	int32 Attempts = 0;
	// The deadline is checked only between attempts, so the last one can overrun it by its own 100
	// ms read timeout. A silent Joy-Con gets three or four attempts, not 128.
	while (Attempts < MaxFlashReadAttempts && (Attempts == 0 || FPlatformTime::Seconds() < Deadline))
	{
		++Attempts;
		WriteSubcommandReport(Subcommand::ReadSpiFlash, Request, sizeof(Request));

		uint8 Reply[FlashReplyBufferSize];
		std::memset(Reply, 0, sizeof(Reply));
		const int32 ReadResult = hid_read_timeout(Device, Reply, FlashReplyBufferSize, ReplyTimeoutMs);
		// The length test comes first so that the whole echo was really received. Comparing the
		// echo rejects a late duplicate answer to an earlier read, such as one for 0x6020 arriving
		// while 0x603D is wanted. Rejected reports are dropped without being parsed.
		const bool bAccepted = ReadResult >= InputOffset::FlashData
			&& Reply[0] == InputReport::SubcommandReply
			&& (Reply[InputOffset::ReplyAck] & AckBit) != 0
			&& Reply[InputOffset::ReplySubcommand] == Subcommand::ReadSpiFlash
			&& std::memcmp(Reply + InputOffset::FlashEcho, Request, sizeof(Request)) == 0;
		if (bAccepted)
		{
			const int32 Received = FMath::Min(ReadResult, FlashReplyBufferSize) - InputOffset::FlashData;
			std::memcpy(OutData, Reply + InputOffset::FlashData, FMath::Min<int32>(FlashLength, Received));
			return;
		}
	}

	// From here on, later flash reads on this adapter return zeros at once, without writing to the
	// device.
	bFlashUnresponsive = true;
	UE_LOG(LogHIDInput, Warning, TEXT("Flash read at 0x%04X (%d bytes) gave up after %d attempts"),
		FlashAddress, FlashLength, Attempts);
}

void FJoyconAdapter::ReadCalibration()
{
	uint8 ImuBlock[Flash::ImuFactoryCalibrationLength];
	ReadSpiFlash(Flash::ImuFactoryCalibration, Flash::ImuFactoryCalibrationLength, ImuBlock);
	// ParseReport uses words 0 to 2 as accelerometer origins and 6 to 8 as gyro origins. Zeros
	// from a failed read give the plain factory scale, 39.2 / 16384 per accelerometer count.
	for (int32 Word = 0; Word < 12; ++Word)
	{
		ImuCalibration[Word] = ReadInt16LE(ImuBlock + 2 * Word);
	}

	uint8 StickBlock[Flash::StickFactoryCalibrationLength];
	ReadSpiFlash(Flash::StickFactoryCalibration, Flash::StickFactoryCalibrationLength, StickBlock);
	const uint8* Groups = StickBlock + Flash::StickCalibrationFirstByte;
	uint16 XCenter, YCenter, XBelow, YBelow, XAbove, YAbove;
	ReadPacked12(Groups + 0, XCenter, YCenter);
	ReadPacked12(Groups + 3, XBelow, YBelow);
	ReadPacked12(Groups + 6, XAbove, YAbove);
	// Unsigned 16-bit sums and differences: an erased or odd block wraps rather than being rejected.
	StickCalibration.XCenter = XCenter;
	// Centre 0x800 with spans of 0x600 gives 0x200 to 0xE00. A failed read makes all three values
	// 0; the axis then divides 0 by 0, and the dead zone turns that NaN into a centred stick.
	StickCalibration.XMin = static_cast<uint16>(XCenter - XBelow);
	StickCalibration.XMax = static_cast<uint16>(XCenter + XAbove);
	StickCalibration.YCenter = YCenter;
	StickCalibration.YMin = static_cast<uint16>(YCenter - YBelow);
	StickCalibration.YMax = static_cast<uint16>(YCenter + YAbove);

	UE_LOG(LogHIDInput, Log, TEXT("----- Stick Calibration X: 0x%03X .. 0x%03X .. 0x%03X"),
		StickCalibration.XMin, StickCalibration.XCenter, StickCalibration.XMax);
	UE_LOG(LogHIDInput, Log, TEXT("----- Stick Calibration Y: 0x%03X .. 0x%03X .. 0x%03X"),
		StickCalibration.YMin, StickCalibration.YCenter, StickCalibration.YMax);

	uint8 Unused[256]; // room for any uint8 length
	// These come last so that a timeout here cannot cost the two blocks that are used.
	for (const FFlashBlock& Block : UnusedFlashBlocks)
	{
		ReadSpiFlash(Block.Address, Block.Length, Unused);
	}
}

// Has to finish before the poll thread starts, because both read from the same device and would
// take each other's replies. Streaming is switched on before the calibration is read, so flash
// replies can arrive among 0x30 reports.
void FJoyconAdapter::Initialize()
{
	hid_set_nonblocking(Device, 0);

	const uint8 On = 0x01;
	const uint8 FullReportMode = InputReport::FullWithMotion;
	SendSubcommand(Subcommand::EnableVibration, &On, 1);
	SendSubcommand(Subcommand::EnableImu, &On, 1);
	SendSubcommand(Subcommand::SetInputReportMode, &FullReportMode, 1);
	ReadCalibration();
	// The first report read after the calibration is in place, so its stick and motion values are
	// scaled with it. A timeout is ignored.
	ReadReport(PollReadTimeoutMs);
	SendSubcommand(Subcommand::SetPlayerLights, &On, 1);

	// Only loaded here; UpdateRumble sends the steps once the poll thread is calling Update.
	RumbleSequence = MakeGreetingRumbleSequence();
}
