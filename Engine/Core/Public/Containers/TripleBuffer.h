// A lock-free triple buffer: one writer thread and one reader thread exchange whole values, and
// neither ever waits for the other. The reader always sees the newest complete value written.
#pragma once

#include "CoreTypes.h"

#include <atomic>

template <typename BufferType>
class TTripleBuffer
{
public:
	TTripleBuffer() = default;
	TTripleBuffer(const TTripleBuffer&) = delete;
	TTripleBuffer& operator=(const TTripleBuffer&) = delete;

	// Reader: true when a value was written since the last swap of the read buffers.
	bool IsDirty() const { return (Flags.load(std::memory_order_acquire) & DirtyBit) != 0; }

	// Reader: takes the newest written value, if any, and returns it.
	const BufferType& Read()
	{
		SwapReadBuffers();
		return Buffers[ReadIndex];
	}

	// Reader: exchanges the read buffer with the newest written one, when there is one.
	void SwapReadBuffers()
	{
		if (!IsDirty())
		{
			return;
		}
		const int32 Old = Flags.exchange(ReadIndex, std::memory_order_acq_rel);
		ReadIndex = Old & IndexMask;
	}

	// Writer: the buffer to fill before SwapWriteBuffers publishes it.
	BufferType& GetWriteBuffer() { return Buffers[WriteIndex]; }

	// Writer: publishes the write buffer and takes the spare one.
	void SwapWriteBuffers()
	{
		const int32 Old = Flags.exchange(WriteIndex | DirtyBit, std::memory_order_acq_rel);
		WriteIndex = Old & IndexMask;
	}

	// Writer: fills the write buffer with Value and publishes it.
	void Write(const BufferType& Value)
	{
		Buffers[WriteIndex] = Value;
		SwapWriteBuffers();
	}

private:
	static constexpr int32 IndexMask = 0x3;
	static constexpr int32 DirtyBit = 0x4;

	BufferType Buffers[3] = {};
	int32 ReadIndex = 0;                // the reader's own
	int32 WriteIndex = 1;               // the writer's own
	std::atomic<int32> Flags{2};        // index of the spare buffer, plus the dirty bit
};
