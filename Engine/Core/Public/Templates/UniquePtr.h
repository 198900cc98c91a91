/*
 * Holds an object with exactly one owner, deletes it when the owner goes or is reset, and passes
 * it on only by move or Release.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "CoreTypes.h"
#include "Templates/UnrealTemplate.h"

// Sole ownership (std::unique_ptr inside).
template <typename T>
class TUniquePtr
{
public:
	TUniquePtr() = default;
	TUniquePtr(std::nullptr_t) {}
	explicit TUniquePtr(T* InPtr) : Ptr(InPtr) {}

	// Allows derived to base. The object is later deleted through T*, so a T that differs from the
	// object's own type needs a virtual destructor.
	template <typename OtherType, typename = std::enable_if_t<std::is_convertible_v<OtherType*, T*>>>
	TUniquePtr(TUniquePtr<OtherType>&& Other) : Ptr(Other.Release())
	{
	}

	TUniquePtr(TUniquePtr&&) = default;
	TUniquePtr& operator=(TUniquePtr&&) = default;
	template <typename OtherType, typename = std::enable_if_t<std::is_convertible_v<OtherType*, T*>>>
	TUniquePtr& operator=(TUniquePtr<OtherType>&& Other)
	{
		// The source is emptied first, then the object held here before is destroyed.
		Ptr.reset(Other.Release());
		return *this;
	}
	TUniquePtr& operator=(std::nullptr_t)
	{
		Ptr.reset();
		return *this;
	}
	TUniquePtr(const TUniquePtr&) = delete;
	TUniquePtr& operator=(const TUniquePtr&) = delete;

	FORCEINLINE T* Get() const { return Ptr.get(); }
	FORCEINLINE bool IsValid() const { return Ptr != nullptr; }
	FORCEINLINE explicit operator bool() const { return Ptr != nullptr; }
	FORCEINLINE T* operator->() const
	{
		check(IsValid());
		return Ptr.get();
	}
	FORCEINLINE T& operator*() const
	{
		check(IsValid());
		return *Ptr;
	}
	// Returns the object without destroying it; the pointer becomes null.
	[[nodiscard]] T* Release() { return Ptr.release(); }
	// Destroys the current object after storing the new one. InPtr must not be the pointer already
	// held, which would be left dangling.
	void Reset(T* InPtr = nullptr) { Ptr.reset(InPtr); }

	friend bool operator==(const TUniquePtr& L, std::nullptr_t) { return !L.IsValid(); }
	friend bool operator!=(const TUniquePtr& L, std::nullptr_t) { return L.IsValid(); }
	// Two owners never properly share an object, so this is true for distinct pointers only when
	// both are null.
	friend bool operator==(const TUniquePtr& L, const TUniquePtr& R) { return L.Get() == R.Get(); }
	friend bool operator!=(const TUniquePtr& L, const TUniquePtr& R) { return L.Get() != R.Get(); }

private:
	std::unique_ptr<T> Ptr;
};

template <typename T, typename... ArgTypes>
TUniquePtr<T> MakeUnique(ArgTypes&&... Args)
{
	return TUniquePtr<T>(new T(Forward<ArgTypes>(Args)...));
}
