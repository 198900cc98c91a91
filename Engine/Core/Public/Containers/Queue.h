#pragma once

#include <atomic>
#include <type_traits>

#include "CoreTypes.h"
#include "Templates/UnrealTemplate.h"

enum class EQueueMode
{
	// Any number of producer threads, one consumer thread.
	Mpsc,
	// One producer thread, one consumer thread.
	Spsc,
};

// Unbounded lock-free queue: a singly linked chain of nodes from Tail (consumer end, a node whose
// item was already taken or never held one) to Head (producer end, the newest node).
// Enqueue belongs to the producer(s); Dequeue/Peek/Pop/Empty/IsEmpty to the single consumer (the
// consumer end and the node it names are the consumer's own, freed by its Dequeue). Items still held
// when the queue is destroyed are destroyed with it.
template <typename T, EQueueMode Mode = EQueueMode::Spsc>
class TQueue
{
	static_assert(std::is_default_constructible_v<T>, "TQueue items must be default-constructible");

public:
	TQueue()
	{
		TNode* Empty = new TNode();
		Head = Empty;
		Tail = Empty;
	}

	~TQueue()
	{
		while (Tail != nullptr)
		{
			TNode* Node = Tail;
			Tail = Tail->NextNode.load(std::memory_order_relaxed);
			delete Node;
		}
	}

	TQueue(const TQueue&) = delete;
	TQueue& operator=(const TQueue&) = delete;

	// Always succeeds.
	bool Enqueue(const T& Item) { return Link(new TNode(Item)); }
	bool Enqueue(T&& Item) { return Link(new TNode(MoveTemp(Item))); }

	// Consumer only. Moves the oldest item out; false when the queue is empty.
	bool Dequeue(T& OutItem)
	{
		TNode* Popped = Tail->NextNode.load(std::memory_order_acquire);
		if (Popped == nullptr)
		{
			return false;
		}
		OutItem = MoveTemp(Popped->Item);
		TNode* OldTail = Tail;
		Tail = Popped;
		// The new consumer end holds no item.
		Popped->Item = T();
		delete OldTail;
		return true;
	}

	// Consumer only. Removes the oldest item without returning it.
	bool Pop()
	{
		T Discarded;
		return Dequeue(Discarded);
	}

	// Consumer only. Dequeues and destroys everything.
	void Empty()
	{
		T Discarded;
		while (Dequeue(Discarded))
		{
			Discarded = T();
		}
	}

	// Consumer only. One acquire read of the consumer end's link.
	bool IsEmpty() const { return Tail->NextNode.load(std::memory_order_acquire) == nullptr; }

	// Consumer only. Copies the oldest item without removing it.
	bool Peek(T& OutItem) const
	{
		const TNode* Next = Tail->NextNode.load(std::memory_order_acquire);
		if (Next == nullptr)
		{
			return false;
		}
		OutItem = Next->Item;
		return true;
	}

	// Consumer only. The oldest item in place, or null.
	T* Peek()
	{
		TNode* Next = Tail->NextNode.load(std::memory_order_acquire);
		return Next ? &Next->Item : nullptr;
	}

private:
	struct TNode
	{
		std::atomic<TNode*> NextNode{nullptr};
		T Item{};

		TNode() = default;
		explicit TNode(const T& InItem) : Item(InItem) {}
		explicit TNode(T&& InItem) : Item(MoveTemp(InItem)) {}
	};

	bool Link(TNode* NewNode)
	{
		if constexpr (Mode == EQueueMode::Spsc)
		{
			TNode* OldHead = Head;
			Head = NewNode;
#if !defined(__SANITIZE_THREAD__)
			// ThreadSanitizer does not model fences (GCC rejects them under it); the release
			// store of the link below carries the publication it checks.
			std::atomic_thread_fence(std::memory_order_release);
#endif
			OldHead->NextNode.store(NewNode, std::memory_order_release);
		}
		else
		{
			TNode* OldHead = Head.exchange(NewNode, std::memory_order_acq_rel);
			OldHead->NextNode.exchange(NewNode, std::memory_order_acq_rel);
		}
		return true;
	}

	// Producer end. Plain for a single producer; atomic when several producers swap it.
	alignas(64) std::conditional_t<Mode == EQueueMode::Mpsc, std::atomic<TNode*>, TNode*> Head;
	// Consumer end, the consumer's own.
	alignas(64) TNode* Tail;
};
