#pragma once

#include "UObject/Class.h"
#include "UObject/FunctionParmBlock.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"
#include "UObject/Package.h"
#include "UObject/Script.h"
#include "UObject/ScriptMacros.h"
#include "UObject/Stack.h"
#include "UObject/UnrealType.h"
#include "UObject/UObjectBase.h"
#include "UObject/UObjectGlobals.h"
