#pragma once

#include <atomic>
#include <string>

#include "CoreTypes.h"
#include "Containers/Queue.h"
#include "Containers/UnrealString.h"
#include "HAL/Runnable.h"
#include "Templates/UniquePtr.h"

class FRunnableThread;

/**
 * Reads console lines from a file descriptor on a thread of its own ("ConsoleInput") and hands them
 * to the game thread through a single-producer queue.
 */
class FHostConsoleInput : public FRunnable
{
public:
	/** Does not take ownership of Fd. */
	explicit FHostConsoleInput(int InFd);
	virtual ~FHostConsoleInput() override;

	/** Starts the reader thread; false when it could not be started. Game thread. */
	bool Start();

	/** Stops the reader thread and waits for it. Game thread; safe to call twice. */
	void Shutdown();

	/** The next line typed, without its line end. Game thread. */
	bool TryGetLine(FString& OutLine);

	/** True once the input has ended and every line has been taken. Game thread. */
	bool IsEndOfInput() const;

	virtual uint32 Run() override;
	virtual void Stop() override;

private:
	void PushLine(std::string Line);

	const int Fd;
	TUniquePtr<FRunnableThread> Thread;

	/** Reader thread produces, game thread consumes. */
	TQueue<FString, EQueueMode::Spsc> Lines;

	/** Set by the reader thread after its last line is queued. */
	std::atomic<bool> bEndOfInput{false};

	/** Set by the game thread to end the reader. */
	std::atomic<bool> bStopRequested{false};
};
