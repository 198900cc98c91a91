/*
 * Wraps any callable with a matching signature behind one type, in a copyable form and a move-only
 * form. The copyable form leaves storage and copying to std::function. The move-only one puts the
 * functor in a heap object behind a small virtual interface, so the functor itself need not be
 * copyable. Both start empty, become empty again on Reset or assignment of nullptr, and check for
 * a target before each call.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>

#include "CoreTypes.h"
#include "Templates/UnrealTemplate.h"

template <typename FuncType> class TFunction;
template <typename FuncType> class TUniqueFunction;

// Copyable callable (std::function inside). Calling an empty one is a checked failure.
template <typename Ret, typename... ParamTypes>
class TFunction<Ret(ParamTypes...)>
{
public:
	TFunction() = default;
	TFunction(std::nullptr_t) {}

	// The first condition keeps this template away from TFunction itself: copying a non-const
	// TFunction would otherwise match here better than the copy constructor and wrap one inside
	// the other. The second rejects callables whose arguments or result do not fit.
	template <typename FunctorType,
		typename = std::enable_if_t<!std::is_same_v<std::decay_t<FunctorType>, TFunction> &&
			std::is_invocable_r_v<Ret, std::decay_t<FunctorType>&, ParamTypes...>>>
	TFunction(FunctorType&& Functor) : Callable(Forward<FunctorType>(Functor))
	{
	}

	TFunction(const TFunction&) = default;
	TFunction(TFunction&&) = default;
	TFunction& operator=(const TFunction&) = default;
	TFunction& operator=(TFunction&&) = default;
	TFunction& operator=(std::nullptr_t)
	{
		Callable = nullptr;
		return *this;
	}

	FORCEINLINE explicit operator bool() const { return static_cast<bool>(Callable); }
	FORCEINLINE bool IsSet() const { return static_cast<bool>(Callable); }

	Ret operator()(ParamTypes... Params) const
	{
		checkf(static_cast<bool>(Callable), TEXT("Attempting to call an unbound TFunction!"));
		return Callable(Forward<ParamTypes>(Params)...);
	}

	void Reset() { Callable = nullptr; }

private:
	std::function<Ret(ParamTypes...)> Callable;
};

// Move-only callable: holds move-only functors (for example lambdas capturing a TUniquePtr).
template <typename Ret, typename... ParamTypes>
class TUniqueFunction<Ret(ParamTypes...)>
{
	struct ICallable
	{
		virtual ~ICallable() = default;
		virtual Ret Call(ParamTypes&&... Params) = 0;
	};

	template <typename FunctorType>
	struct TCallable final : ICallable
	{
		template <typename InType>
		explicit TCallable(InType&& InFunctor) : Functor(Forward<InType>(InFunctor)) {}
		// The arguments already live in operator()'s parameters, so they pass through here by
		// reference and are moved once into the functor. std::invoke also accepts member pointers.
		Ret Call(ParamTypes&&... Params) override { return std::invoke(Functor, Forward<ParamTypes>(Params)...); }
		FunctorType Functor;
	};

public:
	TUniqueFunction() = default;
	TUniqueFunction(std::nullptr_t) {}

	template <typename FunctorType,
		typename = std::enable_if_t<!std::is_same_v<std::decay_t<FunctorType>, TUniqueFunction> &&
			std::is_invocable_r_v<Ret, std::decay_t<FunctorType>&, ParamTypes...>>>
	TUniqueFunction(FunctorType&& Functor)
	{
		// Null function and member pointers leave the wrapper empty, so IsSet is false and a call
		// fails its check instead of jumping through null. A lambda without captures can take the
		// bool branch below; it converts to a non-null function pointer and is stored.
		if constexpr (std::is_pointer_v<std::decay_t<FunctorType>> || std::is_member_pointer_v<std::decay_t<FunctorType>>)
		{
			if (Functor == nullptr)
			{
				return;
			}
		}
		else if constexpr (std::is_constructible_v<bool, const std::decay_t<FunctorType>&>)
		{
			// An empty TFunction or std::function stays empty.
			if (!static_cast<bool>(Functor))
			{
				return;
			}
		}
		Callable = std::make_unique<TCallable<std::decay_t<FunctorType>>>(Forward<FunctorType>(Functor));
	}

	// The source is empty after a move, since std::unique_ptr nulls it.
	TUniqueFunction(TUniqueFunction&&) = default;
	TUniqueFunction& operator=(TUniqueFunction&&) = default;
	TUniqueFunction(const TUniqueFunction&) = delete;
	TUniqueFunction& operator=(const TUniqueFunction&) = delete;
	TUniqueFunction& operator=(std::nullptr_t)
	{
		Callable.reset();
		return *this;
	}

	FORCEINLINE explicit operator bool() const { return Callable != nullptr; }
	FORCEINLINE bool IsSet() const { return Callable != nullptr; }

	Ret operator()(ParamTypes... Params) const
	{
		checkf(Callable != nullptr, TEXT("Attempting to call an unbound TUniqueFunction!"));
		return Callable->Call(Forward<ParamTypes>(Params)...);
	}

	void Reset() { Callable.reset(); }

private:
	std::unique_ptr<ICallable> Callable;
};
