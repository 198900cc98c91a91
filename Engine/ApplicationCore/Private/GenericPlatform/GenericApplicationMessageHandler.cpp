/*
 * Gives the gamepad key names their storage and text, and the message handler its destructor. Each
 * key is a constant FName built during static initialisation at a fixed early priority, so tables
 * built later can copy it. Nothing here changes after start-up.
 */
#include "GenericPlatform/GenericApplicationMessageHandler.h"

// The handler's one virtual function defined outside the class, which under the common Itanium C++
// ABI places its vtable in this translation unit.
FGenericApplicationMessageHandler::~FGenericApplicationMessageHandler()
{
}

// init_priority: built before every default-priority static initialiser of the program, so the
// plug-in's key table (a static array of these names) never copies an unconstructed FName.
#define KESTROVA_GAMEPAD_KEY(Member, Text) \
	const FName FGamepadKeyNames::Member __attribute__((init_priority(KESTROVA_GAMEPAD_KEY_PRIORITY))) = FName(TEXT(Text))

// Lower numbers are initialised earlier, and objects without the attribute come last. The macro
// above reads this value where it is used, so defining it afterwards works.
#define KESTROVA_GAMEPAD_KEY_PRIORITY 2000

// Written out because the macro passes a text, while this key is a default-constructed FName.
const FName FGamepadKeyNames::Invalid __attribute__((init_priority(KESTROVA_GAMEPAD_KEY_PRIORITY))) = FName();

KESTROVA_GAMEPAD_KEY(LeftAnalogX, "Gamepad_LeftX");
KESTROVA_GAMEPAD_KEY(LeftAnalogY, "Gamepad_LeftY");
KESTROVA_GAMEPAD_KEY(RightAnalogX, "Gamepad_RightX");
KESTROVA_GAMEPAD_KEY(RightAnalogY, "Gamepad_RightY");
KESTROVA_GAMEPAD_KEY(LeftTriggerAnalog, "Gamepad_LeftTriggerAxis");
KESTROVA_GAMEPAD_KEY(RightTriggerAnalog, "Gamepad_RightTriggerAxis");

KESTROVA_GAMEPAD_KEY(LeftThumb, "Gamepad_LeftThumbstick");
KESTROVA_GAMEPAD_KEY(RightThumb, "Gamepad_RightThumbstick");
KESTROVA_GAMEPAD_KEY(SpecialLeft, "Gamepad_Special_Left");
KESTROVA_GAMEPAD_KEY(SpecialLeft_X, "Gamepad_Special_Left_X");
KESTROVA_GAMEPAD_KEY(SpecialLeft_Y, "Gamepad_Special_Left_Y");
KESTROVA_GAMEPAD_KEY(SpecialRight, "Gamepad_Special_Right");
KESTROVA_GAMEPAD_KEY(FaceButtonBottom, "Gamepad_FaceButton_Bottom");
KESTROVA_GAMEPAD_KEY(FaceButtonRight, "Gamepad_FaceButton_Right");
KESTROVA_GAMEPAD_KEY(FaceButtonLeft, "Gamepad_FaceButton_Left");
KESTROVA_GAMEPAD_KEY(FaceButtonTop, "Gamepad_FaceButton_Top");
KESTROVA_GAMEPAD_KEY(LeftShoulder, "Gamepad_LeftShoulder");
KESTROVA_GAMEPAD_KEY(RightShoulder, "Gamepad_RightShoulder");
// The threshold names are separate keys from the "Axis" names above: one trigger has both.
KESTROVA_GAMEPAD_KEY(LeftTriggerThreshold, "Gamepad_LeftTrigger");
KESTROVA_GAMEPAD_KEY(RightTriggerThreshold, "Gamepad_RightTrigger");
KESTROVA_GAMEPAD_KEY(DPadUp, "Gamepad_DPad_Up");
KESTROVA_GAMEPAD_KEY(DPadDown, "Gamepad_DPad_Down");
KESTROVA_GAMEPAD_KEY(DPadRight, "Gamepad_DPad_Right");
KESTROVA_GAMEPAD_KEY(DPadLeft, "Gamepad_DPad_Left");

KESTROVA_GAMEPAD_KEY(LeftStickUp, "Gamepad_LeftStick_Up");
KESTROVA_GAMEPAD_KEY(LeftStickDown, "Gamepad_LeftStick_Down");
KESTROVA_GAMEPAD_KEY(LeftStickRight, "Gamepad_LeftStick_Right");
KESTROVA_GAMEPAD_KEY(LeftStickLeft, "Gamepad_LeftStick_Left");

KESTROVA_GAMEPAD_KEY(RightStickUp, "Gamepad_RightStick_Up");
KESTROVA_GAMEPAD_KEY(RightStickDown, "Gamepad_RightStick_Down");
KESTROVA_GAMEPAD_KEY(RightStickRight, "Gamepad_RightStick_Right");
KESTROVA_GAMEPAD_KEY(RightStickLeft, "Gamepad_RightStick_Left");
