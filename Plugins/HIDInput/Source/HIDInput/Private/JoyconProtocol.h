// Wire facts of the Joy-Con HID protocol, as the controller speaks it.
// Hardware values: they come from the device and must not be "cleaned up".
#pragma once

#include "CoreTypes.h"

namespace JoyconProtocol
{
	// USB ids of the supported controllers.
	constexpr uint16 NintendoVendorId = 0x057E;
	constexpr uint16 JoyconLeftProductId = 0x2006;
	constexpr uint16 JoyconRightProductId = 0x2007;

	// Input report ids (byte 0 of every report the Joy-Con sends).
	namespace InputReport
	{
		constexpr uint8 SubcommandReply = 0x21; // input header + acknowledgement + reply data
		constexpr uint8 FullWithMotion = 0x30;  // input header + three motion samples, streamed
		constexpr uint8 FullWithMcu = 0x31;     // as 0x30, followed by NFC/IR MCU data
	}

	// Output report ids (byte 0 of every report we send).
	namespace OutputReport
	{
		constexpr uint8 Subcommand = 0x01; // packet counter, rumble data, subcommand id, arguments
		constexpr uint8 RumbleOnly = 0x10; // packet counter slot, rumble data
	}

	// Subcommand ids carried at byte 10 of output report 0x01.
	namespace Subcommand
	{
		constexpr uint8 RequestDeviceInfo = 0x02; // replies with firmware version, type and MAC
		constexpr uint8 SetInputReportMode = 0x03; // argument 0x30: stream full reports with motion
		constexpr uint8 ReadSpiFlash = 0x10;      // arguments: address (4 bytes, LSB first), length
		constexpr uint8 SetPlayerLights = 0x30;   // argument 0x01: first player light on
		constexpr uint8 EnableImu = 0x40;         // argument 0x01: motion sensors on
		constexpr uint8 EnableVibration = 0x48;   // argument 0x01: vibration on
	}

	// Offsets inside an input report, counted from the report id.
	namespace InputOffset
	{
		constexpr int32 BatteryAndConnection = 2; // high nibble battery, low nibble connection
		constexpr int32 RightButtons = 3;
		constexpr int32 SharedButtons = 4;
		constexpr int32 LeftButtons = 5;
		constexpr int32 LeftStick = 6;   // three bytes, two packed 12-bit values
		constexpr int32 RightStick = 9;  // three bytes, two packed 12-bit values
		constexpr int32 FirstAccel = 13; // accel X, Y, Z: signed 16-bit little-endian words
		constexpr int32 FirstGyro = 19;  // gyro X, Y, Z: signed 16-bit little-endian words

		// Subcommand reply (0x21) only.
		constexpr int32 ReplyAck = 13;        // bit 7: acknowledged; bits 0 to 6: reply type
		constexpr int32 ReplySubcommand = 14; // the subcommand answered
		constexpr int32 ReplyData = 15;       // reply data begins here

		// Device-info reply data (subcommand 0x02), absolute offsets.
		constexpr int32 InfoFirmwareMajor = 15;
		constexpr int32 InfoFirmwareMinor = 16;
		constexpr int32 InfoType = 17;
		constexpr int32 InfoUnknown = 18;
		constexpr int32 InfoMac = 19; // six bytes
		constexpr int32 InfoMacLength = 6;
		constexpr int32 InfoUnknown10 = 25;
		constexpr int32 InfoUnknown11 = 26;

		// Flash-read reply (subcommand 0x10): address and length echoed, then the data.
		constexpr int32 FlashEcho = 15;       // five bytes: address LSB first, then length
		constexpr int32 FlashData = 20;
	}

	// Low nibble of input byte 2 while the right Joy-Con sits in the ring accessory.
	constexpr uint8 RingConnectionInfo = 10;

	constexpr uint8 AckBit = 0x80;
	constexpr uint8 ReplyTypeMask = 0x7F;

	// Reports as hidapi hands them to us never exceed this; parsers read fixed offsets up to byte 26.
	constexpr int32 InputReportSize = 64;

	// Output report 0x01 bytes that follow the report id: a placeholder for the packet counter,
	// then four rumble bytes per side at rest.
	constexpr uint8 NeutralOutputHeader[9] = {0x00, 0x00, 0x01, 0x40, 0x40, 0x00, 0x01, 0x40, 0x40};
	constexpr int32 OutputHeaderSize = 9;
	constexpr int32 MaxSubcommandArguments = 0x80;

	// Flash layout.
	namespace Flash
	{
		constexpr uint32 ImuFactoryCalibration = 0x6020; // 12 signed 16-bit words
		constexpr uint8 ImuFactoryCalibrationLength = 24;
		constexpr uint32 StickFactoryCalibration = 0x603D; // two nine-byte stick ranges
		constexpr uint8 StickFactoryCalibrationLength = 18;
		constexpr int32 StickCalibrationFirstByte = 9; // centre, span below, span above: 12-bit pairs
		constexpr uint32 SensorParameters = 0x6080;   // factory motion-sensor offsets
		constexpr uint8 SensorParametersLength = 6;
		constexpr uint32 StickParameters = 0x6086;    // factory stick dead zone and range parameters
		constexpr uint8 StickParametersLength = 18;
		constexpr uint32 StickUserCalibration = 0x8010; // user stick calibration, with its magic words
		constexpr uint8 StickUserCalibrationLength = 22;
		constexpr uint32 ImuUserCalibration = 0x8026;   // user motion-sensor calibration, with its magic word
		constexpr uint8 ImuUserCalibrationLength = 26;
		constexpr int32 FlashReadRequestLength = 5;
	}

	// Motion scaling.
	constexpr int32 AccelSensitivityBase = 0x4000; // 16384 counts per 4 g at factory origin 0
	constexpr int32 GyroSensitivityBase = 0x343B;  // 13371 counts per 936 degrees per second
	constexpr float AccelRange = 39.2f;            // 4 g in m/s^2
	constexpr double GyroRangeRadians = 936.0 * 0.01745329251994; // 936 deg/s in rad/s

	// Stick dead zone: a radial zone of 0.15, then linear to full length at 0.9.
	constexpr float StickDeadZone = 0.15f;
	constexpr float StickDeadZoneScale = 1.3333334f; // 1 / (0.9 - 0.15)

	// Timing.
	constexpr int32 ReplyTimeoutMs = 100;   // a reply normally arrives within a few report periods
	constexpr int32 PollReadTimeoutMs = 20; // one read per poll cycle waits at most this long
	constexpr float PollSleepSeconds = 0.005f; // after each read, so a streaming Joy-Con cannot keep its poll thread spinning

	// Rumble-only report 0x10: nine data bytes after the report id.
	constexpr int32 RumbleDataLength = 9;

	// Reads one signed 16-bit little-endian word.
	inline int16 ReadInt16LE(const uint8* Bytes)
	{
		return static_cast<int16>(static_cast<uint16>(Bytes[0] | (Bytes[1] << 8)));
	}

	// Three bytes carry two 12-bit values: first = b0 + 256 * (b1 & 0x0F), second = 16 * b2 + (b1 >> 4).
	inline void ReadPacked12(const uint8* Bytes, uint16& OutFirst, uint16& OutSecond)
	{
		OutFirst = static_cast<uint16>(Bytes[0] | ((Bytes[1] & 0x0F) << 8));
		OutSecond = static_cast<uint16>((Bytes[2] << 4) | (Bytes[1] >> 4));
	}
}
