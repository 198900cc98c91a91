// Linked with the system hidapi, run with the preload library and the demo script: the virtual
// Joy-Cons must lead the enumeration, and the right one must stream the scripted button press.
#include <hidapi/hidapi.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main()
{
	if (hid_init() != 0)
	{
		std::puts("hid_init failed");
		return 1;
	}
	std::vector<std::string> Paths;
	hid_device_info* const List = hid_enumerate(0, 0);
	for (hid_device_info* Info = List; Info != nullptr; Info = Info->next)
	{
		Paths.push_back(Info->path != nullptr ? Info->path : "(null)");
		std::printf("device %04X:%04X %s\n", Info->vendor_id, Info->product_id, Paths.back().c_str());
	}
	hid_free_enumeration(List);
	if (Paths.size() < 2 || Paths[0] != "/virtual/joycon-left" || Paths[1] != "/virtual/joycon-right")
	{
		std::puts("the virtual Joy-Cons do not lead the enumeration");
		return 1;
	}

	// hid_open is the real hidapi's; it enumerates and opens through the preloaded functions.
	hid_device* const ByIds = hid_open(0x057E, 0x2006, nullptr);
	if (ByIds == nullptr)
	{
		std::puts("hid_open cannot find the virtual left Joy-Con");
		return 1;
	}
	hid_close(ByIds);

	hid_device* const Right = hid_open_path("/virtual/joycon-right");
	if (Right == nullptr)
	{
		std::puts("cannot open the right Joy-Con");
		return 1;
	}
	hid_set_nonblocking(Right, 0);
	const unsigned char FullMode[] = {0x01, 0x01, 0x00, 0x01, 0x40, 0x40, 0x00, 0x01, 0x40, 0x40, 0x03, 0x30};
	if (hid_write(Right, FullMode, sizeof(FullMode)) != static_cast<int>(sizeof(FullMode)))
	{
		std::puts("write failed");
		return 1;
	}
	bool bAcked = false;
	bool bPressSeen = false;
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!bPressSeen && std::chrono::steady_clock::now() < Deadline)
	{
		unsigned char Report[64] = {};
		const int N = hid_read_timeout(Right, Report, sizeof(Report), 100);
		if (N < 0)
		{
			std::puts("read failed");
			return 1;
		}
		bAcked = bAcked || (N >= 15 && Report[0] == 0x21 && Report[13] == 0x80 && Report[14] == 0x03);
		bPressSeen = bAcked && N >= 13 && Report[0] == 0x30 && (Report[3] & 0x08) != 0;
	}
	hid_close(Right);
	hid_exit();
	std::printf("acked=%d press=%d\n", bAcked ? 1 : 0, bPressSeen ? 1 : 0);
	return bAcked && bPressSeen ? 0 : 1;
}
