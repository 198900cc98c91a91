// Virtual Joy-Con: a virtual HID bus that implements hidapi's C functions (hid_init, hid_exit,
// hid_enumerate, hid_free_enumeration, hid_open_path, hid_close, hid_set_nonblocking, hid_write,
// hid_read_timeout, hid_read, hid_error) with hidapi's own declarations and semantics, and a model
// of Joy-Con (L) and Joy-Con (R) behind them. A test tool: product code never includes it.
//
// Two build products from the same sources:
//   VirtualJoycon        static library; test executables link it in place of the system hidapi.
//   VirtualJoyconPreload shared library (libVirtualJoyconPreload.so), LD_PRELOADed into the real host.
//                        It lists the virtual devices first, then forwards to the real hidapi for
//                        real devices, and plays the script named by KESTROVA_VIRTUAL_JOYCONS.
//
// Threads: every function here and every hid_* function may be called from any thread. One mutex
// guards the whole bus; readers block on a condition variable. Nothing throws.
//
// The Joy-Con model:
//   - Input 0x21 (subcommand reply), 49 bytes: 1 timer, 2 battery<<4 | connection, 3 right buttons,
//     4 shared buttons, 5 left buttons, 6-8 left stick, 9-11 right stick, 12 vibrator, 13 ack,
//     14 subcommand answered, 15.. reply data.
//   - Input 0x30, 49 bytes: the same header 1-12, then three identical motion samples at 13-48
//     (accel X, Y, Z, gyro X, Y, Z as little-endian int16).
//   - Output 0x01: 1 packet counter, 2-9 rumble, 10 subcommand, 11.. arguments. Output 0x10: rumble.
//   - Subcommands: 0x02 device info (ack 0x82), 0x03 input mode (0x30 starts streaming, 0x3F stops
//     it), 0x10 flash read (ack 0x90; echoes the 4 address bytes and the length, then the data,
//     truncated to fit 49 bytes), 0x30 player lights, 0x40 IMU, 0x48 vibration, others: plain ACK 0x80.
//   - The OS input buffer is modelled per device: streaming reports accrue by the clock whether or not
//     anyone reads (computed lazily on each call), at most 64 reports are held (oldest dropped), and
//     replies queue behind what is already buffered.
//   - Flash image of 0x80000 bytes, 0xFF by default, with factory calibration at 0x6020 (IMU: zero
//     origins, accel sensitivity 0x4000, gyro sensitivity 0x343B), 0x603D (stick: centre 0x800,
//     spans 0x600 below and above, in bytes 9-17), and blocks at 0x6080, 0x6086, 0x8010, 0x8026.
//
// Script format (KESTROVA_VIRTUAL_JOYCONS names the file; the lead may copy this block to the README):
//   # comment lines and blank lines are ignored; a '#' also starts a comment after the fields
//   <seconds>  joycon     <left|right> <path>      plug in a Joy-Con of that side under that path
//   <seconds>  press      <left|right> <mask>      set bits of the button word
//   <seconds>  release    <left|right> <mask>      clear bits of the button word
//   <seconds>  buttons    <left|right> <word>      set the whole button word
//   <seconds>  stick      <left|right> <x> <y>     the side's own stick, raw 12-bit values
//   <seconds>  motion     <left|right> <ax> <ay> <az> <gx> <gy> <gz>   signed 16-bit values
//   <seconds>  battery    <left|right> <0..15>
//   <seconds>  connection <left|right> <0..15>
//   <seconds>  unplug     <left|right>
//   <seconds>  replug     <left|right>             a fresh device under the same path
// Seconds count from library load (decimal, e.g. 2.5, at most 1e9). Numbers are decimal or 0x-hex.
// Actions run in time order (lines with equal times in file order); those at time 0 run before the
// host's main().
// The word of press/release/buttons is the button word as the plug-in reads it: high byte = report
// byte 4, low byte = byte 3 on the right Joy-Con, byte 5 on the left one. Each side needs a `joycon`
// line at or before its first other action.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace VirtualHid
{
using FClock = std::chrono::steady_clock;
using FMilliseconds = std::chrono::milliseconds;

// Generous default for every wait: long enough for a loaded CI machine, short enough to fail a test.
inline constexpr FMilliseconds DefaultWaitTimeout{10000};

inline constexpr uint16_t NintendoVendorId = 0x057E;
inline constexpr uint16_t JoyconLeftProductId = 0x2006;
inline constexpr uint16_t JoyconRightProductId = 0x2007;
inline constexpr size_t InputReportLength = 49;
inline constexpr size_t InputBufferCapacity = 64;
inline constexpr size_t FlashSize = 0x80000;

// Identifies one device added to the bus; stays valid across unplug and replug until Reset().
using FDeviceId = int32_t;
inline constexpr FDeviceId InvalidDeviceId = -1;

enum class EDeviceKind : uint8_t
{
	JoyconLeft,
	JoyconRight,
	Foreign, // any vendor/product; never answers output reports
};

// What enumeration shows for a device. Absent strings/paths are null pointers in hid_device_info.
struct FDeviceDesc
{
	EDeviceKind Kind = EDeviceKind::Foreign;
	std::optional<std::string> Path; // may hold any bytes, including >= 0x80
	uint16_t VendorId = 0;
	uint16_t ProductId = 0;
	std::optional<std::wstring> SerialNumber;
	std::optional<std::wstring> Manufacturer;
	std::optional<std::wstring> Product;
	uint16_t ReleaseNumber = 0;
	uint16_t UsagePage = 0;
	uint16_t Usage = 0;
	int InterfaceNumber = -1;

	// Joy-Con of that side with Nintendo's ids and strings ("Nintendo", "Wireless Gamepad").
	static FDeviceDesc JoyconLeft(std::optional<std::string> Path);
	static FDeviceDesc JoyconRight(std::optional<std::string> Path);
	static FDeviceDesc ForeignDevice(uint16_t VendorId, uint16_t ProductId, std::optional<std::string> Path);
};

enum class EReplyMode : uint8_t
{
	Normal,  // ACK reply queued at once
	Silent,  // no reply at all
	Late,    // the normal reply enters the input buffer DelayMs after the write
	Nack,    // the normal reply with bit 7 of the ack byte cleared
	Garbage, // 49 random bytes whose first byte is GarbageFirstByte
};

struct FReplyBehaviour
{
	EReplyMode Mode = EReplyMode::Normal;
	int DelayMs = 0;               // Late only
	uint8_t GarbageFirstByte = 0x21; // Garbage only
};

struct FMotionSample
{
	int16_t Accel[3] = {0, 0, 0};
	int16_t Gyro[3] = {0, 0, 0};
};

// One output report as the device received it through hid_write.
struct FOutputRecord
{
	std::vector<uint8_t> Bytes; // report id first
	FClock::time_point Time;
};

// One hid_close on a handle of a device.
struct FCloseEvent
{
	FDeviceId Device = InvalidDeviceId;
	uint64_t Handle = 0;        // the handle's serial number, in open order from 1 after each Reset()
	bool bReadInFlight = false; // another thread was inside hid_read(_timeout) on this handle
};

class FVirtualHidBus
{
public:
	// Forgets every device, handle state, knob, counter and record. Handles still open fail afterwards.
	void Reset();

	// hid_init / hid_exit bookkeeping. hid_init returns the set result (0 by default).
	int InitCalls() const;
	int ExitCalls() const;
	void SetInitResult(int Result);

	// Plugs a device in (appended to the enumeration order). Returns its id.
	FDeviceId AddDevice(const FDeviceDesc& Desc);
	// Unplugs: gone from enumeration, open handles fail reads and writes with -1. False if unknown.
	bool Unplug(FDeviceId Device);
	// Plugs an unplugged (or present) device in again as a freshly connected device: runtime state
	// (buttons, sticks, motion, battery, streaming, input buffer, timer) is new; flash, MAC, knobs and
	// records are kept. Handles from before stay failed. NewPath replaces the path when given.
	bool Replug(FDeviceId Device);
	bool Replug(FDeviceId Device, std::optional<std::string> NewPath);
	bool IsPlugged(FDeviceId Device) const;

	// hid_open_path returns null for this device while set.
	void SetOpenFails(FDeviceId Device, bool bFails);
	// hid_write returns -1 (and records nothing) while set.
	void SetWritesFail(FDeviceId Device, bool bFails);
	// The next Count reads on this device's handles return -1 at once; the handles stay usable.
	void FailReads(FDeviceId Device, int Count);
	// The next Count calls of hid_enumerate return null, as a failed enumeration does.
	void FailEnumerations(int Count);
	// The device is left out of the next Count enumerations, as a back end leaves out an interface
	// it could not open at that moment; it stays plugged and its handles keep working.
	void HideFromEnumerations(FDeviceId Device, int Count);

	// Input state, carried by every later 0x21/0x30 report.
	void SetButtonBytes(FDeviceId Device, uint8_t Right, uint8_t Shared, uint8_t Left);
	// The button word as the plug-in reads it: high byte -> byte 4, low byte -> byte 3 (right Joy-Con)
	// or byte 5 (left Joy-Con).
	void SetButtons(FDeviceId Device, uint16_t Word);
	void Press(FDeviceId Device, uint16_t Mask);
	void Release(FDeviceId Device, uint16_t Mask);
	uint16_t Buttons(FDeviceId Device) const;
	void SetLeftStick(FDeviceId Device, uint16_t X, uint16_t Y);  // 12-bit raw, bytes 6-8
	void SetRightStick(FDeviceId Device, uint16_t X, uint16_t Y); // 12-bit raw, bytes 9-11
	void SetOwnStick(FDeviceId Device, uint16_t X, uint16_t Y);   // the stick of the device's side
	void SetMotion(FDeviceId Device, const FMotionSample& Sample);
	void SetBattery(FDeviceId Device, uint8_t Nibble);    // default 8
	void SetConnection(FDeviceId Device, uint8_t Nibble); // default 0x0E
	void SetMac(FDeviceId Device, const uint8_t (&Mac)[6]);
	void SetStreamPeriod(FDeviceId Device, FMilliseconds Period); // default 15 ms
	void StartStreaming(FDeviceId Device);
	void StopStreaming(FDeviceId Device);
	bool IsStreaming(FDeviceId Device) const;

	// Flash image access; bytes outside the image read as 0xFF and are not written.
	std::vector<uint8_t> ReadFlash(FDeviceId Device, uint32_t Address, size_t Length) const;
	void WriteFlash(FDeviceId Device, uint32_t Address, const std::vector<uint8_t>& Bytes);

	// Input buffer: an exact report (report id first) queued behind what is buffered; or emptied.
	void InjectReport(FDeviceId Device, const uint8_t* Bytes, size_t Length);
	void InjectReport(FDeviceId Device, const std::vector<uint8_t>& Bytes);
	void ClearInput(FDeviceId Device);
	size_t BufferedReports(FDeviceId Device) const;

	// Reply behaviour for one subcommand (takes precedence) or for all of them.
	void SetReplyBehaviour(FDeviceId Device, uint8_t Subcommand, const FReplyBehaviour& Behaviour);
	void SetReplyBehaviourForAll(FDeviceId Device, const FReplyBehaviour& Behaviour);
	void ClearReplyBehaviours(FDeviceId Device);

	// Observation.
	std::vector<FOutputRecord> Outputs(FDeviceId Device) const;
	std::vector<FOutputRecord> OutputsWithId(FDeviceId Device, uint8_t ReportId) const;
	std::vector<FOutputRecord> SubcommandOutputs(FDeviceId Device) const; // report 0x01
	std::vector<FOutputRecord> RumbleOutputs(FDeviceId Device) const;     // report 0x10
	int ReadCalls(FDeviceId Device) const;       // hid_read/hid_read_timeout calls on its handles
	int ReportsDelivered(FDeviceId Device) const; // reads that returned a report
	bool ReadInFlight(FDeviceId Device) const;   // a thread is inside a read on one of its handles
	int OpenHandles(FDeviceId Device) const;
	int OpenHandles() const;                     // over the whole bus
	std::vector<FCloseEvent> CloseEvents() const; // in close order

	// Waits without fixed sleeps; each returns false when the timeout passed first.
	bool WaitForOutputs(FDeviceId Device, size_t Count, FMilliseconds Timeout = DefaultWaitTimeout) const;
	bool WaitForOutputs(FDeviceId Device, const std::function<bool(const std::vector<FOutputRecord>&)>& Predicate,
		FMilliseconds Timeout = DefaultWaitTimeout) const;
	// Until a 0x30 report made after this call (so carrying the state set before it) has been read.
	// Streaming must be on for it to come.
	bool WaitForStreamReportConsumed(FDeviceId Device, FMilliseconds Timeout = DefaultWaitTimeout) const;
	bool WaitForReadInFlight(FDeviceId Device, FMilliseconds Timeout = DefaultWaitTimeout) const;
};

// The one bus of the process (never destroyed, so hid_* calls from static destructors stay safe).
FVirtualHidBus& Bus();

// ---- Script ----

enum class EScriptAction : uint8_t
{
	Joycon,
	Press,
	Release,
	Buttons,
	Stick,
	Motion,
	Battery,
	Connection,
	Unplug,
	Replug,
};

struct FScriptStep
{
	double Seconds = 0.0;
	EScriptAction Action = EScriptAction::Joycon;
	bool bRight = false;
	std::string Path;          // Joycon
	int32_t Values[6] = {};    // Press/Release/Buttons: [0]; Stick: [0],[1]; Motion: all six; Battery/Connection: [0]
	int Line = 0;              // 1-based line in the script text
};

struct FScriptParseResult
{
	bool bOk = false;
	std::vector<FScriptStep> Steps; // sorted by time, stable
	std::string Error;              // "line N: ..." when !bOk
};

FScriptParseResult ParseScript(std::string_view Text);

// Plays steps on the bus: each step at its time after Start, waiting on a condition variable until
// Stop() or destruction. Steps due at or before the start run inside Start() itself.
class FScriptPlayer
{
public:
	FScriptPlayer();
	~FScriptPlayer();
	FScriptPlayer(const FScriptPlayer&) = delete;
	FScriptPlayer& operator=(const FScriptPlayer&) = delete;

	void Start(std::vector<FScriptStep> Steps);
	void Stop();
	// Until every step has run (or Stop()).
	bool WaitUntilDone(FMilliseconds Timeout = DefaultWaitTimeout) const;
	// The device created by the side's `joycon` step, or InvalidDeviceId.
	FDeviceId DeviceOf(bool bRight) const;

	struct FState; // defined by the implementation

private:
	FState* State;
};
} // namespace VirtualHid
