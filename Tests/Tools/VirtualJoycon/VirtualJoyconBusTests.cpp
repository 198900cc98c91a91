// The virtual HID bus as hidapi's callers see it: enumeration, handles, replies, streaming, knobs.
#include "VirtualJoycon.h"

#include <hidapi/hidapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace VirtualHid;

namespace
{
using FBytes = std::vector<uint8_t>;

// Output report 0x01 with the rumble bytes at rest, as the plug-in writes it.
FBytes Subcommand(uint8_t Counter, uint8_t Id, FBytes Args = {})
{
	// Byte 1 is the counter, bytes 2-9 the rumble data and byte 10 the subcommand, with arguments
	// from byte 11. The size is therefore 11 plus the arguments: the tests expect 12 from a write
	// with one argument and 16 from a flash read with five.
	FBytes R = {0x01, Counter, 0x00, 0x01, 0x40, 0x40, 0x00, 0x01, 0x40, 0x40, Id};
	for (const uint8_t Arg : Args)
	{
		R.push_back(Arg);
	}
	return R;
}

// Starts each test on an empty bus and closes whatever Open handed out. A test that closes a
// handle and then resets the bus itself has to clear Opened too, so that TearDown doesn't close a
// handle from before the reset.
class VirtualJoyconBus : public ::testing::Test
{
protected:
	void SetUp() override { Bus().Reset(); }

	void TearDown() override
	{
		for (hid_device* H : Opened)
		{
			hid_close(H);
		}
		Bus().Reset();
	}

	hid_device* Open(const char* Path)
	{
		hid_device* H = hid_open_path(Path);
		// Failed opens aren't tracked, so a test can expect null without leaving anything to
		// close.
		if (H != nullptr)
		{
			Opened.push_back(H);
		}
		return H;
	}

	// Opens a fresh Joy-Con of that side at a fixed path.
	hid_device* OpenJoycon(bool bRight, FDeviceId& OutId)
	{
		// One fixed path per side: a test that wants the same side again resets the bus first, so
		// that the path stays unique.
		const char* Path = bRight ? "/virtual/right" : "/virtual/left";
		OutId = Bus().AddDevice(bRight ? FDeviceDesc::JoyconRight(Path) : FDeviceDesc::JoyconLeft(Path));
		return Open(Path);
	}

	static int Write(hid_device* H, const FBytes& Bytes) { return hid_write(H, Bytes.data(), Bytes.size()); }

	// One report, or an empty vector on time-out / error (Result tells which).
	static FBytes Read(hid_device* H, int TimeoutMs, int* Result = nullptr, size_t Length = 64)
	{
		FBytes Buffer(Length, 0);
		const int N = hid_read_timeout(H, Buffer.data(), Buffer.size(), TimeoutMs);
		if (Result != nullptr)
		{
			*Result = N;
		}
		// Time-out (0) and error (-1) both shrink to an empty vector; a caller that has to tell
		// them apart passes Result.
		Buffer.resize(N > 0 ? static_cast<size_t>(N) : 0);
		return Buffer;
	}

	std::vector<hid_device*> Opened;
};

// Walks the enumeration list field by field. Strings that a description leaves unset must come out
// as null pointers and not as empty strings, and the list keeps the order of adding.
TEST_F(VirtualJoyconBus, EnumeratesDevicesInAddOrderWithTheirFieldsAndNullStrings)
{
	Bus().AddDevice(FDeviceDesc::JoyconLeft("/virtual/left"));
	FDeviceDesc Foreign = FDeviceDesc::ForeignDevice(0x1234, 0x5678, std::nullopt);
	Foreign.ReleaseNumber = 0x0102;
	Foreign.SerialNumber = L"SN-1";
	Foreign.UsagePage = 0xFF00;
	Foreign.InterfaceNumber = 2;
	Bus().AddDevice(Foreign);
	// The path ends in a byte that is not valid UTF-8; it must come back unchanged, since paths
	// are plain bytes here.
	Bus().AddDevice(FDeviceDesc::JoyconRight("/virtual/r\xC3\xA9\xFF"));

	hid_device_info* const List = hid_enumerate(0, 0);
	ASSERT_NE(List, nullptr);
	const hid_device_info* L = List;
	EXPECT_STREQ(L->path, "/virtual/left");
	EXPECT_EQ(L->vendor_id, 0x057E);
	EXPECT_EQ(L->product_id, 0x2006);
	EXPECT_STREQ(L->manufacturer_string, L"Nintendo");
	EXPECT_STREQ(L->product_string, L"Wireless Gamepad");
	EXPECT_EQ(L->serial_number, nullptr);

	const hid_device_info* F = L->next;
	ASSERT_NE(F, nullptr);
	EXPECT_EQ(F->path, nullptr);
	EXPECT_EQ(F->vendor_id, 0x1234);
	EXPECT_EQ(F->product_id, 0x5678);
	EXPECT_EQ(F->release_number, 0x0102);
	EXPECT_STREQ(F->serial_number, L"SN-1");
	EXPECT_EQ(F->manufacturer_string, nullptr);
	EXPECT_EQ(F->product_string, nullptr);
	EXPECT_EQ(F->usage_page, 0xFF00);
	EXPECT_EQ(F->interface_number, 2);

	const hid_device_info* R = F->next;
	ASSERT_NE(R, nullptr);
	EXPECT_STREQ(R->path, "/virtual/r\xC3\xA9\xFF");
	EXPECT_EQ(R->product_id, 0x2007);
	EXPECT_EQ(R->next, nullptr);
	hid_free_enumeration(List);

	// Vendor/product filters, 0 meaning any; nothing found gives null.
	auto Count = [](unsigned short Vendor, unsigned short Product) {
		// Each call builds a list of its own that the caller frees, also when it is null.
		hid_device_info* const Found = hid_enumerate(Vendor, Product);
		int N = 0;
		for (const hid_device_info* I = Found; I != nullptr; I = I->next)
		{
			++N;
		}
		hid_free_enumeration(Found);
		return N;
	};
	// Two of the three devices carry this vendor id; the foreign one is filtered out.
	EXPECT_EQ(Count(0x057E, 0), 2);
	EXPECT_EQ(Count(0x057E, 0x2007), 1);
	EXPECT_EQ(Count(0, 0x5678), 1);
	EXPECT_EQ(Count(0xAAAA, 0), 0);
	EXPECT_EQ(hid_enumerate(0xAAAA, 0), nullptr);
	hid_free_enumeration(nullptr);
}

TEST_F(VirtualJoyconBus, OpensKnownPathsOnlyAndHonoursTheOpenFailureKnob)
{
	const FDeviceId Left = Bus().AddDevice(FDeviceDesc::JoyconLeft("/virtual/left"));
	// A device without a path can be listed but not opened, and a null path must not match it.
	Bus().AddDevice(FDeviceDesc::ForeignDevice(1, 2, std::nullopt));
	EXPECT_EQ(hid_open_path("/virtual/nowhere"), nullptr);
	EXPECT_EQ(hid_open_path(nullptr), nullptr);

	Bus().SetOpenFails(Left, true);
	EXPECT_EQ(hid_open_path("/virtual/left"), nullptr);
	EXPECT_EQ(Bus().OpenHandles(Left), 0);
	Bus().SetOpenFails(Left, false);

	// Two opens of one path give two independent handles, each counted until its own close.
	hid_device* const A = hid_open_path("/virtual/left");
	hid_device* const B = hid_open_path("/virtual/left");
	ASSERT_NE(A, nullptr);
	ASSERT_NE(B, nullptr);
	EXPECT_NE(A, B);
	EXPECT_EQ(hid_set_nonblocking(A, 0), 0);
	EXPECT_EQ(Bus().OpenHandles(Left), 2);
	EXPECT_EQ(Bus().OpenHandles(), 2);

	hid_close(B);
	hid_close(A);
	hid_close(A); // a second close is harmless
	hid_close(nullptr);
	EXPECT_EQ(Bus().OpenHandles(), 0);
	const std::vector<FCloseEvent> Closes = Bus().CloseEvents();
	// Only the two real closes are recorded; the repeated one and the null one leave no event.
	ASSERT_EQ(Closes.size(), 2u);
	// Handles are numbered from 1 in the order they were opened, and the failed opens above used
	// up no number. B was opened second and closed first, hence 2 before 1.
	EXPECT_EQ(Closes[0].Handle, 2u);
	EXPECT_EQ(Closes[1].Handle, 1u);
	EXPECT_EQ(Closes[0].Device, Left);
	EXPECT_FALSE(Closes[0].bReadInFlight);
	// A closed handle fails like a dead one.
	EXPECT_EQ(Write(A, Subcommand(1, 0x48, {0x01})), -1);
	EXPECT_EQ(hid_set_nonblocking(A, 1), -1);
}

TEST_F(VirtualJoyconBus, InitAndExitAreCountedAndInitResultIsSettable)
{
	EXPECT_EQ(hid_init(), 0);
	Bus().SetInitResult(1);
	EXPECT_EQ(hid_init(), 1);
	EXPECT_EQ(hid_exit(), 0);
	// An init that reports failure counts as a call too.
	EXPECT_EQ(Bus().InitCalls(), 2);
	EXPECT_EQ(Bus().ExitCalls(), 1);
	// The reset clears the counters and also puts the init result back to 0, which the next two
	// checks show.
	Bus().Reset();
	EXPECT_EQ(hid_init(), 0);
	EXPECT_EQ(Bus().InitCalls(), 1);
}

TEST_F(VirtualJoyconBus, AnswersDeviceInfoWithSideAndMac)
{
	for (const bool bRight : {false, true})
	{
		FDeviceId Id;
		hid_device* H = OpenJoycon(bRight, Id);
		ASSERT_NE(H, nullptr);
		const uint8_t Mac[6] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
		Bus().SetMac(Id, Mac);
		// The low byte 0x04 belongs to the side's own buttons, byte 3 on the right and byte 5 on
		// the left. The high byte 0x02 goes to byte 4, which both sides share.
		Bus().SetButtons(Id, 0x0204);
		Bus().SetBattery(Id, 6);
		ASSERT_EQ(Write(H, Subcommand(1, 0x02)), 11);

		const FBytes R = Read(H, 1000);
		ASSERT_EQ(R.size(), 49u);
		EXPECT_EQ(R[0], 0x21);
		EXPECT_EQ(R[2], 0x6E); // battery 6, connection 0xE
		EXPECT_EQ(R[bRight ? 3 : 5], 0x04);
		EXPECT_EQ(R[4], 0x02);
		EXPECT_EQ(R[13], 0x82);
		EXPECT_EQ(R[14], 0x02);
		// Byte 17 names the side: 1 for left, 2 for right.
		EXPECT_EQ(R[17], bRight ? 2 : 1);
		EXPECT_EQ(R[18], 0x02);
		// The six address bytes come back in the order in which they were set.
		EXPECT_EQ(FBytes(R.begin() + 19, R.begin() + 25), FBytes(std::begin(Mac), std::end(Mac)));
		EXPECT_EQ(R[25], 0x01);
		EXPECT_EQ(R[26], 0x01);
		hid_close(H);
		// The handle is already closed and the reset ends this pass, so nothing must be left for
		// TearDown.
		Opened.clear();
		Bus().Reset();
	}
}

// Reads three places in the virtual flash. A request holds a four-byte little-endian address and a
// length; the reply repeats those five bytes from byte 15 and puts the data at byte 20.
TEST_F(VirtualJoyconBus, FlashReadEchoesTheRequestAndReturnsTheImage)
{
	FDeviceId Id;
	hid_device* H = OpenJoycon(true, Id);
	ASSERT_NE(H, nullptr);

	// Bytes 20 60 00 00 are address 0x6020 and 0x18 asks for 24 bytes, so the data fills reply
	// bytes 20 to 43.
	ASSERT_EQ(Write(H, Subcommand(1, 0x10, {0x20, 0x60, 0x00, 0x00, 0x18})), 16);
	FBytes R = Read(H, 1000);
	ASSERT_EQ(R.size(), 49u);
	EXPECT_EQ(R[0], 0x21);
	EXPECT_EQ(R[13], 0x90);
	EXPECT_EQ(R[14], 0x10);
	EXPECT_EQ(FBytes(R.begin() + 15, R.begin() + 20), (FBytes{0x20, 0x60, 0x00, 0x00, 0x18}));
	// Factory IMU calibration: zero origins, accel sensitivity 0x4000, gyro origin zero, gyro sensitivity 0x343B.
	const FBytes Imu = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x40, 0x00, 0x40,
		0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3B, 0x34, 0x3B, 0x34, 0x3B, 0x34};
	EXPECT_EQ(FBytes(R.begin() + 20, R.begin() + 44), Imu);
	EXPECT_EQ(R[44], 0x00); // nothing past the length asked for

	// Stick calibration: centre 0x800/0x800, spans 0x600, in bytes 9-17 of the block.
	ASSERT_EQ(Write(H, Subcommand(2, 0x10, {0x3D, 0x60, 0x00, 0x00, 0x12})), 16);
	R = Read(H, 1000);
	ASSERT_EQ(R.size(), 49u);
	// Byte 9 of the block is reply byte 29. Each three bytes hold two 12-bit values: 00 08 80
	// gives 0x800 and 0x800, and 00 06 60 gives 0x600 and 0x600.
	EXPECT_EQ(FBytes(R.begin() + 29, R.begin() + 38),
		(FBytes{0x00, 0x08, 0x80, 0x00, 0x06, 0x60, 0x00, 0x06, 0x60}));

	// Overwritten flash is what the next read returns; the reply is truncated to 49 bytes.
	Bus().WriteFlash(Id, 0x8010, {0xA1, 0xB2, 0xC3});
	// The fourth byte was never written and reads as 0xFF.
	EXPECT_EQ(Bus().ReadFlash(Id, 0x8010, 4), (FBytes{0xA1, 0xB2, 0xC3, 0xFF}));
	ASSERT_EQ(Write(H, Subcommand(3, 0x10, {0x10, 0x80, 0x00, 0x00, 0x40})), 16);
	R = Read(H, 1000);
	ASSERT_EQ(R.size(), 49u);
	// The echoed length stays 64 although only 29 data bytes fit between byte 20 and the end of
	// the reply.
	EXPECT_EQ(R[19], 0x40);
	EXPECT_EQ(FBytes(R.begin() + 20, R.begin() + 24), (FBytes{0xA1, 0xB2, 0xC3, 0xFF}));
}

TEST_F(VirtualJoyconBus, OtherSubcommandsGetAPlainAckWithNoData)
{
	FDeviceId Id;
	hid_device* H = OpenJoycon(false, Id);
	for (const uint8_t Sub : {uint8_t{0x48}, uint8_t{0x40}, uint8_t{0x30}, uint8_t{0x22}})
	{
		ASSERT_EQ(Write(H, Subcommand(1, Sub, {0x01})), 12);
		const FBytes R = Read(H, 1000);
		ASSERT_EQ(R.size(), 49u) << int(Sub);
		// The top bit alone marks an acknowledgement without data, in contrast to 0x90 for a flash
		// read and 0x82 for device info.
		EXPECT_EQ(R[13], 0x80);
		EXPECT_EQ(R[14], Sub);
		EXPECT_EQ(R[15], 0x00);
	}
	EXPECT_FALSE(Bus().IsStreaming(Id));
	// Rumble-only reports and foreign devices are recorded but never answered.
	ASSERT_EQ(Write(H, {0x10, 0x02, 0x00, 0x01, 0x40, 0x40, 0x00, 0x01, 0x40, 0x40}), 10);
	EXPECT_EQ(Read(H, 0).size(), 0u);
	const FDeviceId Foreign = Bus().AddDevice(FDeviceDesc::ForeignDevice(1, 2, "/virtual/other"));
	hid_device* F = Open("/virtual/other");
	ASSERT_EQ(Write(F, Subcommand(1, 0x02)), 11);
	EXPECT_EQ(Read(F, 0).size(), 0u);
	EXPECT_EQ(Bus().Outputs(Foreign).size(), 1u);
}

// Sets every input to a value of its own, switches streaming on and compares the reports byte by
// byte, so that a swapped axis, side or byte order shows.
TEST_F(VirtualJoyconBus, StreamsFullReportsWithTheCurrentStateAfterInputModeSwitch)
{
	FDeviceId Id;
	hid_device* H = OpenJoycon(true, Id);
	Bus().SetStreamPeriod(Id, FMilliseconds(2));
	Bus().SetButtonBytes(Id, 0x08, 0x02, 0x40);
	// A stick packs as X low, then Y's low nibble above X's high nibble, then Y high. 0x123 and
	// 0xABC become 23 C1 AB; the left stick's 0xFFF and 0x001 become FF 1F 00.
	Bus().SetRightStick(Id, 0x123, 0xABC);
	Bus().SetLeftStick(Id, 0xFFF, 0x001);
	Bus().SetConnection(Id, 0x1);
	FMotionSample Motion;
	Motion.Accel[0] = -2;
	Motion.Accel[1] = 0x1234;
	Motion.Accel[2] = 4096;
	Motion.Gyro[0] = -32768;
	Motion.Gyro[1] = 32767;
	Motion.Gyro[2] = 7;
	Bus().SetMotion(Id, Motion);
	EXPECT_EQ(Read(H, 0).size(), 0u); // nothing streams before the switch

	ASSERT_EQ(Write(H, Subcommand(1, 0x03, {0x30})), 12);
	// The reply to the mode switch has to be read first, because it is queued ahead of the
	// streamed reports.
	const FBytes Ack = Read(H, 1000);
	ASSERT_EQ(Ack.size(), 49u);
	EXPECT_EQ(Ack[14], 0x03);
	EXPECT_TRUE(Bus().IsStreaming(Id));

	const FBytes A = Read(H, 1000);
	const FBytes B = Read(H, 1000);
	ASSERT_EQ(A.size(), 49u);
	ASSERT_EQ(B.size(), 49u);
	EXPECT_EQ(A[0], 0x30);
	// The cast lets the timer go from 255 back to 0.
	EXPECT_EQ(static_cast<uint8_t>(A[1] + 1), B[1]); // timer counts reports
	// High nibble 8 is the battery, which this test leaves at its default; low nibble 1 is the
	// connection set above.
	EXPECT_EQ(A[2], 0x81);
	EXPECT_EQ(FBytes(A.begin() + 3, A.begin() + 12),
		(FBytes{0x08, 0x02, 0x40, 0xFF, 0x1F, 0x00, 0x23, 0xC1, 0xAB}));
	// Little-endian, accel before gyro: -2 is FE FF, 4096 is 00 10 and -32768 is 00 80.
	const FBytes Sample = {0xFE, 0xFF, 0x34, 0x12, 0x00, 0x10, 0x00, 0x80, 0xFF, 0x7F, 0x07, 0x00};
	// A report repeats the 12-byte sample three times, at bytes 13, 25 and 37, and so ends at byte
	// 49.
	for (int I = 0; I < 3; ++I)
	{
		EXPECT_EQ(FBytes(A.begin() + 13 + 12 * I, A.begin() + 25 + 12 * I), Sample) << I;
	}

	// The button word lands on the side's own byte; 0x3F returns to simple mode.
	Bus().SetButtons(Id, 0x0100);
	FBytes C;
	do
	{
		// Reports buffered before the change still carry the old buttons, so they are skipped
		// until byte 4 shows the new word. A time-out gives an empty vector and ends the loop as
		// well.
		C = Read(H, 1000);
	} while (C.size() == 49u && C[4] != 0x01);
	ASSERT_EQ(C.size(), 49u);
	// The word 0x0100 has a zero low byte, which replaces the 0x08 set earlier on the right side's
	// byte. Byte 5 belongs to the other side and keeps its 0x40.
	EXPECT_EQ(C[3], 0x00);
	EXPECT_EQ(C[5], 0x40);
	EXPECT_EQ(Bus().Buttons(Id), 0x0100);
	ASSERT_EQ(Write(H, Subcommand(2, 0x03, {0x3F})), 12);
	EXPECT_FALSE(Bus().IsStreaming(Id));
}

TEST_F(VirtualJoyconBus, BacklogIsCappedAtSixtyFourReportsOldestDropped)
{
	FDeviceId Id;
	hid_device* H = OpenJoycon(false, Id);
	// A marker with an id of its own, queued first and therefore the oldest entry. It must be gone
	// after the overflow.
	Bus().InjectReport(Id, {0x31, 0xEE});
	Bus().SetStreamPeriod(Id, FMilliseconds(1));
	Bus().StartStreaming(Id);
	// Reports accrue by the clock: 200 ms at 1 ms make far more than the buffer holds.
	std::this_thread::sleep_until(FClock::now() + FMilliseconds(200));
	// Stopping fixes the number of buffered reports, so the drain below can't be topped up while
	// it runs.
	Bus().StopStreaming(Id);
	EXPECT_EQ(Bus().BufferedReports(Id), 64u);

	int Count = 0;
	int Previous = -1;
	for (FBytes R = Read(H, 0); !R.empty(); R = Read(H, 0), ++Count)
	{
		ASSERT_EQ(R[0], 0x30) << "the injected report should have been dropped";
		if (Previous >= 0)
		{
			// Consecutive timer values show that the 64 survivors have no gap: reports are dropped
			// at the old end only. Previous is -1 until the first report has been read.
			EXPECT_EQ(R[1], static_cast<uint8_t>(Previous + 1));
		}
		Previous = R[1];
	}
	EXPECT_EQ(Count, 64);
}

// A reply doesn't overtake reports that are already buffered, so a host has to skip streamed ones
// before it finds its answer.
TEST_F(VirtualJoyconBus, SubcommandReplyQueuesBehindTheStreamedBacklog)
{
	FDeviceId Id;
	hid_device* H = OpenJoycon(true, Id);
	Bus().SetStreamPeriod(Id, FMilliseconds(1));
	Bus().StartStreaming(Id);
	std::this_thread::sleep_until(FClock::now() + FMilliseconds(20)); // let a backlog accrue
	ASSERT_EQ(Write(H, Subcommand(1, 0x10, {0x20, 0x60, 0x00, 0x00, 0x18})), 16);
	int Streamed = 0;
	FBytes R = Read(H, 1000);
	while (R.size() == 49u && R[0] == 0x30)
	{
		++Streamed;
		R = Read(H, 1000);
	}
	ASSERT_EQ(R.size(), 49u);
	EXPECT_EQ(R[0], 0x21);
	EXPECT_EQ(R[14], 0x10);
	// 20 ms at 1 ms make about 20 reports; asking for 10 leaves room for timing.
	EXPECT_GE(Streamed, 10);
}

TEST_F(VirtualJoyconBus, InjectedReportsComeBackExactlyAndTruncatedToTheBuffer)
{
	FDeviceId Id;
	hid_device* H = OpenJoycon(false, Id);
	const FBytes Short = {0x31, 0x01, 0x8E, 0x00};
	const FBytes Long(60, 0xAB);
	Bus().InjectReport(Id, Short);
	Bus().InjectReport(Id, Long);
	// A short report comes back at its own length, without padding to a full one.
	EXPECT_EQ(Read(H, 0), Short);
	int N = 0;
	// A ten-byte buffer receives the first ten of the 60 bytes, and the result is 10 and not the
	// full length.
	EXPECT_EQ(Read(H, 0, &N, 10), FBytes(10, 0xAB));
	EXPECT_EQ(N, 10);
	Bus().InjectReport(Id, Short);
	Bus().ClearInput(Id);
	EXPECT_EQ(Read(H, 0, &N), FBytes{});
	EXPECT_EQ(N, 0);
	// The empty read counts as a call but not as a delivery, hence 3 against 2.
	EXPECT_EQ(Bus().ReadCalls(Id), 3);
	EXPECT_EQ(Bus().ReportsDelivered(Id), 2);
}

TEST_F(VirtualJoyconBus, ReadTimesOutWithZeroAndNonblockingReadReturnsAtOnce)
{
	FDeviceId Id;
	hid_device* H = OpenJoycon(true, Id);
	// Neither 0 nor -1, so a result that was never written would show.
	int N = -7;
	Read(H, 30, &N);
	EXPECT_EQ(N, 0);
	// A time-out is not an error and leaves no message behind.
	EXPECT_EQ(hid_error(H), nullptr);
	unsigned char Buffer[64];
	ASSERT_EQ(hid_set_nonblocking(H, 1), 0);
	EXPECT_EQ(hid_read(H, Buffer, sizeof(Buffer)), 0);
	Bus().InjectReport(Id, {0x31, 0x00});
	EXPECT_EQ(hid_read(H, Buffer, sizeof(Buffer)), 2);
	// A missing buffer is an error even in non-blocking mode, where an empty queue gives 0.
	EXPECT_EQ(hid_read_timeout(H, nullptr, 64, 0), -1);
}

// Unplugs a streaming Joy-Con with a button held, then plugs it in again under another path. The
// state set up first is there to show that the replug clears it.
TEST_F(VirtualJoyconBus, UnplugFailsHandlesAndHidesTheDeviceUntilReplug)
{
	FDeviceId Id;
	hid_device* H = OpenJoycon(true, Id);
	ASSERT_EQ(Write(H, Subcommand(1, 0x03, {0x30})), 12);
	Bus().SetButtons(Id, 0x0008);
	ASSERT_TRUE(Bus().Unplug(Id));
	EXPECT_FALSE(Bus().IsPlugged(Id));

	int N = 0;
	// An unplugged device gives -1 at once; 0 would look to the caller like a quiet but living
	// one.
	Read(H, 0, &N);
	EXPECT_EQ(N, -1);
	EXPECT_EQ(Write(H, Subcommand(2, 0x48, {0x01})), -1);
	EXPECT_NE(hid_error(H), nullptr);
	EXPECT_EQ(hid_enumerate(0, 0), nullptr);
	EXPECT_EQ(hid_open_path("/virtual/right"), nullptr);

	// A replug is a freshly connected device; the old handle stays dead.
	ASSERT_TRUE(Bus().Replug(Id, std::string("/virtual/right-again")));
	// Handles belong to the connection they were opened on, so this one keeps failing although the
	// device is back.
	Read(H, 0, &N);
	EXPECT_EQ(N, -1);
	hid_device_info* const List = hid_enumerate(0, 0);
	ASSERT_NE(List, nullptr);
	EXPECT_STREQ(List->path, "/virtual/right-again");
	hid_free_enumeration(List);
	hid_device* const Again = Open("/virtual/right-again");
	ASSERT_NE(Again, nullptr);
	EXPECT_FALSE(Bus().IsStreaming(Id));
	EXPECT_EQ(Bus().Buttons(Id), 0);
	EXPECT_EQ(Read(Again, 0).size(), 0u);
	ASSERT_EQ(Write(Again, Subcommand(1, 0x48, {0x01})), 12);
	EXPECT_EQ(Read(Again, 1000).size(), 49u);
	EXPECT_EQ(Bus().OpenHandles(Id), 2); // the old one is still open until closed
}

// Blocks a reader with no time limit and ends the read once by unplugging and once by closing the
// handle. Both must wake it with -1, or the join would never return.
TEST_F(VirtualJoyconBus, UnplugAndCloseWakeABlockedReaderWithMinusOne)
{
	for (const bool bClose : {false, true})
	{
		FDeviceId Id;
		hid_device* H = OpenJoycon(false, Id);
		std::atomic<int> Result{-7};
		std::thread Reader([&] {
			unsigned char Buffer[64];
			Result = hid_read_timeout(H, Buffer, sizeof(Buffer), -1);
		});
		// Without this wait the close or unplug could come before the read, and the wake-up would
		// go untested.
		ASSERT_TRUE(Bus().WaitForReadInFlight(Id));
		EXPECT_TRUE(Bus().ReadInFlight(Id));
		if (bClose)
		{
			hid_close(H);
			Opened.clear();
		}
		else
		{
			Bus().Unplug(Id);
		}
		// Joined before anything is checked, so that Result is final and the reader is done with
		// the handle.
		Reader.join();
		EXPECT_EQ(Result.load(), -1) << (bClose ? "close" : "unplug");
		EXPECT_FALSE(Bus().ReadInFlight(Id));
		if (bClose)
		{
			const std::vector<FCloseEvent> Closes = Bus().CloseEvents();
			ASSERT_EQ(Closes.size(), 1u);
			// The bus notes that this close came under a read. The poll thread tests look at the
			// same flag to show that an adapter does not close that way.
			EXPECT_TRUE(Closes[0].bReadInFlight);
		}
		// Only the unplug pass still has a handle here; it must be closed before the reset that
		// starts the next pass.
		for (hid_device* Open : Opened)
		{
			hid_close(Open);
		}
		Opened.clear();
		Bus().Reset();
	}
}

struct FKnobCase
{
	const char* Name;
	FReplyBehaviour Behaviour;
	int ExpectedLength; // 0: no reply
	int ExpectedFirst;
	int ExpectedAck;    // -1: not checked
};

// GoogleTest picks this up to print a failing case by name instead of as raw bytes.
void PrintTo(const FKnobCase& Case, std::ostream* Out)
{
	*Out << Case.Name;
}

class VirtualJoyconReplyKnobs : public VirtualJoyconBus, public ::testing::WithParamInterface<FKnobCase>
{
};

// Applies one reply mode to flash reads and checks the shape of the answer, then sends subcommand
// 0x48 to show that the setting touches no other subcommand.
TEST_P(VirtualJoyconReplyKnobs, ShapeTheFlashReadReply)
{
	const FKnobCase& Case = GetParam();
	FDeviceId Id;
	hid_device* H = OpenJoycon(true, Id);
	Bus().SetReplyBehaviour(Id, 0x10, Case.Behaviour);
	ASSERT_EQ(Write(H, Subcommand(1, 0x10, {0x20, 0x60, 0x00, 0x00, 0x18})), 16);
	int N = 0;
	// For Silent the wait has to run out in full, so it is short. The other modes return as soon
	// as the reply is there, and 5000 ms amply covers the delay of the Late case.
	const FBytes R = Read(H, Case.ExpectedLength == 0 ? 50 : 5000, &N);
	ASSERT_EQ(N, Case.ExpectedLength);
	if (N > 0)
	{
		EXPECT_EQ(R[0], Case.ExpectedFirst);
	}
	if (Case.ExpectedAck >= 0)
	{
		// A Nack answers 0x10 where the normal reply has 0x90: the same byte with the top bit
		// clear. The echoed request must be there in both.
		EXPECT_EQ(R[13], Case.ExpectedAck);
		EXPECT_EQ(FBytes(R.begin() + 15, R.begin() + 20), (FBytes{0x20, 0x60, 0x00, 0x00, 0x18}));
	}
	// Other subcommands keep answering normally.
	ASSERT_EQ(Write(H, Subcommand(2, 0x48, {0x01})), 12);
	const FBytes Other = Read(H, 5000);
	ASSERT_EQ(Other.size(), 49u);
	EXPECT_EQ(Other[13], 0x80);
	EXPECT_EQ(Other[14], 0x48);
}

// Late sets the second behaviour field, the delay, and Garbage sets the third, which comes back as
// the first byte of the report. The lambda uses the case name as the test's suffix.
INSTANTIATE_TEST_SUITE_P(Modes, VirtualJoyconReplyKnobs,
	::testing::Values(FKnobCase{"Normal", {EReplyMode::Normal, 0, 0}, 49, 0x21, 0x90},
		FKnobCase{"Nack", {EReplyMode::Nack, 0, 0}, 49, 0x21, 0x10},
		FKnobCase{"Silent", {EReplyMode::Silent, 0, 0}, 0, 0, -1},
		FKnobCase{"Late", {EReplyMode::Late, 30, 0}, 49, 0x21, 0x90},
		FKnobCase{"Garbage", {EReplyMode::Garbage, 0, 0x3F}, 49, 0x3F, -1}),
	[](const ::testing::TestParamInfo<FKnobCase>& Info) { return std::string(Info.param.Name); });

TEST_F(VirtualJoyconBus, LateReplyIsNotThereBeforeItsDelayAndAllModeYieldsToPerSubcommand)
{
	FDeviceId Id;
	hid_device* H = OpenJoycon(false, Id);
	// The delay is far longer than the test, so the reply to 0x48 can't fall due while it runs.
	Bus().SetReplyBehaviourForAll(Id, {EReplyMode::Late, 60000, 0});
	// A setting for one subcommand wins over the one for all.
	Bus().SetReplyBehaviour(Id, 0x40, {EReplyMode::Normal, 0, 0});
	ASSERT_EQ(Write(H, Subcommand(1, 0x48, {0x01})), 12);
	EXPECT_EQ(Read(H, 0).size(), 0u);
	ASSERT_EQ(Write(H, Subcommand(2, 0x40, {0x01})), 12);
	// The answer to 0x40 arrives although the earlier 0x48 is still waiting for its delay: a late
	// reply doesn't hold up the ones after it.
	const FBytes R = Read(H, 1000);
	ASSERT_EQ(R.size(), 49u);
	EXPECT_EQ(R[14], 0x40);
	// Removes the general setting as well as the single one, so 0x30 is answered without delay
	// again.
	Bus().ClearReplyBehaviours(Id);
	ASSERT_EQ(Write(H, Subcommand(3, 0x30, {0x01})), 12);
	EXPECT_EQ(Read(H, 1000)[14], 0x30);
}

TEST_F(VirtualJoyconBus, RecordsOutputReportsAndFailsWritesOnDemand)
{
	FDeviceId Id;
	hid_device* H = OpenJoycon(true, Id);
	const FBytes Sub = Subcommand(5, 0x48, {0x01});
	const FBytes Rumble = {0x10, 0x06, 0x00, 0x01, 0x40, 0x40, 0x00, 0x01, 0x40, 0x40};
	ASSERT_EQ(Write(H, Sub), 12);
	ASSERT_EQ(Write(H, Rumble), 10);
	Bus().SetWritesFail(Id, true);
	// A failing write is not recorded either: of the five writes in this test only the three that
	// succeed appear below.
	EXPECT_EQ(Write(H, Sub), -1);
	EXPECT_EQ(Write(H, FBytes{}), -1);
	Bus().SetWritesFail(Id, false);
	ASSERT_EQ(Write(H, Sub), 12);

	const std::vector<FOutputRecord> All = Bus().Outputs(Id);
	ASSERT_EQ(All.size(), 3u);
	EXPECT_EQ(All[0].Bytes, Sub);
	EXPECT_EQ(All[1].Bytes, Rumble);
	// Less or equal, because two writes in a row may get the same clock reading.
	EXPECT_LE(All[0].Time, All[1].Time);
	EXPECT_LE(All[1].Time, All[2].Time);
	EXPECT_EQ(Bus().SubcommandOutputs(Id).size(), 2u);
	ASSERT_EQ(Bus().RumbleOutputs(Id).size(), 1u);
	EXPECT_EQ(Bus().RumbleOutputs(Id)[0].Bytes, Rumble);
	EXPECT_EQ(Bus().OutputsWithId(Id, 0x21).size(), 0u);
}

TEST_F(VirtualJoyconBus, WaitsReturnWhenAnotherThreadMeetsTheCondition)
{
	FDeviceId Id;
	hid_device* H = OpenJoycon(true, Id);
	// Nothing has been written yet, so this shows that the wait gives up and returns false.
	EXPECT_FALSE(Bus().WaitForOutputs(Id, 1, FMilliseconds(1)));

	std::thread Writer([&] {
		for (uint8_t I = 1; I <= 3; ++I)
		{
			Write(H, Subcommand(I, 0x48, {0x01}));
		}
		Write(H, {0x10, 0x07, 0x00, 0x01, 0x40, 0x40, 0x00, 0x01, 0x40, 0x40});
	});
	// The wait asks for at least three reports, so it still holds if the writer is already past
	// them.
	EXPECT_TRUE(Bus().WaitForOutputs(Id, 3));
	// The predicate sees the whole record at each check. The rumble report is the writer's last,
	// so once it is at the end the condition stays true.
	EXPECT_TRUE(Bus().WaitForOutputs(Id, [](const std::vector<FOutputRecord>& Out) {
		return !Out.empty() && Out.back().Bytes[0] == 0x10;
	}));
	Writer.join();
}

// Runs a poller like a real host, changes the buttons and waits until a report with the new state
// has been read. Tests can then act on the change without sleeping for a guessed time.
TEST_F(VirtualJoyconBus, WaitForStreamReportConsumedMeansTheHostSawTheNewState)
{
	FDeviceId Id;
	hid_device* H = OpenJoycon(true, Id);
	Bus().SetStreamPeriod(Id, FMilliseconds(3));
	Bus().StartStreaming(Id);
	std::atomic<bool> bStop{false};
	std::mutex SeenMutex;
	std::vector<uint8_t> Seen; // byte 3 of every 0x30 report read
	std::thread Poller([&] {
		while (!bStop)
		{
			unsigned char Buffer[64];
			// The short time-out lets the loop look at bStop regularly even when no report comes.
			if (hid_read_timeout(H, Buffer, sizeof(Buffer), 20) > 0 && Buffer[0] == 0x30)
			{
				std::lock_guard<std::mutex> Lock(SeenMutex);
				Seen.push_back(Buffer[3]);
			}
		}
	});
	Bus().SetButtons(Id, 0x0008);
	// Kept in a variable so that the poller is stopped and joined before any assertion; leaving
	// the test with a joinable thread would end the process.
	const bool bConsumed = Bus().WaitForStreamReportConsumed(Id);
	bStop = true;
	Poller.join();
	ASSERT_TRUE(bConsumed);
	std::lock_guard<std::mutex> Lock(SeenMutex);
	ASSERT_FALSE(Seen.empty());
	// 0x0008 lands on byte 3, the right side's own. The buttons don't change again, so reports
	// read after the awaited one carry the same value and the last entry is enough.
	EXPECT_EQ(Seen.back(), 0x08);
}
} // namespace
