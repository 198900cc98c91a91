/*
 * Gives shared, weak and never-null ownership of an object by wrapping std::shared_ptr and
 * std::weak_ptr. An object enters through MakeShared, or through MakeShareable, whose proxy
 * converts into an owning pointer. From there references and pointers convert into each other,
 * weak pointers observe without owning, and Pin turns one back into an owner while the object
 * lives. Conversions and casts all copy or move the inner standard pointer, so every handle
 * derived from the first one shares a single reference count.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#include "CoreTypes.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

// Shared ownership over std::shared_ptr. Reference counts are atomic whichever mode is named;
// the mode argument exists so engine-style declarations compile.
enum class ESPMode
{
	// The two names share the value 0, so pointers declared with either are the same type.
	// ThreadSafe gives a distinct type, which the converting constructors still accept.
	NotThreadSafe = 0,
	Fast = 0,
	ThreadSafe = 1,
};

// Default arguments may be given only once, so they stand here and the definitions below leave
// them out. The declarations also let TSharedRef name TSharedPtr before it is defined.
template <typename ObjectType, ESPMode Mode = ESPMode::Fast> class TSharedRef;
template <typename ObjectType, ESPMode Mode = ESPMode::Fast> class TSharedPtr;
template <typename ObjectType, ESPMode Mode = ESPMode::Fast> class TWeakPtr;
template <typename ObjectType, ESPMode Mode = ESPMode::Fast> class TSharedFromThis;

namespace UE::Core::Private
{
	// What MakeShareable returns: converts into a TSharedPtr or TSharedRef that takes ownership.
	template <typename ObjectType>
	struct TRawPtrProxy
	{
		ObjectType* Object;
	};

	// Carries the custom deleter next to the object. TSharedPtr has a constructor for this form
	// and TSharedRef has none, so a reference is reached through ToSharedRef.
	template <typename ObjectType, typename DeleterType>
	struct TRawPtrProxyWithDeleter
	{
		ObjectType* Object;
		DeleterType Deleter;
	};

	// Private access to the std::shared_ptr inside each wrapper.
	struct FSharedAccess
	{
		// Works for all three wrappers because each keeps its standard pointer in a member called
		// Pointer and befriends this struct. It lets converting constructors and casts read
		// another instantiation's private member.
		template <typename PointerType>
		static const auto& Std(const PointerType& Pointer) { return Pointer.Pointer; }
	};
}

// A shared pointer that is never null.
template <typename ObjectType, ESPMode Mode>
class TSharedRef
{
public:
	// Starts a new reference count, so the object must not already be owned: a second count for
	// the same raw pointer would delete it twice. Being explicit keeps a raw pointer from turning
	// into an owner by accident. To get another handle, copy an existing one or use AsShared.
	template <typename OtherType, typename = std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>>>
	explicit TSharedRef(OtherType* InObject) : Pointer(InObject)
	{
		check(InObject != nullptr);
	}

	// Implicit, so the result of MakeShareable can be assigned or returned directly as a
	// TSharedRef.
	template <typename OtherType, typename = std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>>>
	TSharedRef(UE::Core::Private::TRawPtrProxy<OtherType> Proxy) : Pointer(Proxy.Object)
	{
		check(Proxy.Object != nullptr);
	}

	// Covers derived to base, non-const to const, and a change of mode. The count is shared with
	// Other, not started afresh.
	template <typename OtherType, ESPMode OtherMode, typename = std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>>>
	TSharedRef(const TSharedRef<OtherType, OtherMode>& Other) : Pointer(UE::Core::Private::FSharedAccess::Std(Other))
	{
	}

	TSharedRef(const TSharedRef&) = default;
	TSharedRef& operator=(const TSharedRef&) = default;
	// Moving keeps the source valid: a TSharedRef is never null.
	TSharedRef(TSharedRef&& Other) : Pointer(Other.Pointer) {}
	// Copies, so the count rises: moving from the sole owner leaves two owners, a count of 2,
	// until the source is destroyed or reassigned. The object previously held here loses one
	// owner.
	TSharedRef& operator=(TSharedRef&& Other)
	{
		Pointer = Other.Pointer;
		return *this;
	}

	// No null check is needed here or in the operators below, because the constructors check for
	// null and no operation empties a reference.
	FORCEINLINE ObjectType& Get() const { return *Pointer; }
	FORCEINLINE ObjectType* operator->() const { return Pointer.get(); }
	FORCEINLINE ObjectType& operator*() const { return *Pointer; }
	// Constant by design of the class; it lets generic code treat references and pointers alike.
	FORCEINLINE bool IsValid() const { return true; }
	FORCEINLINE int32 GetSharedReferenceCount() const { return static_cast<int32>(Pointer.use_count()); }
	FORCEINLINE bool IsUnique() const { return Pointer.use_count() == 1; }

	TSharedPtr<ObjectType, Mode> ToSharedPtr() const { return TSharedPtr<ObjectType, Mode>(*this); }

	// Stand-in: wraps an owning std::shared_ptr (must not be null).
	static TSharedRef FromStd(std::shared_ptr<ObjectType> InPointer)
	{
		check(InPointer != nullptr);
		return TSharedRef(std::move(InPointer), 0);
	}

private:
	// The unused int only tells this constructor apart from the public ones. Callers must have
	// ruled out null already, as FromStd, ToSharedRef and AsShared do.
	TSharedRef(std::shared_ptr<ObjectType> InPointer, int) : Pointer(std::move(InPointer)) {}

	template <typename, ESPMode> friend class TSharedRef;
	template <typename, ESPMode> friend class TSharedPtr;
	template <typename, ESPMode> friend class TSharedFromThis;
	friend struct UE::Core::Private::FSharedAccess;

	std::shared_ptr<ObjectType> Pointer;
};

template <typename ObjectType, ESPMode Mode>
class TSharedPtr
{
public:
	TSharedPtr() = default;
	TSharedPtr(std::nullptr_t) {}

	// Takes ownership and starts a new count, with the same single-owner rule as TSharedRef. Null
	// is accepted here and gives a pointer that is not valid.
	template <typename OtherType, typename = std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>>>
	explicit TSharedPtr(OtherType* InObject) : Pointer(InObject)
	{
	}

	template <typename OtherType, typename = std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>>>
	TSharedPtr(UE::Core::Private::TRawPtrProxy<OtherType> Proxy) : Pointer(Proxy.Object)
	{
	}

	// The last owner to go calls the deleter in place of delete. std::shared_ptr keeps the deleter
	// for a null object too, and then calls it with null.
	template <typename OtherType, typename DeleterType, typename = std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>>>
	TSharedPtr(UE::Core::Private::TRawPtrProxyWithDeleter<OtherType, DeleterType> Proxy) : Pointer(Proxy.Object, MoveTemp(Proxy.Deleter))
	{
	}

	template <typename OtherType, ESPMode OtherMode, typename = std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>>>
	TSharedPtr(const TSharedPtr<OtherType, OtherMode>& Other) : Pointer(UE::Core::Private::FSharedAccess::Std(Other))
	{
	}

	// Leaves the source null and the count unchanged. Reaching into Other.Pointer across
	// instantiations relies on the friend declaration below.
	template <typename OtherType, ESPMode OtherMode, typename = std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>>>
	TSharedPtr(TSharedPtr<OtherType, OtherMode>&& Other) : Pointer(std::move(Other.Pointer))
	{
	}

	// Implicit, since going from never-null to nullable loses nothing. The other direction must be
	// asked for with ToSharedRef.
	template <typename OtherType, ESPMode OtherMode, typename = std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>>>
	TSharedPtr(const TSharedRef<OtherType, OtherMode>& Other) : Pointer(UE::Core::Private::FSharedAccess::Std(Other))
	{
	}

	TSharedPtr(const TSharedPtr&) = default;
	TSharedPtr(TSharedPtr&&) = default;
	TSharedPtr& operator=(const TSharedPtr&) = default;
	TSharedPtr& operator=(TSharedPtr&&) = default;
	TSharedPtr& operator=(std::nullptr_t)
	{
		Pointer.reset();
		return *this;
	}

	FORCEINLINE ObjectType* Get() const { return Pointer.get(); }
	FORCEINLINE bool IsValid() const { return Pointer != nullptr; }
	FORCEINLINE explicit operator bool() const { return Pointer != nullptr; }
	FORCEINLINE void Reset() { Pointer.reset(); }
	// Gives 0 for a default-constructed or reset pointer, but 1 for one built from a null raw
	// pointer, because std::shared_ptr counts that as ownership. Use IsValid to test for an
	// object. When other threads hold owners, the number may be out of date on return.
	FORCEINLINE int32 GetSharedReferenceCount() const { return static_cast<int32>(Pointer.use_count()); }
	FORCEINLINE bool IsUnique() const { return Pointer.use_count() == 1; }

	FORCEINLINE ObjectType* operator->() const
	{
		check(IsValid());
		return Pointer.get();
	}
	FORCEINLINE ObjectType& operator*() const
	{
		check(IsValid());
		return *Pointer;
	}

	// The caller must know the pointer is set. The new reference adds one to the count and this
	// pointer keeps its own share.
	TSharedRef<ObjectType, Mode> ToSharedRef() const
	{
		check(IsValid());
		return TSharedRef<ObjectType, Mode>(Pointer, 0);
	}

	// Stand-in: wraps an owning std::shared_ptr.
	static TSharedPtr FromStd(std::shared_ptr<ObjectType> InPointer)
	{
		TSharedPtr Result;
		Result.Pointer = std::move(InPointer);
		return Result;
	}

private:
	template <typename, ESPMode> friend class TSharedPtr;
	template <typename, ESPMode> friend class TWeakPtr;
	friend struct UE::Core::Private::FSharedAccess;

	std::shared_ptr<ObjectType> Pointer;
};

template <typename ObjectType, ESPMode Mode>
class TWeakPtr
{
public:
	TWeakPtr() = default;
	TWeakPtr(std::nullptr_t) {}

	// Observes without raising the owner count, so the object can be destroyed while this weak
	// pointer remains. That makes it suitable for back references that would otherwise form an
	// ownership cycle.
	template <typename OtherType, ESPMode OtherMode, typename = std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>>>
	TWeakPtr(const TSharedPtr<OtherType, OtherMode>& Shared) : Pointer(UE::Core::Private::FSharedAccess::Std(Shared))
	{
	}

	template <typename OtherType, ESPMode OtherMode, typename = std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>>>
	TWeakPtr(const TSharedRef<OtherType, OtherMode>& Shared) : Pointer(UE::Core::Private::FSharedAccess::Std(Shared))
	{
	}

	template <typename OtherType, ESPMode OtherMode, typename = std::enable_if_t<std::is_convertible_v<OtherType*, ObjectType*>>>
	TWeakPtr(const TWeakPtr<OtherType, OtherMode>& Other) : Pointer(UE::Core::Private::FSharedAccess::Std(Other))
	{
	}

	TWeakPtr(const TWeakPtr&) = default;
	TWeakPtr(TWeakPtr&&) = default;
	TWeakPtr& operator=(const TWeakPtr&) = default;
	TWeakPtr& operator=(TWeakPtr&&) = default;
	TWeakPtr& operator=(std::nullptr_t)
	{
		Pointer.reset();
		return *this;
	}

	// lock tests and takes ownership in one atomic step. The result is null if the object has
	// gone; otherwise it keeps the object alive for as long as the caller holds it.
	TSharedPtr<ObjectType, Mode> Pin() const { return TSharedPtr<ObjectType, Mode>::FromStd(Pointer.lock()); }
	// Tells only the state at this instant. Where another owner could let go in between, pin once
	// and test the result instead of checking here and pinning afterwards.
	FORCEINLINE bool IsValid() const { return !Pointer.expired(); }
	FORCEINLINE void Reset() { Pointer.reset(); }

	// True when both name the same object (or both are empty or expired).
	bool HasSameObject(const void* Other) const { return Pointer.lock().get() == Other; }

private:
	template <typename, ESPMode> friend class TWeakPtr;
	friend struct UE::Core::Private::FSharedAccess;

	std::weak_ptr<ObjectType> Pointer;
};

// Derive from this to call AsShared() on an object owned by a TSharedPtr/TSharedRef.
template <typename ObjectType, ESPMode Mode>
class TSharedFromThis : public std::enable_shared_from_this<ObjectType>
{
public:
	TSharedRef<ObjectType, Mode> AsShared()
	{
		// The weak self-reference is filled in when the first shared pointer takes the object. It
		// is therefore still empty inside the object's constructor, where this call would fail the
		// check below, and already expired in its destructor.
		std::shared_ptr<ObjectType> Shared = this->weak_from_this().lock();
		checkf(Shared != nullptr, TEXT("AsShared called on an object no shared pointer owns"));
		return TSharedRef<ObjectType, Mode>(std::move(Shared), 0);
	}
	TSharedRef<const ObjectType, Mode> AsShared() const
	{
		std::shared_ptr<const ObjectType> Shared = this->weak_from_this().lock();
		checkf(Shared != nullptr, TEXT("AsShared called on an object no shared pointer owns"));
		return TSharedRef<const ObjectType, Mode>(std::move(Shared), 0);
	}

protected:
	TSharedFromThis() = default;
	// A copy is a new object with no owner yet, so the self-reference is deliberately not taken
	// from the source. Assignment likewise leaves each object with its own owners.
	TSharedFromThis(const TSharedFromThis&) : std::enable_shared_from_this<ObjectType>() {}
	TSharedFromThis& operator=(const TSharedFromThis&) { return *this; }
	~TSharedFromThis() = default;
};

// std::make_shared normally places object and count in one allocation, so the object is destroyed
// with its last owner but its memory stays until the last weak pointer has gone as well.
template <typename ObjectType, typename... ArgTypes>
TSharedRef<ObjectType> MakeShared(ArgTypes&&... Args)
{
	return TSharedRef<ObjectType>::FromStd(std::make_shared<ObjectType>(Forward<ArgTypes>(Args)...));
}

// Chosen when a mode is named explicitly, as in MakeShared<T, ESPMode::ThreadSafe>(...).
template <typename ObjectType, ESPMode Mode, typename... ArgTypes>
TSharedRef<ObjectType, Mode> MakeShared(ArgTypes&&... Args)
{
	return TSharedRef<ObjectType, Mode>::FromStd(std::make_shared<ObjectType>(Forward<ArgTypes>(Args)...));
}

// The proxy owns nothing: if it is never converted, the object is not deleted. Convert it once
// only, since each conversion starts a separate count.
template <typename ObjectType>
UE::Core::Private::TRawPtrProxy<ObjectType> MakeShareable(ObjectType* Object)
{
	return UE::Core::Private::TRawPtrProxy<ObjectType>{Object};
}

template <typename ObjectType, typename DeleterType>
UE::Core::Private::TRawPtrProxyWithDeleter<ObjectType, DeleterType> MakeShareable(ObjectType* Object, DeleterType&& Deleter)
{
	return UE::Core::Private::TRawPtrProxyWithDeleter<ObjectType, DeleterType>{Object, Forward<DeleterType>(Deleter)};
}

// Unchecked downcast: the caller must know the object really is a ToType. The result shares
// ownership with the argument, and null stays null.
template <typename ToType, typename FromType, ESPMode Mode>
TSharedPtr<ToType, Mode> StaticCastSharedPtr(const TSharedPtr<FromType, Mode>& Pointer)
{
	return TSharedPtr<ToType, Mode>::FromStd(std::static_pointer_cast<ToType>(UE::Core::Private::FSharedAccess::Std(Pointer)));
}

template <typename ToType, typename FromType, ESPMode Mode>
TSharedRef<ToType, Mode> StaticCastSharedRef(const TSharedRef<FromType, Mode>& Ref)
{
	return TSharedRef<ToType, Mode>::FromStd(std::static_pointer_cast<ToType>(UE::Core::Private::FSharedAccess::Std(Ref)));
}

// Only removes or adds const on the pointed-to type. Writing through the result is undefined if
// the object itself was created const.
template <typename ToType, typename FromType, ESPMode Mode>
TSharedPtr<ToType, Mode> ConstCastSharedPtr(const TSharedPtr<FromType, Mode>& Pointer)
{
	return TSharedPtr<ToType, Mode>::FromStd(std::const_pointer_cast<ToType>(UE::Core::Private::FSharedAccess::Std(Pointer)));
}

template <typename ToType, typename FromType, ESPMode Mode>
TSharedRef<ToType, Mode> ConstCastSharedRef(const TSharedRef<FromType, Mode>& Ref)
{
	return TSharedRef<ToType, Mode>::FromStd(std::const_pointer_cast<ToType>(UE::Core::Private::FSharedAccess::Std(Ref)));
}

// Comparisons are by object identity.
template <typename A, typename B, ESPMode MA, ESPMode MB>
bool operator==(const TSharedPtr<A, MA>& L, const TSharedPtr<B, MB>& R) { return L.Get() == R.Get(); }
template <typename A, typename B, ESPMode MA, ESPMode MB>
bool operator!=(const TSharedPtr<A, MA>& L, const TSharedPtr<B, MB>& R) { return L.Get() != R.Get(); }
template <typename A, typename B, ESPMode MA, ESPMode MB>
bool operator==(const TSharedRef<A, MA>& L, const TSharedRef<B, MB>& R) { return &L.Get() == &R.Get(); }
template <typename A, typename B, ESPMode MA, ESPMode MB>
bool operator!=(const TSharedRef<A, MA>& L, const TSharedRef<B, MB>& R) { return &L.Get() != &R.Get(); }
// A null pointer is unequal to every reference, because a reference always has an address.
template <typename A, typename B, ESPMode MA, ESPMode MB>
bool operator==(const TSharedPtr<A, MA>& L, const TSharedRef<B, MB>& R) { return L.Get() == &R.Get(); }
template <typename A, typename B, ESPMode MA, ESPMode MB>
bool operator!=(const TSharedPtr<A, MA>& L, const TSharedRef<B, MB>& R) { return L.Get() != &R.Get(); }
template <typename A, typename B, ESPMode MA, ESPMode MB>
bool operator==(const TSharedRef<A, MA>& L, const TSharedPtr<B, MB>& R) { return &L.Get() == R.Get(); }
template <typename A, typename B, ESPMode MA, ESPMode MB>
bool operator!=(const TSharedRef<A, MA>& L, const TSharedPtr<B, MB>& R) { return &L.Get() != R.Get(); }
template <typename A, ESPMode M>
bool operator==(const TSharedPtr<A, M>& L, std::nullptr_t) { return !L.IsValid(); }
template <typename A, ESPMode M>
bool operator!=(const TSharedPtr<A, M>& L, std::nullptr_t) { return L.IsValid(); }
template <typename A, ESPMode M>
bool operator==(std::nullptr_t, const TSharedPtr<A, M>& R) { return !R.IsValid(); }
template <typename A, ESPMode M>
bool operator!=(std::nullptr_t, const TSharedPtr<A, M>& R) { return R.IsValid(); }
// Pins both sides for the comparison. Two expired pointers compare equal even if they once named
// different objects, so the result for a pair can change over time.
template <typename A, typename B, ESPMode MA, ESPMode MB>
bool operator==(const TWeakPtr<A, MA>& L, const TWeakPtr<B, MB>& R) { return L.Pin().Get() == R.Pin().Get(); }
template <typename A, typename B, ESPMode MA, ESPMode MB>
bool operator!=(const TWeakPtr<A, MA>& L, const TWeakPtr<B, MB>& R) { return !(L == R); }

// Hashes the address, which agrees with the identity comparison above: equal pointers of one type
// give equal hashes, whatever the objects contain.
template <typename ObjectType, ESPMode Mode>
uint32 GetTypeHash(const TSharedPtr<ObjectType, Mode>& Pointer) { return GetTypeHash(Pointer.Get()); }
template <typename ObjectType, ESPMode Mode>
uint32 GetTypeHash(const TSharedRef<ObjectType, Mode>& Ref) { return GetTypeHash(&Ref.Get()); }
