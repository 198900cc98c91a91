// Adapters: what they copy from an enumeration entry, what a new Joy-Con adapter holds, what their
// destruction closes, and the whole-copy hand-over of the latest state to the game thread.
#include "PluginTestFixtures.h"

#include <atomic>
#include <thread>

using namespace LinkTest;
using VirtualHid::FDeviceDesc;
using VirtualHid::FDeviceId;

namespace
{
	class JoyconAdapterTest : public FJoyconLinkTest
	{
	};
}

TEST_F(JoyconAdapterTest, CopiesTheEntryAndOpensTheDevice)
{
	for (const bool bRight : {true, false})
	{
		SCOPED_TRACE(bRight ? "right" : "left");
		FDeviceDesc Desc = bRight ? FDeviceDesc::JoyconRight("/dev/hidraw7") : FDeviceDesc::JoyconLeft("/dev/hidraw8");
		Desc.ReleaseNumber = 0x0123;
		// A serial number unlike the path makes it visible if the key were taken from the wrong
		// field.
		Desc.SerialNumber = L"not-the-key";
		const FDeviceId Device = AddDevice(Desc);

		const TSharedPtr<FJoyconAdapter> Adapter = OpenAdapter(Device, bRight);

		EXPECT_EQ(Narrow(Adapter->DevicePath), *Desc.Path);
		EXPECT_EQ(Narrow(Adapter->DeviceKey), *Desc.Path) << "the key is the path, never the serial number";
		EXPECT_EQ(Adapter->VendorId, 0x057E);
		EXPECT_EQ(Adapter->ProductId, bRight ? 0x2007 : 0x2006);
		EXPECT_EQ(Adapter->ReleaseNumber, 0x0123);
		EXPECT_EQ(Narrow(Adapter->Manufacturer), "Nintendo");
		EXPECT_EQ(Narrow(Adapter->Product), "Wireless Gamepad");
		EXPECT_NE(Adapter->Device, nullptr);
		EXPECT_EQ(Bus().OpenHandles(Device), 1);
		// Opening the device and polling it are separate steps: a new adapter has its handle but
		// no poll thread.
		EXPECT_FALSE(Adapter->Poller.IsValid());

		EXPECT_EQ(Adapter->bIsRight, bRight);
		// Zero stands for no report yet; IsWhole further down relies on the same meaning of a
		// snapshot's time.
		EXPECT_EQ(Adapter->LastReportTime, 0.0);
		EXPECT_EQ(Adapter->LastUpdateTime, 0.0);
		EXPECT_EQ(Adapter->FilterStates.Num(), 0);
		ExpectSameState(Adapter->CurrentState, FJoyconState());
		ExpectSameState(Adapter->PreviousState, FJoyconState());
		for (int32 Word = 0; Word < 12; ++Word)
		{
			EXPECT_EQ(Adapter->ImuCalibration[Word], 0);
		}
		EXPECT_EQ(Adapter->StickCalibration.XMin, 0);
		EXPECT_EQ(Adapter->StickCalibration.XCenter, 0);
		EXPECT_EQ(Adapter->StickCalibration.YMax, 0);
		EXPECT_EQ(Adapter->PacketCounter, 0);
		EXPECT_EQ(Adapter->RumbleSequence.Elapsed, 0.f);
		// With an empty step list no index is valid, and 0 would name a first step.
		EXPECT_EQ(Adapter->RumbleSequence.StepIndex, -1);
		EXPECT_EQ(Adapter->RumbleSequence.Steps.Num(), 0);
		// These nine bytes are in place from construction on, before any output has been sent.
		EXPECT_EQ(HexOf(Adapter->OutputHeader, 9), "00 00 01 40 40 00 01 40 40");
		EXPECT_TRUE(Bus().Outputs(Device).empty()) << "construction does no I/O beyond the open";
		EXPECT_EQ(Bus().ReadCalls(Device), 0);
	}
	// Checked after the loop, so it covers both sides.
	EXPECT_EQ(Log.Count(), 0);
}

TEST_F(JoyconAdapterTest, DestructionClosesTheHandleOnce)
{
	FDeviceId Device;
	TSharedPtr<FJoyconAdapter> Adapter = AddAndOpen(true, &Device);
	// The handle closes in the adapter's destructor, so the Reset that follows has to drop the
	// last reference.
	ForgetAdapter(Adapter);
	Adapter.Reset();

	const std::vector<VirtualHid::FCloseEvent> Closes = Bus().CloseEvents();
	ASSERT_EQ(Closes.size(), 1u);
	EXPECT_EQ(Closes[0].Device, Device);
	EXPECT_FALSE(Closes[0].bReadInFlight);
	EXPECT_EQ(Bus().OpenHandles(Device), 0);
}

TEST_F(JoyconAdapterTest, DeviceThatCannotOpenGivesACompleteAdapterWithoutAHandle)
{
	const FDeviceId Device = AddJoycon(false, "/dev/hidraw-busy");
	// The failure is set before the adapter is built, because construction is what opens the
	// device.
	Bus().SetOpenFails(Device, true);

	TSharedPtr<FJoyconAdapter> Adapter = OpenAdapter(Device, false);
	// A null handle is the sole sign of the failure; the text and the ids are filled in all the
	// same.
	EXPECT_EQ(Adapter->Device, nullptr);
	EXPECT_EQ(Narrow(Adapter->DevicePath), "/dev/hidraw-busy");
	EXPECT_EQ(Narrow(Adapter->DeviceKey), "/dev/hidraw-busy");
	EXPECT_EQ(Adapter->ProductId, 0x2006);
	EXPECT_EQ(Narrow(Adapter->Product), "Wireless Gamepad");

	ForgetAdapter(Adapter);
	// The destructor must cope with the null handle and leave out the close.
	Adapter.Reset();
	EXPECT_TRUE(Bus().CloseEvents().empty()) << "nothing to close";
	EXPECT_EQ(Log.Count(), 0) << "a failed open is not logged";
}

TEST_F(JoyconAdapterTest, PathBytesFrom0x80BecomeQuestionMarksWhileTheOpenUsesTheBytes)
{
	// 0xE9 lies above the limit and 0x7F just below it, so the first turns into a question mark
	// and the second is kept. The hyphen between them also ends the hex escape.
	const FDeviceId Device = AddJoycon(true, std::string("/dev/hidraw-caf\xE9-\x7F"));
	const TSharedPtr<FJoyconAdapter> Adapter = OpenAdapter(Device, true);
	EXPECT_EQ(Adapter->DevicePath.GetStdString(), L"/dev/hidraw-caf?-\x7F");
	EXPECT_EQ(Adapter->DeviceKey.GetStdString(), L"/dev/hidraw-caf?-\x7F");
	// The stored text no longer matches the real path, so it could not have opened the device.
	// Keep the raw bytes for the open; the converted text cannot be turned back into them.
	EXPECT_NE(Adapter->Device, nullptr);
}

TEST_F(JoyconAdapterTest, MissingStringsBecomeEmpty)
{
	FDeviceDesc Desc = FDeviceDesc::JoyconRight("/dev/hidraw-plain");
	// One string is absent and the other is present but empty; both have to end up as an empty
	// FString.
	Desc.Manufacturer.reset();
	Desc.Product = std::wstring();
	const TSharedPtr<FJoyconAdapter> Adapter = OpenAdapter(AddDevice(Desc), true);
	EXPECT_TRUE(Adapter->Manufacturer.IsEmpty());
	EXPECT_TRUE(Adapter->Product.IsEmpty());
	EXPECT_NE(Adapter->Device, nullptr);
}

TEST_F(JoyconAdapterTest, TextHelpersConvertBytes)
{
	EXPECT_EQ(ConvertDevicePath(nullptr).GetStdString(), L"");
	EXPECT_EQ(ConvertDevicePath("").GetStdString(), L"");
	// Each byte from 0x80 up becomes one question mark by itself, with no decoding of multi-byte
	// sequences, so two such bytes give two marks. Control characters such as 0x01 pass through.
	EXPECT_EQ(ConvertDevicePath("\x01/a\x80\xFFz").GetStdString(), L"\x01/a??z");

	const uint8 Bytes[] = {0x0A, 0xFF, 0x00, 0xB7};
	// Digits are upper case, two per byte with a leading zero, and without separators. The length
	// argument decides where the text ends, so the zero byte in the next check does not cut it
	// short.
	EXPECT_EQ(BytesToHexString(Bytes, 2).GetStdString(), L"0AFF");
	EXPECT_EQ(BytesToHexString(Bytes, 4).GetStdString(), L"0AFF00B7");
	EXPECT_EQ(BytesToHexString(Bytes, 0).GetStdString(), L"");
}

namespace
{
	// A 0x30 report whose every field is derived from N, so that a snapshot mixing two reports shows.
	std::vector<uint8> CountedReport(int32 N)
	{
		// For N = 0x1234, byte 2 becomes 0x43, bytes 3 and 4 become 0x34 and 0x12. IsWhole then
		// expects battery 4, connection info 3 and buttons 0x1234. Any change to a formula here
		// needs the same change there.
		std::vector<uint8> Report(49, 0x00);
		Report[0] = 0x30;
		Report[2] = static_cast<uint8>(((N & 0x0F) << 4) | ((N >> 4) & 0x0F));
		Report[3] = static_cast<uint8>(N & 0xFF);
		Report[4] = static_cast<uint8>((N >> 8) & 0xFF);
		// Both values are cut to 12 bits: N = 1000 gives X = 1000 and Y = 7000 - 4096 = 2904.
		PutStick(Report.data() + 9, static_cast<uint16>(N & 0xFFF), static_cast<uint16>((N * 7) & 0xFFF));
		const int32 Words[6] = {N, -N, N ^ 0x5A5A, N * 3, -N * 5, N + 17};
		for (int32 Word = 0; Word < 6; ++Word)
		{
			PutInt16LE(Report.data() + 13 + 2 * Word, Words[Word]);
		}
		return Report;
	}

	// True when the snapshot is all of report N, N being read from its time.
	bool IsWhole(const FJoyconSnapshot& Snapshot, double TimeBase, int32& OutN)
	{
		const FJoyconState& S = Snapshot.State;
		if (Snapshot.ReportTime == 0.0)
		{
			OutN = 0;
			// Before the first report the snapshot has to be the default state; data without a
			// time would count as torn.
			return S.Buttons == 0 && S.StickXRaw == 0 && S.AccelRaw[0] == 0 && S.GyroRaw[2] == 0;
		}
		// The clock was set to TimeBase + N, and doubles hold such whole numbers exactly, so the
		// subtraction gives back N without rounding.
		const int32 N = static_cast<int32>(Snapshot.ReportTime - TimeBase);
		OutN = N;
		// N runs past 16 bits, so the expected values wrap as the report's fields do: N = 100000
		// leaves 34464 in the button word. The scaled X acceleration is compared exactly, which
		// requires the same float arithmetic as in the parser.
		return S.Buttons == (N & 0xFFFF) && S.Battery == (N & 0x0F) && S.ConnectionInfo == ((N >> 4) & 0x0F)
			&& S.StickXRaw == (N & 0xFFF) && S.StickYRaw == ((N * 7) & 0xFFF)
			&& S.AccelRaw[0] == static_cast<int16>(N) && S.AccelRaw[1] == static_cast<int16>(-N)
			&& S.AccelRaw[2] == static_cast<int16>(N ^ 0x5A5A) && S.GyroRaw[0] == static_cast<int16>(N * 3)
			&& S.GyroRaw[1] == static_cast<int16>(-N * 5) && S.GyroRaw[2] == static_cast<int16>(N + 17)
			&& S.Accel.X == static_cast<float>(static_cast<int16>(N)) * (39.2f / 16384.f);
	}
}

TEST_F(JoyconAdapterTest, SnapshotsStayWholeWhileThePollThreadParsesAtFullSpeed)
{
	FDeviceId Device;
	const TSharedPtr<FJoyconAdapter> Right = AddAndOpen(true, &Device);
	constexpr int32 Reports = 100000;
	// A base above zero keeps every stamped time apart from the 0.0 that means no report.
	constexpr double TimeBase = 1000.0;
	std::atomic<bool> bPollerDone{false};

	// The parser's thread: each report arrives just before it is read, stamped with a clock
	// that encodes its number.
	std::thread Poller([&]() {
		for (int32 N = 1; N <= Reports; ++N)
		{
			// The clock has to be set before the report is parsed, since the snapshot's time is
			// what tells the reader which report to expect.
			FPlatformTime::SetTestClock(TimeBase + N);
			if (N % 8 == 0)
			{
				// Now and then through the bus, as the poll step reads.
				Bus().InjectReport(Device, CountedReport(N));
				Right->ReadReport(20);
			}
			else
			{
				const FReportBuffer Report = MakeReport(CountedReport(N));
				Right->ParseReport(Report.Bytes, Report.Length);
			}
		}
		bPollerDone.store(true);
	});

	// The game thread: snapshots as fast as it can, and the events as the tick would run them.
	int32 Torn = 0;
	int32 Backwards = 0;
	int32 Distinct = 0;
	int32 LastN = 0;
	int32 Events = 0;
	bool bLast = false;
	while (!bLast)
	{
		// The flag is read before the snapshot is taken. Once it is true, all reports have been
		// parsed, so this last pass must see the final one. Read afterwards, the loop could end on
		// an older snapshot.
		bLast = bPollerDone.load();
		int32 N = 0;
		if (!IsWhole(Right->GetLatestSnapshot(), TimeBase, N))
		{
			++Torn;
		}
		Backwards += N < LastN ? 1 : 0;
		// This counts changes between passes. The reader may skip any number of reports, as
		// snapshots hold just the latest state.
		Distinct += N != LastN ? 1 : 0;
		LastN = N;
		Events += RunQueuedEvents();
	}
	// Nothing between the start of the thread and this join may leave the function early, as an
	// ASSERT would: destroying a joinable std::thread ends the process.
	Poller.join();
	// With the thread gone nothing more can be queued, so this drain makes the count final.
	Events += RunQueuedEvents();

	EXPECT_EQ(Torn, 0) << "a snapshot mixed two reports";
	EXPECT_EQ(Backwards, 0) << "a snapshot went back to an older report";
	EXPECT_EQ(LastN, Reports) << "the last snapshot is the last report";
	// A reader that began after the poller had finished would see one change, from 0 to the last
	// report. More than one shows that the two threads really overlapped.
	EXPECT_GT(Distinct, 1);
	// Unlike snapshots, events must not be skipped or merged.
	EXPECT_EQ(Events, Reports) << "one event closure per full report";
}
