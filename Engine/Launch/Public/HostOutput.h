#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Templates/Function.h"

/** Where the host's own lines go (input events, motion, script results, console replies). */
typedef TFunction<void(const FString& Line)> FHostLineWriter;

/** Writes one whole line to stdout as UTF-8 and flushes it. Any thread may call it. */
void HostWriteStdoutLine(const FString& Line);
