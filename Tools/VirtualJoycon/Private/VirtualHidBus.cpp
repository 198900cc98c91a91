// The virtual bus and its Joy-Con model, plus the hidapi C functions on top of them.
//
// All state lives in one FBusCore guarded by one mutex; readers block on its condition variable and
// every change notifies it. Devices are shared so that a reader blocked inside hid_read_timeout keeps
// its device alive across Reset(). Handles (hid_device_) are never freed: a handle used after close or
// after Reset() is still a valid address and simply fails.
#include "VirtualJoycon.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <unordered_set>

#if defined(VIRTUALJOYCON_PRELOAD)
#include <dlfcn.h>
#endif

using namespace VirtualHid;

// One opened handle, either on a virtual device (Device and Generation set) or, in the preload
// build, wrapping a real handle (Real set). Fields are read and written under the bus mutex.
struct hid_device_
{
	uint64_t Serial = 0;
	FDeviceId Device = InvalidDeviceId;
	// Copy of the device's generation at open time. A replug raises the device's number, so
	// handles from before it no longer match and fail as disconnected.
	uint32_t Generation = 0;
	bool bOpen = true;
	bool bNonBlocking = false;
	// Counted per handle as well as per device, so that hid_close can record whether a read was
	// still running on this very handle.
	int ReadersInFlight = 0;
	// Points at one of the static messages below or is null, so hid_error can return it without
	// copying or freeing anything.
	const wchar_t* LastError = nullptr;
	hid_device* Real = nullptr; // preload only: the real hidapi's handle this one forwards to
};

namespace
{
// Wire facts of the modelled Joy-Con (hardware values).
constexpr uint8_t ReportSubcommand = 0x01;
constexpr uint8_t ReportRumble = 0x10;
constexpr uint8_t ReportReply = 0x21;
constexpr uint8_t ReportFull = 0x30;
// In a subcommand output report byte 10 is the subcommand and its arguments start at byte 11. A
// report of 11 bytes is therefore valid and simply has no arguments.
constexpr size_t OutputSubcommandOffset = 10;
constexpr size_t OutputArgsOffset = 11;
constexpr size_t ReplyAckOffset = 13;
constexpr size_t ReplySubcommandOffset = 14;
constexpr size_t ReplyDataOffset = 15;
constexpr size_t MotionOffset = 13;
// Three accelerometer and three gyro values of two bytes each. Three samples from offset 13 fill
// bytes 13 to 48, so InputReportLength must be at least 49.
constexpr size_t MotionSampleSize = 12;

constexpr uint8_t SubDeviceInfo = 0x02;
constexpr uint8_t SubInputMode = 0x03;
constexpr uint8_t SubFlashRead = 0x10;
constexpr uint8_t SubPlayerLights = 0x30;
constexpr uint8_t SubImu = 0x40;
constexpr uint8_t SubVibration = 0x48;

constexpr uint8_t AckPlain = 0x80;
constexpr uint8_t AckDeviceInfo = 0x82;
constexpr uint8_t AckFlash = 0x90;

constexpr uint8_t InputModeFull = 0x30;
constexpr uint8_t InputModeSimple = 0x3F;

constexpr uint8_t FirmwareMajor = 0x03;
constexpr uint8_t FirmwareMinor = 0x48;

const wchar_t* const ErrorDisconnected = L"device disconnected";
const wchar_t* const ErrorClosed = L"handle closed or unknown";
const wchar_t* const ErrorWriteFailed = L"write failed";
const wchar_t* const ErrorReadFailed = L"read failed";
const wchar_t* const ErrorBadArgument = L"invalid argument";

// Runtime state of a connected device; a replug starts a fresh one.
struct FModel
{
	uint8_t ButtonsRight = 0;
	uint8_t ButtonsShared = 0;
	uint8_t ButtonsLeft = 0;
	// Stick axes are 12 bits wide (0 to 0xFFF), so 0x800 is the middle and a fresh device reports
	// centred sticks.
	uint16_t LeftX = 0x800, LeftY = 0x800, RightX = 0x800, RightY = 0x800;
	FMotionSample Motion;
	uint8_t Battery = 8;
	uint8_t Connection = 0x0E;
	uint8_t Timer = 0;
	uint8_t PlayerLights = 0;
	bool bImu = false;
	bool bVibration = false;
	bool bStreaming = false;
	FClock::time_point NextStreamTime;
};

// A report waiting in the input buffer. StreamSequence is 0 for replies and injected reports,
// which lets a reader tell which deliveries count as stream progress.
struct FBuffered
{
	std::vector<uint8_t> Bytes;
	uint64_t StreamSequence = 0; // > 0 for streamed 0x30 reports
};

// A late reply: its header is built when it enters the buffer.
struct FPendingReply
{
	FClock::time_point Time;
	std::vector<uint8_t> Bytes;
};

// Everything known about one virtual device, guarded by the bus mutex. Replug() renews the model,
// the buffer and the pending replies, while flash, reply behaviours, recorded outputs and counters
// survive it.
struct FDevice
{
	FDeviceId Id = InvalidDeviceId;
	FDeviceDesc Desc;
	bool bPlugged = true;
	// Needed besides removal from the device list: a reader that is already blocked holds its own
	// shared pointer and would otherwise not notice that Reset() dropped the device.
	bool bRemoved = false; // by Reset()
	uint32_t Generation = 1;
	bool bOpenFails = false;
	bool bWritesFail = false;
	int ReadsToFail = 0;
	int EnumerationsToSkip = 0;
	// The last byte is replaced with the low byte of the device id in AddDevice, so id 3 gets 98
	// B6 E9 00 00 03.
	uint8_t Mac[6] = {0x98, 0xB6, 0xE9, 0x00, 0x00, 0x00};
	std::vector<uint8_t> Flash;
	std::optional<FReplyBehaviour> AllBehaviour;
	std::map<uint8_t, FReplyBehaviour> SubcommandBehaviour;
	FClock::duration Period = FMilliseconds(15);
	FModel Model;
	std::deque<FBuffered> Buffer;
	std::vector<FPendingReply> Pending; // ordered by time
	// Number of the newest streamed report, including those skipped in Advance(). StreamConsumed
	// is the highest such number a reader has received; WaitForStreamReportConsumed compares the
	// two.
	uint64_t StreamGenerated = 0;
	uint64_t StreamConsumed = 0;
	std::vector<FOutputRecord> Outputs;
	int ReadCalls = 0;
	int Delivered = 0;
	int ReadersInFlight = 0;
	int OpenHandles = 0;
	std::mt19937 Random; // garbage replies; keyed by the device id

	bool IsJoycon() const { return Desc.Kind != EDeviceKind::Foreign; }
	bool IsRight() const { return Desc.Kind == EDeviceKind::JoyconRight; }
};
using FDevicePtr = std::shared_ptr<FDevice>;

// Writes two bytes, low byte first: -2 becomes 0xFFFE and is stored as FE FF.
void PutLe16(uint8_t* Out, int16_t Value)
{
	const uint16_t U = static_cast<uint16_t>(Value);
	Out[0] = static_cast<uint8_t>(U & 0xFF);
	Out[1] = static_cast<uint8_t>(U >> 8);
}

// Packs two 12-bit values into three bytes, with the middle byte shared: its low half holds the
// top of X, its high half the bottom of Y. X = 0x123 and Y = 0x456 give 23 61 45.
void PutStick(uint8_t* Out, uint16_t X, uint16_t Y)
{
	Out[0] = static_cast<uint8_t>(X & 0xFF);
	Out[1] = static_cast<uint8_t>(((X >> 8) & 0x0F) | ((Y & 0x0F) << 4));
	Out[2] = static_cast<uint8_t>((Y >> 4) & 0xFF);
}

// Same 12-bit packing as PutStick, written into the flash image at At. The pair 0x600, 0x600 is
// stored as 00 06 60. The caller must make sure that At + 2 lies inside the image.
void PutStickCalibration(std::vector<uint8_t>& Flash, uint32_t At, uint16_t V1, uint16_t V2)
{
	Flash[At] = static_cast<uint8_t>(V1 & 0xFF);
	Flash[At + 1] = static_cast<uint8_t>(((V1 >> 8) & 0x0F) | ((V2 & 0x0F) << 4));
	Flash[At + 2] = static_cast<uint8_t>((V2 >> 4) & 0xFF);
}

// Builds the flash image a new device starts with: erased bytes (0xFF) everywhere, then the
// calibration areas written over them. FlashSize must reach at least 0x6098, the end of the last
// area filled here.
std::vector<uint8_t> DefaultFlash()
{
	std::vector<uint8_t> Flash(FlashSize, 0xFF);
	// 0x6020: IMU factory calibration, 12 LE int16: accel origin, accel sensitivity, gyro origin, gyro sensitivity.
	const int16_t Imu[12] = {0, 0, 0, 0x4000, 0x4000, 0x4000, 0, 0, 0, 0x343B, 0x343B, 0x343B};
	for (int I = 0; I < 12; ++I)
	{
		PutLe16(&Flash[0x6020 + 2 * I], Imu[I]);
	}
	// 0x603D: stick factory calibration; bytes 9-17 hold centre, span below, span above.
	std::fill_n(Flash.begin() + 0x603D, 18, uint8_t{0});
	PutStickCalibration(Flash, 0x603D + 9, 0x800, 0x800);
	PutStickCalibration(Flash, 0x603D + 12, 0x600, 0x600);
	PutStickCalibration(Flash, 0x603D + 15, 0x600, 0x600);
	// 0x6080 (6), 0x6086 (18): sensor and stick parameters; zeros are a valid neutral image.
	std::fill_n(Flash.begin() + 0x6080, 6 + 18, uint8_t{0});
	// 0x8010 (22), 0x8026 (26): user calibration areas; 0xFF means "no user calibration".
	return Flash;
}

struct FBusCore
{
	mutable std::mutex Mutex;
	mutable std::condition_variable Changed;
	std::vector<FDevicePtr> Devices; // add order
	// Not reset by Reset(), so an id is not handed out twice and a handle from before a Reset()
	// cannot match a device added after it.
	FDeviceId NextId = 1;
	uint64_t NextHandleSerial = 1;
	std::vector<std::unique_ptr<hid_device_>> Handles; // every handle ever made; never freed
	// Same handles as in Handles, for fast lookup by address.
	std::unordered_set<const hid_device_*> KnownHandles;
	std::vector<FCloseEvent> CloseEvents;
	int InitCalls = 0;
	int ExitCalls = 0;
	int InitResult = 0;
	int EnumerationsToFail = 0;
	std::unordered_set<const hid_device_info*> VirtualInfos; // enumeration nodes made here

	FDevicePtr Find(FDeviceId Id) const
	{
		for (const FDevicePtr& D : Devices)
		{
			if (D->Id == Id)
			{
				return D;
			}
		}
		return nullptr;
	}

	// Looks the pointer up by address without dereferencing it, so an arbitrary pointer can be
	// checked. It also accepts closed handles, since those stay registered, so callers still have
	// to look at bOpen.
	hid_device_* Validate(hid_device* Dev) const
	{
		if (Dev == nullptr || KnownHandles.count(Dev) == 0)
		{
			return nullptr;
		}
		return Dev;
	}
};

FBusCore& Core()
{
	// Never destroyed: hid_* calls from static destructors and detached threads stay safe.
	static FBusCore* const Instance = new FBusCore;
	return *Instance;
}

// The single test for whether a handle can still do I/O. It takes the device as a possibly null
// pointer because Find() returns null after a Reset(). Readers repeat it after each wait, since
// any of these conditions can change while they sleep.
bool IsAlive(const hid_device_& Handle, const FDevice* Device)
{
	return Device != nullptr && Handle.bOpen && !Device->bRemoved && Device->bPlugged &&
		Handle.Generation == Device->Generation;
}

void PushReport(FDevice& D, std::vector<uint8_t> Bytes, uint64_t StreamSequence)
{
	// The OS keeps a bounded buffer per device and drops the oldest report when it is full.
	if (D.Buffer.size() >= InputBufferCapacity)
	{
		D.Buffer.pop_front();
	}
	D.Buffer.push_back(FBuffered{std::move(Bytes), StreamSequence});
}

// Fills bytes 1 to 12, which full reports and subcommand replies share, from the current model.
// The caller sets byte 0 and the payload from byte 13 on. Each call uses up one timer value, so
// call it exactly once per report, at the moment the report enters the buffer.
void FillHeader(FDevice& D, std::vector<uint8_t>& R)
{
	FModel& M = D.Model;
	// The timer is a single byte and wraps from 255 to 0.
	R[1] = M.Timer++;
	// Battery in the high half, connection in the low half: the defaults 8 and 0x0E give 0x8E.
	R[2] = static_cast<uint8_t>(((M.Battery & 0x0F) << 4) | (M.Connection & 0x0F));
	R[3] = M.ButtonsRight;
	R[4] = M.ButtonsShared;
	R[5] = M.ButtonsLeft;
	PutStick(&R[6], M.LeftX, M.LeftY);
	PutStick(&R[9], M.RightX, M.RightY);
	R[12] = 0x00;
}

std::vector<uint8_t> MakeStreamReport(FDevice& D)
{
	std::vector<uint8_t> R(InputReportLength, 0);
	R[0] = ReportFull;
	FillHeader(D, R);
	// The model holds one motion sample, which is repeated in all three slots of the report.
	for (size_t Sample = 0; Sample < 3; ++Sample)
	{
		uint8_t* Out = &R[MotionOffset + Sample * MotionSampleSize];
		for (int Axis = 0; Axis < 3; ++Axis)
		{
			PutLe16(Out + 2 * Axis, D.Model.Motion.Accel[Axis]);
			PutLe16(Out + 6 + 2 * Axis, D.Model.Motion.Gyro[Axis]);
		}
	}
	return R;
}

// Brings the input buffer up to Now: streamed reports and late replies enter it in time order.
void Advance(FDevice& D, FClock::time_point Now)
{
	// Time stands still for an unplugged or removed device: nothing enters its buffer.
	if (!D.bPlugged || D.bRemoved)
	{
		return;
	}
	for (;;)
	{
		// The largest time point stands for "nothing scheduled", so the comparisons below need no
		// special cases for an idle stream or an empty reply list.
		const FClock::time_point Never = FClock::time_point::max();
		const FClock::time_point StreamAt = D.Model.bStreaming ? D.Model.NextStreamTime : Never;
		const FClock::time_point ReplyAt = D.Pending.empty() ? Never : D.Pending.front().Time;
		if (std::min(StreamAt, ReplyAt) > Now)
		{
			return;
		}
		// On equal times the reply goes first. The header is built only now, so it carries the
		// timer, buttons and sticks of this moment, not those of the write that asked for it.
		if (ReplyAt <= StreamAt)
		{
			std::vector<uint8_t> Bytes = std::move(D.Pending.front().Bytes);
			D.Pending.erase(D.Pending.begin());
			FillHeader(D, Bytes);
			PushReport(D, std::move(Bytes), 0);
			continue;
		}
		// Far behind (nobody read for a long time): skip the reports that the buffer would drop anyway,
		// together with everything buffered before them.
		const auto Behind = (std::min(Now, ReplyAt) - StreamAt) / D.Period;
		if (Behind > static_cast<long>(InputBufferCapacity) * 2)
		{
			// Leaves just enough reports to fill the buffer. With a capacity of 30 and 100 periods
			// behind, 70 are skipped; the 31 still due (periods 70 to 100) are then generated one
			// by one.
			const auto Skip = Behind - static_cast<long>(InputBufferCapacity);
			D.Buffer.clear();
			D.Model.NextStreamTime += Skip * D.Period;
			// The timer and the sequence number move on as if the skipped reports had been built,
			// so a reader sees the same gap as after an ordinary buffer overflow.
			D.Model.Timer = static_cast<uint8_t>(D.Model.Timer + Skip);
			D.StreamGenerated += static_cast<uint64_t>(Skip);
			continue;
		}
		PushReport(D, MakeStreamReport(D), ++D.StreamGenerated);
		D.Model.NextStreamTime += D.Period;
	}
}

// Earliest time at which Advance() would add a report, or the largest time point if nothing is
// scheduled. A blocked reader uses it to decide when to wake without a notification.
FClock::time_point NextEventTime(const FDevice& D)
{
	FClock::time_point T = FClock::time_point::max();
	if (D.Model.bStreaming)
	{
		T = D.Model.NextStreamTime;
	}
	if (!D.Pending.empty())
	{
		T = std::min(T, D.Pending.front().Time);
	}
	return T;
}

// Does nothing when already streaming, so a repeated request does not shift the schedule. The
// first report is due one full period after Now. The caller must hold the bus mutex.
void StartStreamingLocked(FDevice& D, FClock::time_point Now)
{
	if (!D.Model.bStreaming)
	{
		D.Model.bStreaming = true;
		D.Model.NextStreamTime = Now + D.Period;
	}
}

// A behaviour set for this subcommand wins over the one set for all, and a default-constructed
// behaviour applies when neither exists. The reference may point into the device, so use it only
// while the bus mutex is held.
const FReplyBehaviour& BehaviourFor(const FDevice& D, uint8_t Subcommand)
{
	static const FReplyBehaviour Normal;
	const auto It = D.SubcommandBehaviour.find(Subcommand);
	if (It != D.SubcommandBehaviour.end())
	{
		return It->second;
	}
	return D.AllBehaviour ? *D.AllBehaviour : Normal;
}

// Handles one subcommand in two stages: first it applies the effect and collects the reply data,
// then it shapes the reply by the configured behaviour. The effect therefore happens even when the
// reply is silenced, refused, delayed or garbled.
void AnswerSubcommand(FDevice& D, const uint8_t* Args, size_t ArgCount, uint8_t Subcommand, FClock::time_point Now)
{
	// Arguments beyond the end of the report read as 0, so short writes need no separate checks.
	auto Arg = [&](size_t I) -> uint8_t { return I < ArgCount ? Args[I] : 0; };
	uint8_t Ack = AckPlain;
	std::vector<uint8_t> Data;
	switch (Subcommand)
	{
	case SubDeviceInfo:
		Ack = AckDeviceInfo;
		Data = {FirmwareMajor, FirmwareMinor, static_cast<uint8_t>(D.IsRight() ? 2 : 1), 0x02};
		Data.insert(Data.end(), std::begin(D.Mac), std::end(D.Mac));
		Data.push_back(0x01);
		Data.push_back(0x01);
		break;
	case SubInputMode:
		if (Arg(0) == InputModeFull)
		{
			// Started before the reply is queued, but the first stream report is a period away, so
			// an undelayed reply enters the buffer first.
			StartStreamingLocked(D, Now);
		}
		else if (Arg(0) == InputModeSimple)
		{
			D.Model.bStreaming = false;
		}
		break;
	case SubFlashRead:
	{
		Ack = AckFlash;
		// The address is four bytes, low byte first: 20 60 00 00 means 0x6020.
		const uint32_t Address = static_cast<uint32_t>(Arg(0)) | (static_cast<uint32_t>(Arg(1)) << 8) |
			(static_cast<uint32_t>(Arg(2)) << 16) | (static_cast<uint32_t>(Arg(3)) << 24);
		const size_t Wanted = Arg(4);
		// The reply echoes the address and the length before the flash bytes, so a reader can
		// match it to its request. The echoed length is the requested one, even if fewer bytes
		// fit.
		Data = {Arg(0), Arg(1), Arg(2), Arg(3), Arg(4)};
		const size_t Room = InputReportLength - ReplyDataOffset - Data.size();
		for (size_t I = 0; I < std::min(Wanted, Room); ++I)
		{
			// 64-bit arithmetic keeps an address near 0xFFFFFFFF from wrapping round to the start
			// of flash. Bytes past the end read as 0xFF, like erased flash.
			const uint64_t At = static_cast<uint64_t>(Address) + I;
			Data.push_back(At < D.Flash.size() ? D.Flash[At] : 0xFF);
		}
		break;
	}
	case SubPlayerLights:
		D.Model.PlayerLights = Arg(0);
		break;
	case SubImu:
		D.Model.bImu = Arg(0) != 0;
		break;
	case SubVibration:
		D.Model.bVibration = Arg(0) != 0;
		break;
	default:
		break;
	}

	const FReplyBehaviour& Behaviour = BehaviourFor(D, Subcommand);
	if (Behaviour.Mode == EReplyMode::Silent)
	{
		return;
	}
	std::vector<uint8_t> Reply(InputReportLength, 0);
	if (Behaviour.Mode == EReplyMode::Garbage)
	{
		std::uniform_int_distribution<int> Byte(0, 255);
		for (uint8_t& B : Reply)
		{
			B = static_cast<uint8_t>(Byte(D.Random));
		}
		// Only the report id is chosen; the rest is random. The header is not built, so the
		// model's timer does not move.
		Reply[0] = Behaviour.GarbageFirstByte;
		PushReport(D, std::move(Reply), 0);
		return;
	}
	Reply[0] = ReportReply;
	// Clearing the top bit turns an acknowledgement into a refusal: 0x80 becomes 0x00 and 0x90
	// becomes 0x10.
	Reply[ReplyAckOffset] = Behaviour.Mode == EReplyMode::Nack ? static_cast<uint8_t>(Ack & 0x7F) : Ack;
	Reply[ReplySubcommandOffset] = Subcommand;
	std::copy(Data.begin(), Data.end(), Reply.begin() + ReplyDataOffset);
	if (Behaviour.Mode == EReplyMode::Late)
	{
		FPendingReply Late{Now + FMilliseconds(std::max(0, Behaviour.DelayMs)), std::move(Reply)};
		// upper_bound inserts behind replies with the same time, so equal delays keep the order of
		// the requests. Advance() relies on the list being sorted, as it looks only at the front.
		const auto At = std::upper_bound(D.Pending.begin(), D.Pending.end(), Late.Time,
			[](FClock::time_point T, const FPendingReply& P) { return T < P.Time; });
		D.Pending.insert(At, std::move(Late));
		return;
	}
	FillHeader(D, Reply);
	PushReport(D, std::move(Reply), 0);
}

// An absent string becomes a null pointer, an empty one an allocated empty string. calloc supplies
// the terminator by zeroing the extra element, and FreeInfo releases the copy with free, so the
// two must stay a matching pair.
wchar_t* CopyWide(const std::optional<std::wstring>& S)
{
	if (!S)
	{
		return nullptr;
	}
	wchar_t* Out = static_cast<wchar_t*>(std::calloc(S->size() + 1, sizeof(wchar_t)));
	if (Out != nullptr)
	{
		std::wmemcpy(Out, S->c_str(), S->size());
	}
	return Out;
}

char* CopyNarrow(const std::optional<std::string>& S)
{
	if (!S)
	{
		return nullptr;
	}
	char* Out = static_cast<char*>(std::calloc(S->size() + 1, 1));
	if (Out != nullptr)
	{
		std::memcpy(Out, S->data(), S->size());
	}
	return Out;
}

void FreeInfo(hid_device_info* Info)
{
	std::free(Info->path);
	std::free(Info->serial_number);
	std::free(Info->manufacturer_string);
	std::free(Info->product_string);
	std::free(Info);
}

// The button word as the plug-in reads it: high byte = shared buttons, low byte = the side's own.
uint16_t ButtonWord(const FDevice& D)
{
	const uint8_t Low = D.IsRight() ? D.Model.ButtonsRight : D.Model.ButtonsLeft;
	return static_cast<uint16_t>((D.Model.ButtonsShared << 8) | Low);
}

void SetButtonWord(FDevice& D, uint16_t Word)
{
	D.Model.ButtonsShared = static_cast<uint8_t>(Word >> 8);
	(D.IsRight() ? D.Model.ButtonsRight : D.Model.ButtonsLeft) = static_cast<uint8_t>(Word & 0xFF);
}

// Runs F on the device under the lock, after bringing its buffer up to now; wakes waiters after.
template <typename TFunc>
void WithDevice(FDeviceId Id, TFunc&& F)
{
	// F runs with the bus mutex held, and the mutex is not recursive, so F must not call a bus
	// method or a hid_* function. An unknown id returns without running F.
	FBusCore& C = Core();
	{
		std::lock_guard<std::mutex> Lock(C.Mutex);
		const FDevicePtr D = C.Find(Id);
		if (!D)
		{
			return;
		}
		// Must come before F: reports that were already due are built from the old state, so a
		// change shows up only in reports due after it.
		Advance(*D, FClock::now());
		F(*D);
	}
	C.Changed.notify_all();
}

template <typename TResult, typename TFunc>
TResult ReadDevice(FDeviceId Id, TResult Fallback, TFunc&& F)
{
	// Read-only counterpart of WithDevice: it neither advances the buffer nor wakes anyone, and
	// returns Fallback for an unknown id. F runs under the mutex here too.
	FBusCore& C = Core();
	std::lock_guard<std::mutex> Lock(C.Mutex);
	const FDevicePtr D = C.Find(Id);
	return D ? F(*D) : Fallback;
}

// Waits until Done holds and returns false on a timeout or an unknown id. Done is checked under
// the mutex at the start and after each notification, so a change that should end the wait has to
// notify Changed. The local shared pointer keeps the device valid if Reset() runs meanwhile.
bool WaitOn(FDeviceId Id, FMilliseconds Timeout, const std::function<bool(FDevice&)>& Done)
{
	FBusCore& C = Core();
	std::unique_lock<std::mutex> Lock(C.Mutex);
	const FDevicePtr D = C.Find(Id);
	if (!D)
	{
		return false;
	}
	return C.Changed.wait_for(Lock, Timeout, [&] { return Done(*D); });
}

#if defined(VIRTUALJOYCON_PRELOAD)
// The system hidapi behind us, found in the libraries loaded after this one.
struct FRealHidApi
{
	int (*Init)() = nullptr;
	int (*Exit)() = nullptr;
	hid_device_info* (*Enumerate)(unsigned short, unsigned short) = nullptr;
	void (*FreeEnumeration)(hid_device_info*) = nullptr;
	hid_device* (*OpenPath)(const char*) = nullptr;
	void (*Close)(hid_device*) = nullptr;
	int (*SetNonblocking)(hid_device*, int) = nullptr;
	int (*Write)(hid_device*, const unsigned char*, size_t) = nullptr;
	int (*ReadTimeout)(hid_device*, unsigned char*, size_t, int) = nullptr;
	int (*Read)(hid_device*, unsigned char*, size_t) = nullptr;
	const wchar_t* (*Error)(hid_device*) = nullptr;
};

template <typename T>
void Resolve(T& Out, const char* Name)
{
	// RTLD_NEXT continues the search after this library; a plain lookup could find our own hid_*
	// function and recurse. A missing symbol gives null, which is why callers test each pointer.
	Out = reinterpret_cast<T>(dlsym(RTLD_NEXT, Name));
}

const FRealHidApi& Real()
{
	// Resolved once, on first use; initialisation of a local static is thread-safe.
	static const FRealHidApi Api = [] {
		FRealHidApi A;
		Resolve(A.Init, "hid_init");
		Resolve(A.Exit, "hid_exit");
		Resolve(A.Enumerate, "hid_enumerate");
		Resolve(A.FreeEnumeration, "hid_free_enumeration");
		Resolve(A.OpenPath, "hid_open_path");
		Resolve(A.Close, "hid_close");
		Resolve(A.SetNonblocking, "hid_set_nonblocking");
		Resolve(A.Write, "hid_write");
		Resolve(A.ReadTimeout, "hid_read_timeout");
		Resolve(A.Read, "hid_read");
		Resolve(A.Error, "hid_error");
		return A;
	}();
	return Api;
}
#endif

// Shared body of hid_read and hid_read_timeout. It returns the byte count, 0 on timeout or -1 on
// failure. An absent Milliseconds means that the handle's blocking mode decides.
int ReadImpl(hid_device* Dev, unsigned char* Data, size_t Length, std::optional<int> Milliseconds)
{
	FBusCore& C = Core();
	std::unique_lock<std::mutex> Lock(C.Mutex);
	hid_device_* H = C.Validate(Dev);
#if defined(VIRTUALJOYCON_PRELOAD)
	if (H == nullptr || H->Real != nullptr)
	{
		// Not one of ours: the real hidapi calls hid_read_timeout itself with its own handles.
		hid_device* const RealHandle = H == nullptr ? Dev : H->Real;
		if (RealHandle == nullptr || (H != nullptr && !H->bOpen))
		{
			return -1;
		}
		// The lock must be gone before the real call: that call may block, and it may come back
		// into the hid_* functions here, which take the same mutex.
		Lock.unlock();
		if (Milliseconds)
		{
			return Real().ReadTimeout ? Real().ReadTimeout(RealHandle, Data, Length, *Milliseconds) : -1;
		}
		return Real().Read ? Real().Read(RealHandle, Data, Length) : -1;
	}
#endif
	if (H == nullptr || !H->bOpen)
	{
		return -1;
	}
	// 0 polls once and a negative value waits without limit. An explicit timeout overrides the
	// handle's non-blocking flag.
	const int Ms = Milliseconds ? *Milliseconds : (H->bNonBlocking ? 0 : -1);
	const FDevicePtr D = C.Find(H->Device);
	if (!IsAlive(*H, D.get()))
	{
		H->LastError = ErrorDisconnected;
		return -1;
	}
	if (Data == nullptr || Length == 0)
	{
		H->LastError = ErrorBadArgument;
		return -1;
	}
	++D->ReadCalls;
	// Injected failures are used up one per call, and only by calls that passed the checks above.
	// ReadCalls has already counted the failed call.
	if (D->ReadsToFail > 0)
	{
		--D->ReadsToFail;
		H->LastError = ErrorReadFailed;
		return -1;
	}
	// Announced before the first wait, so WaitForReadInFlight can wake as soon as a reader has
	// entered. Each way out of the loop must be a break, so that both counters are lowered again.
	++D->ReadersInFlight;
	++H->ReadersInFlight;
	C.Changed.notify_all();

	const FClock::time_point Deadline = Ms < 0 ? FClock::time_point::max() : FClock::now() + FMilliseconds(Ms);
	int Result = 0;
	for (;;)
	{
		// Checked before the buffer, so reports still buffered are not delivered once the device
		// is unplugged or the handle closed. H remains valid after a wait because handles are not
		// freed.
		if (!IsAlive(*H, D.get()))
		{
			H->LastError = H->bOpen ? ErrorDisconnected : ErrorClosed;
			Result = -1;
			break;
		}
		const FClock::time_point Now = FClock::now();
		Advance(*D, Now);
		if (!D->Buffer.empty())
		{
			FBuffered Report = std::move(D->Buffer.front());
			D->Buffer.pop_front();
			// A report longer than the caller's buffer is cut, and the rest is dropped with it;
			// the next read starts at the next report.
			const size_t N = std::min(Length, Report.Bytes.size());
			std::memcpy(Data, Report.Bytes.data(), N);
			if (Report.StreamSequence != 0)
			{
				D->StreamConsumed = std::max(D->StreamConsumed, Report.StreamSequence);
			}
			++D->Delivered;
			H->LastError = nullptr;
			Result = static_cast<int>(N);
			break;
		}
		// Tested after the buffer, so a timeout of 0 still returns a report that is already there.
		if (Now >= Deadline)
		{
			H->LastError = nullptr;
			Result = 0;
			break;
		}
		// No thread produces the stream. The reader itself sleeps until the next report is due,
		// and Advance() creates it at the top of the loop.
		const FClock::time_point Wake = std::min(Deadline, NextEventTime(*D));
		if (Wake == FClock::time_point::max())
		{
			// Neither a deadline nor an event is pending, so only a notification, such as a write,
			// an injected report, a close or an unplug, can end this wait.
			C.Changed.wait(Lock);
		}
		else
		{
			C.Changed.wait_until(Lock, Wake);
		}
	}
	--D->ReadersInFlight;
	--H->ReadersInFlight;
	Lock.unlock();
	// Wakes those waiting for a consumed stream report, whose condition this read may have
	// fulfilled.
	C.Changed.notify_all();
	return Result;
}
} // namespace

// ---- FDeviceDesc ----

namespace VirtualHid
{
FDeviceDesc FDeviceDesc::JoyconLeft(std::optional<std::string> Path)
{
	FDeviceDesc D;
	D.Kind = EDeviceKind::JoyconLeft;
	D.Path = std::move(Path);
	D.VendorId = NintendoVendorId;
	D.ProductId = JoyconLeftProductId;
	D.Manufacturer = L"Nintendo";
	D.Product = L"Wireless Gamepad";
	D.ReleaseNumber = 0x0001;
	D.UsagePage = 0x0001;
	D.Usage = 0x0005;
	return D;
}

// Differs from the left one only in kind and product id.
FDeviceDesc FDeviceDesc::JoyconRight(std::optional<std::string> Path)
{
	FDeviceDesc D = JoyconLeft(std::move(Path));
	D.Kind = EDeviceKind::JoyconRight;
	D.ProductId = JoyconRightProductId;
	return D;
}

FDeviceDesc FDeviceDesc::ForeignDevice(uint16_t VendorId, uint16_t ProductId, std::optional<std::string> Path)
{
	FDeviceDesc D;
	D.Kind = EDeviceKind::Foreign;
	D.Path = std::move(Path);
	D.VendorId = VendorId;
	D.ProductId = ProductId;
	return D;
}

// ---- FVirtualHidBus ----

FVirtualHidBus& Bus()
{
	static FVirtualHidBus Instance; // stateless front of Core()
	return Instance;
}

// Empties the bus between tests. Existing handles stay registered but fail as disconnected, and
// blocked readers are woken so that they can notice. Handle serials start again at 1, so a serial
// identifies a handle only until the next Reset().
void FVirtualHidBus::Reset()
{
	FBusCore& C = Core();
	{
		std::lock_guard<std::mutex> Lock(C.Mutex);
		for (const FDevicePtr& D : C.Devices)
		{
			D->bRemoved = true;
		}
		C.Devices.clear();
		C.CloseEvents.clear();
		C.NextHandleSerial = 1;
		C.InitCalls = 0;
		C.ExitCalls = 0;
		C.InitResult = 0;
		C.EnumerationsToFail = 0;
	}
	C.Changed.notify_all();
}

int FVirtualHidBus::InitCalls() const
{
	std::lock_guard<std::mutex> Lock(Core().Mutex);
	return Core().InitCalls;
}

int FVirtualHidBus::ExitCalls() const
{
	std::lock_guard<std::mutex> Lock(Core().Mutex);
	return Core().ExitCalls;
}

void FVirtualHidBus::SetInitResult(int Result)
{
	std::lock_guard<std::mutex> Lock(Core().Mutex);
	Core().InitResult = Result;
}

FDeviceId FVirtualHidBus::AddDevice(const FDeviceDesc& Desc)
{
	FBusCore& C = Core();
	FDeviceId Id = InvalidDeviceId;
	{
		std::lock_guard<std::mutex> Lock(C.Mutex);
		auto D = std::make_shared<FDevice>();
		D->Id = Id = C.NextId++;
		D->Desc = Desc;
		D->Flash = DefaultFlash();
		D->Mac[5] = static_cast<uint8_t>(Id);
		// Seeded from the id, so a given id produces the same garbage bytes in each run.
		D->Random = std::mt19937(static_cast<std::mt19937::result_type>(0x4A6F79u + static_cast<unsigned>(Id)));
		C.Devices.push_back(std::move(D));
	}
	C.Changed.notify_all();
	return Id;
}

// Recorded outputs, model and buffer stay readable afterwards; the handles fail until a replug and
// a fresh open. The result tells whether the id exists, not whether the device was plugged in.
bool FVirtualHidBus::Unplug(FDeviceId Device)
{
	bool bFound = false;
	WithDevice(Device, [&](FDevice& D) {
		bFound = true;
		D.bPlugged = false;
	});
	return bFound;
}

bool FVirtualHidBus::Replug(FDeviceId Device)
{
	bool bFound = false;
	WithDevice(Device, [&](FDevice& D) {
		bFound = true;
		D.bPlugged = true;
		// Raised even if the device was still plugged in, so this also acts as an instant
		// reconnect: old handles fail and the application has to open the device again.
		++D.Generation;
		D.Model = FModel{};
		D.Buffer.clear();
		D.Pending.clear();
	});
	return bFound;
}

bool FVirtualHidBus::Replug(FDeviceId Device, std::optional<std::string> NewPath)
{
	// The path is set before the device is plugged in again, so an unplugged device does not
	// reappear under its old path. The two steps take the lock separately.
	WithDevice(Device, [&](FDevice& D) { D.Desc.Path = std::move(NewPath); });
	return Replug(Device);
}

bool FVirtualHidBus::IsPlugged(FDeviceId Device) const
{
	return ReadDevice(Device, false, [](const FDevice& D) { return D.bPlugged; });
}

void FVirtualHidBus::SetOpenFails(FDeviceId Device, bool bFails)
{
	WithDevice(Device, [&](FDevice& D) { D.bOpenFails = bFails; });
}

void FVirtualHidBus::SetWritesFail(FDeviceId Device, bool bFails)
{
	WithDevice(Device, [&](FDevice& D) { D.bWritesFail = bFails; });
}

void FVirtualHidBus::FailReads(FDeviceId Device, int Count)
{
	WithDevice(Device, [&](FDevice& D) { D.ReadsToFail = Count; });
}

void FVirtualHidBus::FailEnumerations(int Count)
{
	std::lock_guard<std::mutex> Lock(Core().Mutex);
	Core().EnumerationsToFail = Count;
}

void FVirtualHidBus::HideFromEnumerations(FDeviceId Device, int Count)
{
	WithDevice(Device, [&](FDevice& D) { D.EnumerationsToSkip = Count; });
}

void FVirtualHidBus::SetButtonBytes(FDeviceId Device, uint8_t Right, uint8_t Shared, uint8_t Left)
{
	WithDevice(Device, [&](FDevice& D) {
		D.Model.ButtonsRight = Right;
		D.Model.ButtonsShared = Shared;
		D.Model.ButtonsLeft = Left;
	});
}

void FVirtualHidBus::SetButtons(FDeviceId Device, uint16_t Word)
{
	WithDevice(Device, [&](FDevice& D) { SetButtonWord(D, Word); });
}

uint16_t FVirtualHidBus::Buttons(FDeviceId Device) const
{
	return ReadDevice(Device, uint16_t{0}, [](const FDevice& D) { return ButtonWord(D); });
}

void FVirtualHidBus::Press(FDeviceId Device, uint16_t Mask)
{
	WithDevice(Device, [&](FDevice& D) { SetButtonWord(D, static_cast<uint16_t>(ButtonWord(D) | Mask)); });
}

void FVirtualHidBus::Release(FDeviceId Device, uint16_t Mask)
{
	// Clears only the bits in Mask: word 0x0102 with mask 0x0002 leaves 0x0100.
	WithDevice(Device, [&](FDevice& D) { SetButtonWord(D, static_cast<uint16_t>(ButtonWord(D) & ~Mask)); });
}

void FVirtualHidBus::SetLeftStick(FDeviceId Device, uint16_t X, uint16_t Y)
{
	WithDevice(Device, [&](FDevice& D) {
		D.Model.LeftX = X & 0xFFF;
		D.Model.LeftY = Y & 0xFFF;
	});
}

void FVirtualHidBus::SetRightStick(FDeviceId Device, uint16_t X, uint16_t Y)
{
	WithDevice(Device, [&](FDevice& D) {
		D.Model.RightX = X & 0xFFF;
		D.Model.RightY = Y & 0xFFF;
	});
}

void FVirtualHidBus::SetOwnStick(FDeviceId Device, uint16_t X, uint16_t Y)
{
	// The side is read first and the setter called after the lock is released; calling it from
	// inside the callback would lock the mutex twice.
	const bool bRight = ReadDevice(Device, false, [](const FDevice& D) { return D.IsRight(); });
	bRight ? SetRightStick(Device, X, Y) : SetLeftStick(Device, X, Y);
}

void FVirtualHidBus::SetMotion(FDeviceId Device, const FMotionSample& Sample)
{
	WithDevice(Device, [&](FDevice& D) { D.Model.Motion = Sample; });
}

void FVirtualHidBus::SetBattery(FDeviceId Device, uint8_t Nibble)
{
	WithDevice(Device, [&](FDevice& D) { D.Model.Battery = Nibble & 0x0F; });
}

void FVirtualHidBus::SetConnection(FDeviceId Device, uint8_t Nibble)
{
	WithDevice(Device, [&](FDevice& D) { D.Model.Connection = Nibble & 0x0F; });
}

void FVirtualHidBus::SetMac(FDeviceId Device, const uint8_t (&Mac)[6])
{
	WithDevice(Device, [&](FDevice& D) { std::copy(std::begin(Mac), std::end(Mac), std::begin(D.Mac)); });
}

void FVirtualHidBus::SetStreamPeriod(FDeviceId Device, FMilliseconds Period)
{
	WithDevice(Device, [&](FDevice& D) {
		// At least 1 ms: Advance() divides by the period and steps by it, so zero would break the
		// division and the schedule would never move on.
		D.Period = std::max<FClock::duration>(Period, FMilliseconds(1));
		if (D.Model.bStreaming)
		{
			// Restarts the schedule from now, so the next report comes one new period later
			// instead of at the time planned with the old one.
			D.Model.NextStreamTime = FClock::now() + D.Period;
		}
	});
}

void FVirtualHidBus::StartStreaming(FDeviceId Device)
{
	WithDevice(Device, [&](FDevice& D) { StartStreamingLocked(D, FClock::now()); });
}

void FVirtualHidBus::StopStreaming(FDeviceId Device)
{
	WithDevice(Device, [&](FDevice& D) { D.Model.bStreaming = false; });
}

bool FVirtualHidBus::IsStreaming(FDeviceId Device) const
{
	return ReadDevice(Device, false, [](const FDevice& D) { return D.Model.bStreaming; });
}

// Returns exactly Length bytes for a known device, with 0xFF for those past the end of flash, and
// an empty vector for an unknown id.
std::vector<uint8_t> FVirtualHidBus::ReadFlash(FDeviceId Device, uint32_t Address, size_t Length) const
{
	return ReadDevice(Device, std::vector<uint8_t>{}, [&](const FDevice& D) {
		std::vector<uint8_t> Out(Length, 0xFF);
		for (size_t I = 0; I < Length; ++I)
		{
			const uint64_t At = static_cast<uint64_t>(Address) + I;
			if (At < D.Flash.size())
			{
				Out[I] = D.Flash[At];
			}
		}
		return Out;
	});
}

void FVirtualHidBus::WriteFlash(FDeviceId Device, uint32_t Address, const std::vector<uint8_t>& Bytes)
{
	WithDevice(Device, [&](FDevice& D) {
		for (size_t I = 0; I < Bytes.size(); ++I)
		{
			// Bytes past the end of flash are ignored; the 64-bit sum keeps a high address from
			// wrapping to the start.
			const uint64_t At = static_cast<uint64_t>(Address) + I;
			if (At < D.Flash.size())
			{
				D.Flash[At] = Bytes[I];
			}
		}
	});
}

// Puts raw bytes into the buffer unchanged: no header is filled in and the timer does not move.
// Null or empty input is ignored.
void FVirtualHidBus::InjectReport(FDeviceId Device, const uint8_t* Bytes, size_t Length)
{
	if (Bytes == nullptr || Length == 0)
	{
		return;
	}
	std::vector<uint8_t> Copy(Bytes, Bytes + Length);
	WithDevice(Device, [&](FDevice& D) { PushReport(D, std::move(Copy), 0); });
}

void FVirtualHidBus::InjectReport(FDeviceId Device, const std::vector<uint8_t>& Bytes)
{
	InjectReport(Device, Bytes.data(), Bytes.size());
}

void FVirtualHidBus::ClearInput(FDeviceId Device)
{
	WithDevice(Device, [&](FDevice& D) {
		D.Buffer.clear();
		D.Pending.clear();
	});
}

size_t FVirtualHidBus::BufferedReports(FDeviceId Device) const
{
	size_t Count = 0;
	// Uses WithDevice although it only reads, because the count must include reports that have
	// become due since the last access.
	WithDevice(Device, [&](FDevice& D) { Count = D.Buffer.size(); });
	return Count;
}

void FVirtualHidBus::SetReplyBehaviour(FDeviceId Device, uint8_t Subcommand, const FReplyBehaviour& Behaviour)
{
	WithDevice(Device, [&](FDevice& D) { D.SubcommandBehaviour[Subcommand] = Behaviour; });
}

void FVirtualHidBus::SetReplyBehaviourForAll(FDeviceId Device, const FReplyBehaviour& Behaviour)
{
	WithDevice(Device, [&](FDevice& D) { D.AllBehaviour = Behaviour; });
}

void FVirtualHidBus::ClearReplyBehaviours(FDeviceId Device)
{
	WithDevice(Device, [&](FDevice& D) {
		D.AllBehaviour.reset();
		D.SubcommandBehaviour.clear();
	});
}

std::vector<FOutputRecord> FVirtualHidBus::Outputs(FDeviceId Device) const
{
	return ReadDevice(Device, std::vector<FOutputRecord>{}, [](const FDevice& D) { return D.Outputs; });
}

std::vector<FOutputRecord> FVirtualHidBus::OutputsWithId(FDeviceId Device, uint8_t ReportId) const
{
	std::vector<FOutputRecord> All = Outputs(Device);
	// Works on the copy returned by Outputs(), so the device's own record is left untouched.
	std::erase_if(All, [&](const FOutputRecord& R) { return R.Bytes.empty() || R.Bytes[0] != ReportId; });
	return All;
}

std::vector<FOutputRecord> FVirtualHidBus::SubcommandOutputs(FDeviceId Device) const
{
	return OutputsWithId(Device, ReportSubcommand);
}

std::vector<FOutputRecord> FVirtualHidBus::RumbleOutputs(FDeviceId Device) const
{
	return OutputsWithId(Device, ReportRumble);
}

int FVirtualHidBus::ReadCalls(FDeviceId Device) const
{
	return ReadDevice(Device, 0, [](const FDevice& D) { return D.ReadCalls; });
}

int FVirtualHidBus::ReportsDelivered(FDeviceId Device) const
{
	return ReadDevice(Device, 0, [](const FDevice& D) { return D.Delivered; });
}

bool FVirtualHidBus::ReadInFlight(FDeviceId Device) const
{
	return ReadDevice(Device, false, [](const FDevice& D) { return D.ReadersInFlight > 0; });
}

int FVirtualHidBus::OpenHandles(FDeviceId Device) const
{
	return ReadDevice(Device, 0, [](const FDevice& D) { return D.OpenHandles; });
}

int FVirtualHidBus::OpenHandles() const
{
	std::lock_guard<std::mutex> Lock(Core().Mutex);
	int Count = 0;
	for (const FDevicePtr& D : Core().Devices)
	{
		Count += D->OpenHandles;
	}
	return Count;
}

std::vector<FCloseEvent> FVirtualHidBus::CloseEvents() const
{
	std::lock_guard<std::mutex> Lock(Core().Mutex);
	return Core().CloseEvents;
}

bool FVirtualHidBus::WaitForOutputs(FDeviceId Device, size_t Count, FMilliseconds Timeout) const
{
	return WaitOn(Device, Timeout, [&](FDevice& D) { return D.Outputs.size() >= Count; });
}

bool FVirtualHidBus::WaitForOutputs(FDeviceId Device,
	const std::function<bool(const std::vector<FOutputRecord>&)>& Predicate, FMilliseconds Timeout) const
{
	// The predicate runs with the bus mutex held, so it must judge by the vector it is given and
	// not call back into the bus.
	return WaitOn(Device, Timeout, [&](FDevice& D) { return Predicate(D.Outputs); });
}

// Waits until a reader has received a stream report generated after this call began, which shows
// that the reader has seen state set before the call.
bool FVirtualHidBus::WaitForStreamReportConsumed(FDeviceId Device, FMilliseconds Timeout) const
{
	std::optional<uint64_t> Target;
	return WaitOn(Device, Timeout, [&](FDevice& D) {
		if (!Target)
		{
			// Done once, on the first check: reports already due are generated before the target
			// is set, so they do not count. If 40 exist by then, the wait ends when report 41 or a
			// later one is consumed.
			Advance(D, FClock::now());
			Target = D.StreamGenerated + 1;
		}
		return D.StreamConsumed >= *Target;
	});
}

bool FVirtualHidBus::WaitForReadInFlight(FDeviceId Device, FMilliseconds Timeout) const
{
	return WaitOn(Device, Timeout, [](FDevice& D) { return D.ReadersInFlight > 0; });
}
} // namespace VirtualHid

// ---- hidapi ----

extern "C" {

int HID_API_EXPORT HID_API_CALL hid_init(void)
{
	FBusCore& C = Core();
	int Result = 0;
	{
		std::lock_guard<std::mutex> Lock(C.Mutex);
		++C.InitCalls;
		Result = C.InitResult;
	}
#if defined(VIRTUALJOYCON_PRELOAD)
	if (Real().Init != nullptr)
	{
		Real().Init();
	}
#endif
	return Result;
}

int HID_API_EXPORT HID_API_CALL hid_exit(void)
{
	FBusCore& C = Core();
	{
		std::lock_guard<std::mutex> Lock(C.Mutex);
		++C.ExitCalls;
	}
#if defined(VIRTUALJOYCON_PRELOAD)
	if (Real().Exit != nullptr)
	{
		Real().Exit();
	}
#endif
	return 0;
}

// Lists plugged devices in the order they were added, with 0 as a wildcard for either id. In the
// preload build the real hidapi's list is attached behind the virtual nodes.
struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
	FBusCore& C = Core();
	hid_device_info* Head = nullptr;
	hid_device_info** Tail = &Head;
	{
		std::lock_guard<std::mutex> Lock(C.Mutex);
		if (C.EnumerationsToFail > 0)
		{
			// An injected failure returns an empty list, before the real devices are asked for.
			--C.EnumerationsToFail;
			return nullptr;
		}
		for (const FDevicePtr& D : C.Devices)
		{
			const FDeviceDesc& Desc = D->Desc;
			if (!D->bPlugged || (vendor_id != 0 && vendor_id != Desc.VendorId) ||
				(product_id != 0 && product_id != Desc.ProductId))
			{
				continue;
			}
			if (D->EnumerationsToSkip > 0)
			{
				// Counts down only when the device would have been listed, so enumerations
				// filtered to other ids do not use up the count.
				--D->EnumerationsToSkip;
				continue;
			}
			auto* Info = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
			if (Info == nullptr)
			{
				break;
			}
			Info->path = CopyNarrow(Desc.Path);
			Info->vendor_id = Desc.VendorId;
			Info->product_id = Desc.ProductId;
			Info->serial_number = CopyWide(Desc.SerialNumber);
			Info->release_number = Desc.ReleaseNumber;
			Info->manufacturer_string = CopyWide(Desc.Manufacturer);
			Info->product_string = CopyWide(Desc.Product);
			Info->usage_page = Desc.UsagePage;
			Info->usage = Desc.Usage;
			Info->interface_number = Desc.InterfaceNumber;
			Info->bus_type = D->IsJoycon() ? HID_API_BUS_BLUETOOTH : HID_API_BUS_UNKNOWN;
			Info->next = nullptr;
			*Tail = Info;
			// Tail points at the link to fill next, so appending keeps the order and an empty list
			// needs no special case.
			Tail = &Info->next;
#if defined(VIRTUALJOYCON_PRELOAD)
			// Marks the node as ours, so that hid_free_enumeration knows where the virtual part
			// ends.
			C.VirtualInfos.insert(Info);
#endif
		}
	}
#if defined(VIRTUALJOYCON_PRELOAD)
	if (Real().Enumerate != nullptr)
	{
		*Tail = Real().Enumerate(vendor_id, product_id);
	}
#endif
	return Head;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info* devs)
{
#if defined(VIRTUALJOYCON_PRELOAD)
	FBusCore& C = Core();
	std::unique_lock<std::mutex> Lock(C.Mutex);
	// erase returns 1 only for nodes made here, so one lookup both recognises the node and forgets
	// it. The walk stops at the first foreign node.
	while (devs != nullptr && C.VirtualInfos.erase(devs) == 1)
	{
		hid_device_info* const Next = devs->next;
		FreeInfo(devs);
		devs = Next;
	}
	Lock.unlock();
	// What follows the virtual nodes is the real hidapi's list.
	if (devs != nullptr && Real().FreeEnumeration != nullptr)
	{
		Real().FreeEnumeration(devs);
	}
#else
	while (devs != nullptr)
	{
		hid_device_info* const Next = devs->next;
		FreeInfo(devs);
		devs = Next;
	}
#endif
}

// Opens the first plugged device whose path is identical. A device without a path can be
// enumerated but not opened here. In the preload build an unmatched path goes to the real hidapi,
// and its handle is wrapped in one of ours.
HID_API_EXPORT hid_device* HID_API_CALL hid_open_path(const char* path)
{
	if (path == nullptr)
	{
		return nullptr;
	}
	FBusCore& C = Core();
	std::unique_lock<std::mutex> Lock(C.Mutex);
	FDevicePtr Match;
	for (const FDevicePtr& D : C.Devices)
	{
		if (D->bPlugged && D->Desc.Path && *D->Desc.Path == path)
		{
			Match = D;
			break;
		}
	}
	hid_device* RealHandle = nullptr;
	if (!Match)
	{
#if defined(VIRTUALJOYCON_PRELOAD)
		// Released during the real open, as that call may re-enter the functions here. Nothing
		// found under the lock is lost, since this branch runs only without a match.
		Lock.unlock();
		RealHandle = Real().OpenPath ? Real().OpenPath(path) : nullptr;
		Lock.lock();
#endif
		if (RealHandle == nullptr)
		{
			return nullptr;
		}
	}
	else if (Match->bOpenFails)
	{
		return nullptr;
	}
	auto Handle = std::make_unique<hid_device_>();
	Handle->Serial = C.NextHandleSerial++;
	Handle->Real = RealHandle;
	if (Match)
	{
		Handle->Device = Match->Id;
		// Ties the handle to the current connection; after a replug it no longer matches and the
		// path must be opened again.
		Handle->Generation = Match->Generation;
		++Match->OpenHandles;
	}
	hid_device* const Result = Handle.get();
	C.KnownHandles.insert(Result);
	C.Handles.push_back(std::move(Handle));
	Lock.unlock();
	C.Changed.notify_all();
	return Result;
}

// Marks the handle closed and notifies, so a read blocked on it returns -1. Closing twice has no
// effect, and the handle object itself stays allocated.
void HID_API_EXPORT HID_API_CALL hid_close(hid_device* dev)
{
	FBusCore& C = Core();
	std::unique_lock<std::mutex> Lock(C.Mutex);
	hid_device_* H = C.Validate(dev);
#if defined(VIRTUALJOYCON_PRELOAD)
	if (H == nullptr && dev != nullptr)
	{
		// The real hidapi closes its own handles through hid_close too.
		Lock.unlock();
		if (Real().Close != nullptr)
		{
			Real().Close(dev);
		}
		return;
	}
#endif
	if (H == nullptr || !H->bOpen)
	{
		return;
	}
	H->bOpen = false;
	hid_device* const RealHandle = H->Real;
	if (RealHandle == nullptr)
	{
		C.CloseEvents.push_back(FCloseEvent{H->Device, H->Serial, H->ReadersInFlight > 0});
		// After a Reset() the device is gone from the list; the close event is still recorded, but
		// there is no count to lower.
		if (const FDevicePtr D = C.Find(H->Device))
		{
			--D->OpenHandles;
		}
	}
	Lock.unlock();
	C.Changed.notify_all();
#if defined(VIRTUALJOYCON_PRELOAD)
	if (RealHandle != nullptr && Real().Close != nullptr)
	{
		Real().Close(RealHandle);
	}
#endif
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device* dev, int nonblock)
{
	FBusCore& C = Core();
	std::unique_lock<std::mutex> Lock(C.Mutex);
	hid_device_* H = C.Validate(dev);
#if defined(VIRTUALJOYCON_PRELOAD)
	if ((H == nullptr && dev != nullptr) || (H != nullptr && H->bOpen && H->Real != nullptr))
	{
		hid_device* const RealHandle = H == nullptr ? dev : H->Real;
		Lock.unlock();
		return Real().SetNonblocking ? Real().SetNonblocking(RealHandle, nonblock) : -1;
	}
#endif
	if (H == nullptr || !H->bOpen)
	{
		return -1;
	}
	// Affects hid_read only, since hid_read_timeout passes its own timeout.
	H->bNonBlocking = nonblock != 0;
	return 0;
}

// Records each accepted write and lets a Joy-Con answer subcommands at once, under the same lock.
// Writes that fail, by injection or because the device is gone, are not recorded.
int HID_API_EXPORT HID_API_CALL hid_write(hid_device* dev, const unsigned char* data, size_t length)
{
	FBusCore& C = Core();
	std::unique_lock<std::mutex> Lock(C.Mutex);
	hid_device_* H = C.Validate(dev);
#if defined(VIRTUALJOYCON_PRELOAD)
	if ((H == nullptr && dev != nullptr) || (H != nullptr && H->bOpen && H->Real != nullptr))
	{
		hid_device* const RealHandle = H == nullptr ? dev : H->Real;
		Lock.unlock();
		return Real().Write ? Real().Write(RealHandle, data, length) : -1;
	}
#endif
	if (H == nullptr || !H->bOpen)
	{
		return -1;
	}
	const FDevicePtr D = C.Find(H->Device);
	if (!IsAlive(*H, D.get()))
	{
		H->LastError = ErrorDisconnected;
		return -1;
	}
	if (data == nullptr || length == 0)
	{
		H->LastError = ErrorBadArgument;
		return -1;
	}
	if (D->bWritesFail)
	{
		H->LastError = ErrorWriteFailed;
		return -1;
	}
	const FClock::time_point Now = FClock::now();
	// Reports due before this write enter the buffer first, so the answer is queued behind them.
	Advance(*D, Now);
	D->Outputs.push_back(FOutputRecord{std::vector<uint8_t>(data, data + length), Now});
	if (D->IsJoycon() && data[0] == ReportSubcommand && length > OutputSubcommandOffset)
	{
		// For a 12-byte report with 0x01 at byte 0, 0x03 at byte 10 and 0x30 at byte 11, one
		// argument (0x30) is passed on. Streaming starts, and the normal reply carries 0x21 at
		// byte 0, 0x80 at byte 13 and 0x03 at byte 14.
		AnswerSubcommand(*D, data + OutputArgsOffset, length - OutputArgsOffset, data[OutputSubcommandOffset], Now);
	}
	H->LastError = nullptr;
	Lock.unlock();
	C.Changed.notify_all();
	return static_cast<int>(length);
}

int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device* dev, unsigned char* data, size_t length, int milliseconds)
{
	return ReadImpl(dev, data, length, milliseconds);
}

int HID_API_EXPORT HID_API_CALL hid_read(hid_device* dev, unsigned char* data, size_t length)
{
	// The missing timeout makes ReadImpl follow the mode set by hid_set_nonblocking.
	return ReadImpl(dev, data, length, std::nullopt);
}

HID_API_EXPORT const wchar_t* HID_API_CALL hid_error(hid_device* dev)
{
	FBusCore& C = Core();
	std::unique_lock<std::mutex> Lock(C.Mutex);
	hid_device_* H = dev == nullptr ? nullptr : C.Validate(dev);
#if defined(VIRTUALJOYCON_PRELOAD)
	if (H == nullptr || H->Real != nullptr)
	{
		// Global errors and the real hidapi's own handles are the real hidapi's business.
		hid_device* const RealHandle = H == nullptr ? dev : H->Real;
		Lock.unlock();
		return Real().Error ? Real().Error(RealHandle) : nullptr;
	}
#endif
	if (dev == nullptr)
	{
		return nullptr;
	}
	// Null means that the last operation on this handle left no error, since successful reads and
	// writes clear the message.
	return H == nullptr ? ErrorClosed : H->LastError;
}
} // extern "C"
