#pragma once

#include "GenericPlatform/GenericPlatformAffinity.h"

struct FPlatformAffinity : public FGenericPlatformAffinity
{
};
