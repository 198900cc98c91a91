// The input device: its tick, its teardown and device discovery. Everything here runs on the
// game thread; the poll threads never touch the device or its adapter list.
#include "HIDInputDevice.h"

#include "HAL/PlatformTime.h"
#include "HAL/RunnableThread.h"
#include "HIDAdapter.h"
#include "HIDInputGlobals.h"
#include "HIDInputPollRunnable.h"
#include "JoyconProtocol.h"

namespace
{
	// 1.0 s between scans: an enumeration costs a full walk of the HID devices on the game thread,
	// and a Joy-Con plugged in is picked up soon enough.
	constexpr double RescanIntervalSeconds = 1.0;

	// Built anew for each rescan; the factories capture nothing.
	TArray<FSupportedHIDDevice> MakeSupportedDevices()
	{
		TArray<FSupportedHIDDevice> SupportedDevices;
		SupportedDevices.Add(FSupportedHIDDevice{JoyconProtocol::NintendoVendorId, JoyconProtocol::JoyconLeftProductId,
			[](const hid_device_info* Info) -> TSharedPtr<FHIDAdapter> { return MakeShared<FJoyconAdapter>(Info, false); }});
		SupportedDevices.Add(FSupportedHIDDevice{JoyconProtocol::NintendoVendorId, JoyconProtocol::JoyconRightProductId,
			[](const hid_device_info* Info) -> TSharedPtr<FHIDAdapter> { return MakeShared<FJoyconAdapter>(Info, true); }});
		return SupportedDevices;
	}
}

FHIDInputDevice::FHIDInputDevice(const TSharedRef<FGenericApplicationMessageHandler>& InMessageHandler)
	: MessageHandler(InMessageHandler)
{
}

FHIDInputDevice::~FHIDInputDevice()
{
	// First to last: each adapter stops and joins its poll thread, then closes its handle.
	for (TSharedPtr<FHIDAdapter>& Adapter : Adapters)
	{
		Adapter.Reset();
	}
	Adapters.Empty();

	// After the last handle has closed. The result says nothing we could act on.
	hid_exit();
	// MessageHandler goes with the members.
}

void FHIDInputDevice::Tick(float DeltaTime)
{
	(void)DeltaTime;

	const double Now = FPlatformTime::Seconds();
	if (Now > NextScanTime)
	{
		// Set before the scan, so the next one falls due a second after this one started,
		// however long set-up held the game thread.
		NextScanTime = Now + RescanIntervalSeconds;
		RescanDevices();
	}

	// Closures linked while this drain runs are run by it too.
	FHIDInputClosure Event;
	while (GGameThreadEvents.Dequeue(Event))
	{
		Event();
		Event = nullptr;
	}
}

void FHIDInputDevice::SendControllerEvents()
{
	// Every event goes out from the queued closures, during Tick.
}

void FHIDInputDevice::SetMessageHandler(const TSharedRef<FGenericApplicationMessageHandler>& InMessageHandler)
{
	MessageHandler = InMessageHandler;
}

bool FHIDInputDevice::Exec(UWorld* InWorld, const TCHAR* Cmd, FOutputDevice& Ar)
{
	(void)InWorld;
	(void)Cmd;
	(void)Ar;
	return false;
}

void FHIDInputDevice::SetChannelValue(int32 ControllerId, FForceFeedbackChannelType ChannelType, float Value)
{
	// Joy-Cons rumble only through "SendBoop" and PlayJoyconRumble.
	(void)ControllerId;
	(void)ChannelType;
	(void)Value;
}

void FHIDInputDevice::SetChannelValues(int32 ControllerId, const FForceFeedbackValues& Values)
{
	(void)ControllerId;
	(void)Values;
}

void FHIDInputDevice::RescanDevices()
{
	// Keys compare without regard to ASCII case; of two adapters under one key the later wins.
	TMap<FString, TSharedPtr<FHIDAdapter>> KnownByPath;
	// By adapter identity: those whose key no entry has had yet.
	TSet<TSharedPtr<FHIDAdapter>> Unseen;
	for (const TSharedPtr<FHIDAdapter>& Adapter : Adapters)
	{
		KnownByPath.Add(Adapter->DeviceKey, Adapter);
		Unseen.Add(Adapter);
	}

	TArray<FSupportedHIDDevice> SupportedDevices = MakeSupportedDevices();
	TArray<TSharedPtr<FHIDAdapter>> NewAdapters;

	hid_device_info* DeviceList = hid_enumerate(0, 0);
	for (const hid_device_info* Info = DeviceList; Info != nullptr; Info = Info->next)
	{
		const FString Key = ConvertDevicePath(Info->path);
		const TSharedPtr<FHIDAdapter>* Known = KnownByPath.Find(Key);
		if (Known && !(*Known)->HasDeviceFailed())
		{
			// A known device is left alone: no reopening, no second set-up.
			Unseen.Remove(*Known);
			continue;
		}
		// A known key whose handle has failed is a device that went and came back between two
		// scans: it gets a new adapter like any new device, and the old one stays unseen.

		for (const FSupportedHIDDevice& Supported : SupportedDevices)
		{
			if (Supported.VendorId != Info->vendor_id || Supported.ProductId != Info->product_id)
			{
				continue;
			}
			TSharedPtr<FHIDAdapter> Adapter = Supported.Factory(Info);
			checkf(Adapter.IsValid(), TEXT("Supported device factory returned an adapter"));
			if (Adapter->Device != nullptr)
			{
				Adapters.Add(Adapter);
				NewAdapters.Add(Adapter);
			}
			// Otherwise the open failed: the adapter dies here and the device is tried again next scan.
		}
	}
	// Adapters keep their own copies of what they read from their entry.
	hid_free_enumeration(DeviceList);

	// An adapter goes only once its handle has failed: its key was not listed (unplugged), or was
	// listed again and got a new adapter above (gone and back between two scans). One that is merely
	// missing from this enumeration (a failed or partial one) stays as it is. The gone ones go before
	// any new adapter is set up, oldest first, so that their releases reach the engine before
	// anything of a new adapter does.
	TArray<TSharedPtr<FHIDAdapter>> Gone;
	for (const TSharedPtr<FHIDAdapter>& Adapter : Adapters)
	{
		if (Unseen.Contains(Adapter) && Adapter->HasDeviceFailed())
		{
			Gone.Add(Adapter);
		}
	}
	// Only Adapters and Gone hold the gone adapters from here on.
	Unseen.Empty();
	KnownByPath.Empty();
	for (const TSharedPtr<FHIDAdapter>& Adapter : Gone)
	{
		// Its poll thread ends first, then what its last report held down is released.
		Adapter->Poller.Reset();
		Adapter->QueueReleaseOfHeldButtons();
		Adapters.Remove(Adapter);
	}
	// Each closes its handle here, its thread long gone.
	Gone.Empty();

	// One after another, in enumeration order: each poll thread runs before the next set-up starts.
	for (const TSharedPtr<FHIDAdapter>& Adapter : NewAdapters)
	{
		Adapter->Initialize();

		TSharedPtr<FHIDInputPollRunnable> Runnable = MakeShared<FHIDInputPollRunnable>(Adapter.Get());
		Adapter->Poller = Runnable;
		// Set before the thread exists, so its first test of the flag finds it set.
		Runnable->bRunning = true;
		// A null thread leaves the adapter listed and never polled.
		Runnable->Thread = TUniquePtr<FRunnableThread>(FRunnableThread::Create(
			Runnable.Get(), TEXT("HIDInputPollThread"), 0, TPri_Normal, FPlatformAffinity::GetNoAffinityMask()));
	}

	NewAdapters.Empty();
	SupportedDevices.Empty();
}
