/*
 * Cuts the bytes of a descriptor into lines on a separate thread and queues them for the game
 * thread. Start launches Run, which polls, reads and calls PushLine until the input ends or Stop
 * raises the flag. Shutdown, also run by the destructor, kills the thread and waits for it.
 */
#include "HostConsoleInput.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "HAL/RunnableThread.h"

namespace
{
/** How often a blocked reader looks at its stop flag. */
constexpr int StopCheckIntervalMs = 50;
}

FHostConsoleInput::FHostConsoleInput(int InFd)
	: Fd(InFd)
{
}

FHostConsoleInput::~FHostConsoleInput()
{
	Shutdown();
}

bool FHostConsoleInput::Start()
{
	check(!Thread.IsValid());
	Thread.Reset(FRunnableThread::Create(this, TEXT("ConsoleInput")));
	return Thread.IsValid();
}

void FHostConsoleInput::Shutdown()
{
	if (Thread.IsValid())
	{
		Thread->Kill(true);
		Thread.Reset();
	}
}

bool FHostConsoleInput::TryGetLine(FString& OutLine)
{
	return Lines.Dequeue(OutLine);
}

bool FHostConsoleInput::IsEndOfInput() const
{
	// The flag is set after the last line went in, so reading it first never loses a line.
	return bEndOfInput.load(std::memory_order_acquire) && Lines.IsEmpty();
}

void FHostConsoleInput::Stop()
{
	bStopRequested.store(true, std::memory_order_relaxed);
}

void FHostConsoleInput::PushLine(std::string Line)
{
	if (!Line.empty() && Line.back() == '\r')
	{
		Line.pop_back();
	}
	Lines.Enqueue(FString(Line.c_str()));
}

uint32 FHostConsoleInput::Run()
{
	std::string Pending;
	char Buffer[1024];
	while (!bStopRequested.load(std::memory_order_relaxed))
	{
		pollfd Poll{Fd, POLLIN, 0};
		// The timeout bounds the wait in Shutdown: with no input arriving, a raised stop flag is
		// seen after about 50 ms.
		const int Ready = ::poll(&Poll, 1, StopCheckIntervalMs);
		if (Ready < 0 && errno == EINTR)
		{
			continue;
		}
		if (Ready == 0)
		{
			continue;
		}
		const ssize_t Count = Ready > 0 ? ::read(Fd, Buffer, sizeof(Buffer)) : -1;
		if (Count < 0 && errno == EINTR)
		{
			continue;
		}
		if (Count <= 0)
		{
			break;
		}
		Pending.append(Buffer, static_cast<size_t>(Count));
		// One read may hold several lines or part of one: "ab\ncd" queues "ab" and keeps "cd"
		// until more bytes arrive.
		for (size_t End = Pending.find('\n'); End != std::string::npos; End = Pending.find('\n'))
		{
			PushLine(Pending.substr(0, End));
			Pending.erase(0, End + 1);
		}
	}
	// Text without a final newline still counts as a line.
	if (!Pending.empty())
	{
		PushLine(MoveTemp(Pending));
	}
	bEndOfInput.store(true, std::memory_order_release);
	return 0;
}
