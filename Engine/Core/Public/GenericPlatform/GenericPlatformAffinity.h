/*
 * Defines thread priority levels and an affinity mask with all 64 bits set, restricting nothing.
 */
#pragma once

#include "CoreTypes.h"

enum EThreadPriority
{
	TPri_Normal,
	TPri_AboveNormal,
	TPri_BelowNormal,
	TPri_Highest,
	TPri_Lowest,
	TPri_SlightlyBelowNormal,
	TPri_TimeCritical,
	/* Equals the number of priorities above, so it must stay last. */
	TPri_Num,
};

struct FGenericPlatformAffinity
{
	static uint64 GetNoAffinityMask() { return 0xFFFFFFFFFFFFFFFFull; }
};
