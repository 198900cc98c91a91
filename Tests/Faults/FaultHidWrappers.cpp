// hid_close and hid_exit, wrapped at link time (-Wl,--wrap): each call notes what was still alive
// when the plug-in made it, then goes on to the virtual bus.
#include "FaultTestFixtures.h"

#include <hidapi/hidapi.h>

#include <mutex>

namespace
{
	std::mutex RecordMutex;
	FaultTest::FTeardownRecord Record;
}

extern "C" {
void __real_hid_close(hid_device* Device);
int __real_hid_exit(void);

void __wrap_hid_close(hid_device* Device)
{
	{
		std::lock_guard<std::mutex> Lock(RecordMutex);
		Record.LiveThreadsAtClose.push_back(FRunnableThread::GetNumLiveThreads());
	}
	__real_hid_close(Device);
}

int __wrap_hid_exit(void)
{
	{
		std::lock_guard<std::mutex> Lock(RecordMutex);
		Record.OpenHandlesAtExit.push_back(VirtualHid::Bus().OpenHandles());
	}
	return __real_hid_exit();
}
}

namespace FaultTest
{
FTeardownRecord TakeTeardownRecord()
{
	std::lock_guard<std::mutex> Lock(RecordMutex);
	FTeardownRecord Taken = std::move(Record);
	Record = FTeardownRecord();
	return Taken;
}
} // namespace FaultTest
