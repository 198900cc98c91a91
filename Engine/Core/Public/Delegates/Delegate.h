/*
 * Wraps one callable of a fixed signature in a TFunction, whatever its origin. The Create
 * functions build an empty delegate and pass their arguments to the matching Bind method, and
 * binding again replaces the earlier target. Execute demands a binding, while ExecuteIfBound
 * tolerates its absence. The macros at the end name delegate types for common signatures.
 */
#pragma once

#include <type_traits>

#include "CoreTypes.h"
#include "Templates/Function.h"
#include "Templates/UnrealTemplate.h"

// A single-cast delegate: a static function, a lambda, or a method on a raw object pointer
// (the object must outlive the binding).
template <typename FuncType> class TDelegate;

// Only this specialisation has a body, so the template argument must be a function signature such
// as void(int32).
template <typename Ret, typename... ParamTypes>
class TDelegate<Ret(ParamTypes...)>
{
public:
	typedef Ret RetValType;

	TDelegate() = default;
	TDelegate(std::nullptr_t) {}

	static TDelegate CreateStatic(Ret (*Function)(ParamTypes...))
	{
		TDelegate Result;
		Result.BindStatic(Function);
		return Result;
	}

	template <typename FunctorType>
	static TDelegate CreateLambda(FunctorType&& Functor)
	{
		TDelegate Result;
		Result.BindLambda(Forward<FunctorType>(Functor));
		return Result;
	}

	template <typename UserClass, typename MethodOwner>
	static TDelegate CreateRaw(UserClass* Object, Ret (MethodOwner::*Method)(ParamTypes...))
	{
		TDelegate Result;
		Result.BindRaw(Object, Method);
		return Result;
	}

	template <typename UserClass, typename MethodOwner>
	static TDelegate CreateRaw(const UserClass* Object, Ret (MethodOwner::*Method)(ParamTypes...) const)
	{
		TDelegate Result;
		Result.BindRaw(Object, Method);
		return Result;
	}

	void BindStatic(Ret (*Function)(ParamTypes...))
	{
		// Cleared first, so a null function leaves the delegate unbound instead of keeping the old
		// target.
		Callable = nullptr;
		if (Function != nullptr)
		{
			Callable = Function;
		}
	}

	template <typename FunctorType>
	void BindLambda(FunctorType&& Functor)
	{
		Callable = TFunction<Ret(ParamTypes...)>(Forward<FunctorType>(Functor));
	}

	// MethodOwner is deduced separately from UserClass so that a method inherited from a base
	// class can be bound; the assertion rejects unrelated classes.
	template <typename UserClass, typename MethodOwner>
	void BindRaw(UserClass* Object, Ret (MethodOwner::*Method)(ParamTypes...))
	{
		static_assert(std::is_base_of_v<MethodOwner, UserClass>, "The method must belong to the object's class");
		checkf(Object != nullptr && Method != nullptr, TEXT("BindRaw needs an object and a method"));
		// Captures the bare pointer, so the delegate neither owns the object nor notices its
		// destruction. Unbind or drop the delegate before the object dies.
		Callable = [Object, Method](ParamTypes... Params) -> Ret { return (Object->*Method)(Forward<ParamTypes>(Params)...); };
	}

	// Chosen for const methods, on const and non-const objects alike.
	template <typename UserClass, typename MethodOwner>
	void BindRaw(const UserClass* Object, Ret (MethodOwner::*Method)(ParamTypes...) const)
	{
		static_assert(std::is_base_of_v<MethodOwner, UserClass>, "The method must belong to the object's class");
		checkf(Object != nullptr && Method != nullptr, TEXT("BindRaw needs an object and a method"));
		Callable = [Object, Method](ParamTypes... Params) -> Ret { return (Object->*Method)(Forward<ParamTypes>(Params)...); };
	}

	FORCEINLINE bool IsBound() const { return static_cast<bool>(Callable); }
	void Unbind() { Callable = nullptr; }

	// Callers that cannot be sure of a binding should test IsBound first, because there is no
	// default Ret to return.
	Ret Execute(ParamTypes... Params) const
	{
		checkf(IsBound(), TEXT("Execute called on an unbound delegate"));
		return Callable(Forward<ParamTypes>(Params)...);
	}

	// Runs the binding if there is one; true when it ran.
	template <typename R = Ret, typename = std::enable_if_t<std::is_void_v<R>>>
	bool ExecuteIfBound(ParamTypes... Params) const
	{
		// Offered only for void delegates, since the bool result leaves no room for a return
		// value. R repeats Ret as a template parameter so that the condition removes this method
		// from overload resolution instead of failing the whole class.
		if (!IsBound())
		{
			return false;
		}
		Callable(Forward<ParamTypes>(Params)...);
		return true;
	}

private:
	TFunction<Ret(ParamTypes...)> Callable;
};

// The expansion already ends in a semicolon, so a use needs none. A parameter type containing a
// bare comma, such as a two-argument template, would be split by the preprocessor; give it a
// typedef first.
#define DECLARE_DELEGATE(DelegateName) typedef TDelegate<void()> DelegateName;
#define DECLARE_DELEGATE_OneParam(DelegateName, Param1Type) typedef TDelegate<void(Param1Type)> DelegateName;
#define DECLARE_DELEGATE_TwoParams(DelegateName, Param1Type, Param2Type) typedef TDelegate<void(Param1Type, Param2Type)> DelegateName;
#define DECLARE_DELEGATE_ThreeParams(DelegateName, Param1Type, Param2Type, Param3Type) typedef TDelegate<void(Param1Type, Param2Type, Param3Type)> DelegateName;
#define DECLARE_DELEGATE_RetVal(ReturnValueType, DelegateName) typedef TDelegate<ReturnValueType()> DelegateName;
#define DECLARE_DELEGATE_RetVal_OneParam(ReturnValueType, DelegateName, Param1Type) typedef TDelegate<ReturnValueType(Param1Type)> DelegateName;
#define DECLARE_DELEGATE_RetVal_TwoParams(ReturnValueType, DelegateName, Param1Type, Param2Type) typedef TDelegate<ReturnValueType(Param1Type, Param2Type)> DelegateName;

DECLARE_DELEGATE(FSimpleDelegate)
