// One opened supported HID device, and the Joy-Con kind of it.
#pragma once

#include "CoreMinimal.h"
#include "Containers/TripleBuffer.h"
#include "JoyconProtocol.h"

#include <hidapi/hidapi.h>

#include <atomic>

class FHIDInputPollRunnable;

// Snapshot of one Joy-Con's input. A new state is all zero; it is a plain value.
struct FJoyconState
{
	uint16 Buttons = 0;   // high byte: shared button byte; low byte: the side's own byte
	uint16 StickXRaw = 0; // raw 12-bit readings, not clamped
	uint16 StickYRaw = 0;
	uint8 Battery = 0;        // 0 to 15
	uint8 ConnectionInfo = 0; // 0 to 15
	int16 GyroRaw[3] = {0, 0, 0};
	int16 AccelRaw[3] = {0, 0, 0};
	FVector2D Stick = FVector2D(0.f, 0.f); // dead-zoned, length 0 to 1
	FVector Gyro = FVector(0.f, 0.f, 0.f);  // rad/s
	FVector Accel = FVector(0.f, 0.f, 0.f); // m/s^2
};

// One step of a rumble sequence. EndTime counts from the start of the sequence.
struct FRumbleStep
{
	int32 Value = 0; // clamped to 0..255 when sent
	int32 Slot = 0;  // clamped to 0..3 when sent
	float EndTime = 0.f;
};

// A rumble sequence and its progress; copies never share steps.
struct FRumbleSequence
{
	float Elapsed = 0.f;
	int32 StepIndex = -1; // -1: not started; Steps.Num(): closed
	TArray<FRumbleStep> Steps;
};

// The sequence every new Joy-Con plays, and the boop plays again.
FRumbleSequence MakeGreetingRumbleSequence();

// State of one filter index of FilterAccelerationHack; LastTime 0 means never updated.
struct FFilterState
{
	double LastTime = 0.0;
	FVector LowPass = FVector(0.f, 0.f, 0.f);
	FVector HighPassTracker = FVector(0.f, 0.f, 0.f);
};

// Stick range from flash, in 12-bit units.
struct FJoyconStickCalibration
{
	uint16 XMin = 0;
	uint16 XCenter = 0;
	uint16 XMax = 0;
	uint16 YMin = 0;
	uint16 YCenter = 0;
	uint16 YMax = 0;
};

// What one parse left behind, handed whole from the poll thread to the game thread.
struct FJoyconSnapshot
{
	FJoyconState State;
	double ReportTime = 0.0;
};

// Byte-wise 8-bit to wide conversion used for device paths and keys: bytes of 0x80 or more
// become '?'. A null or empty path gives an empty string.
FString ConvertDevicePath(const char* Path);

// Two upper-case hex digits per byte, no separators.
FString BytesToHexString(const uint8* Data, int32 DataLength);

// Logs a labelled hex dump, 16 bytes a row.
void DumpBytes(const FString& Label, const uint8* Data, int32 DataLength);

class FHIDAdapter
{
public:
	explicit FHIDAdapter(const hid_device_info* DeviceInfo);
	virtual ~FHIDAdapter();

	FHIDAdapter(const FHIDAdapter&) = delete;
	FHIDAdapter& operator=(const FHIDAdapter&) = delete;

	// Set-up, on the game thread, before the poll thread exists.
	virtual void Initialize() {}
	// Runs on the poll thread, from a queued command.
	virtual void Boop() {}
	// One poll step, on the poll thread.
	virtual void Update() {}
	// Game thread, once the poll thread has been joined and the adapter is being let go: queues the
	// release of whatever its last input still holds down.
	virtual void QueueReleaseOfHeldButtons() {}

	// Game thread: true once a read on Device has reported an error (the device went away; its
	// handle never recovers, even if the device comes back under the same path).
	bool HasDeviceFailed() const { return bDeviceFailed.load(std::memory_order_acquire); }

	// Written before the poll thread starts and never after.
	FString DevicePath;
	uint16 VendorId = 0;
	uint16 ProductId = 0;
	FString DeviceKey;
	uint16 ReleaseNumber = 0;
	FString Manufacturer;
	FString Product;
	hid_device* Device = nullptr; // owned; used by the poll thread once it runs
	TSharedPtr<FHIDInputPollRunnable> Poller; // game thread only; the only reference to the runnable

protected:
	// Written by whichever thread reads Device, read by the game thread's rescan.
	std::atomic<bool> bDeviceFailed{false};
};

class FJoyconAdapter : public FHIDAdapter
{
public:
	FJoyconAdapter(const hid_device_info* DeviceInfo, bool bInIsRight);
	virtual ~FJoyconAdapter() override;

	virtual void Initialize() override;
	virtual void Boop() override;
	virtual void Update() override;
	virtual void QueueReleaseOfHeldButtons() override;

	bool ReadReport(int32 TimeoutMs);
	void ParseReport(const uint8* Report, int32 Length);

	bool WriteReport(uint8 ReportId, const uint8* Data, int32 DataLength);
	void SendSubcommand(uint8 SubcommandId, const uint8* SubcommandPacket, int32 SubcommandPacketLength);
	// One output report 0x01: the next packet counter, the neutral rumble data, the subcommand and
	// its arguments (at most 0x80 bytes). Shared by the subcommand sender and every flash-read attempt.
	void WriteSubcommandReport(uint8 SubcommandId, const uint8* Arguments, int32 ArgumentsLength);
	void ReadSpiFlash(uint32 FlashAddress, uint8 FlashLength, uint8* OutData);
	void ReadCalibration();

	void UpdateRumble(float DeltaTime);

	// Game thread: a whole copy of the latest parse's state and its time.
	FJoyconSnapshot GetLatestSnapshot() const;

	// "set-up only" below: written on the game thread before the poll thread starts, only read after.
	bool bIsRight = false; // fixed at construction
	double LastReportTime = 0.0; // written by the parser's thread; the game thread reads the snapshot
	TMap<int32, FFilterState> FilterStates; // game thread only
	FJoyconState PreviousState; // the parser's thread only
	FJoyconState CurrentState;  // the parser's thread only; the game thread reads the snapshot
	int16 ImuCalibration[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; // set-up only
	FJoyconStickCalibration StickCalibration; // set-up only
	int32 PacketCounter = 0; // set-up only: rumble reports carry no counter
	FRumbleSequence RumbleSequence; // set-up, then the poll thread only
	uint8 OutputHeader[JoyconProtocol::OutputHeaderSize]; // never changed after construction
	double LastUpdateTime = 0.0; // the poll thread only

private:
	// Publishes CurrentState and LastReportTime after each parse: written by the parser's thread,
	// read by the game thread. Neither side ever waits.
	mutable TTripleBuffer<FJoyconSnapshot> LatestSnapshot;

	// Once a flash read gives up, the rest of set-up's flash reads are skipped: the Joy-Con is not
	// answering and set-up must not hold the game thread much longer.
	bool bFlashUnresponsive = false;
};

// Converts a float to int32 by truncation toward zero; NaN and values outside the int32 range give
// the most negative int32. PlayJoyconRumble's conversion of its step values.
int32 TruncateToInt32(float Value);
