#pragma once

/** Base of every object that can be registered as a modular feature. */
class IModularFeature
{
public:
	virtual ~IModularFeature() {}
};
