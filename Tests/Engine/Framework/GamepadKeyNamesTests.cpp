/*
 * Checks the text of the gamepad key names, and that they are already built when another file's
 * static initialisers copy them. One test walks a table that pairs each listed name with its
 * expected text. The other looks at two copies made before main runs, so its outcome is settled
 * during static initialisation and the test only reads it.
 */
#include <gtest/gtest.h>

#include "CoreMinimal.h"
#include "GenericPlatform/GenericApplicationMessageHandler.h"

namespace
{
// Copied during static initialisation, as a plug-in's key table is; this file is linked before the
// library that defines the names, so the copy is only right if the names are built first.
const FName GStaticCopyOfFaceButtonLeft = FGamepadKeyNames::FaceButtonLeft;
const FName GStaticCopyOfDPadUp = FGamepadKeyNames::DPadUp;

struct FKeyCase
{
	// Points at the name instead of copying it, so the table does not depend on the names being
	// built before it; the value is read only when the test runs.
	const FName* Key;
	const TCHAR* Text;
};

const FKeyCase KeyCases[] = {
	{&FGamepadKeyNames::LeftAnalogX, TEXT("Gamepad_LeftX")},
	{&FGamepadKeyNames::LeftAnalogY, TEXT("Gamepad_LeftY")},
	{&FGamepadKeyNames::RightAnalogX, TEXT("Gamepad_RightX")},
	{&FGamepadKeyNames::RightAnalogY, TEXT("Gamepad_RightY")},
	{&FGamepadKeyNames::LeftTriggerAnalog, TEXT("Gamepad_LeftTriggerAxis")},
	{&FGamepadKeyNames::RightTriggerAnalog, TEXT("Gamepad_RightTriggerAxis")},
	{&FGamepadKeyNames::LeftThumb, TEXT("Gamepad_LeftThumbstick")},
	{&FGamepadKeyNames::RightThumb, TEXT("Gamepad_RightThumbstick")},
	{&FGamepadKeyNames::SpecialLeft, TEXT("Gamepad_Special_Left")},
	{&FGamepadKeyNames::SpecialRight, TEXT("Gamepad_Special_Right")},
	{&FGamepadKeyNames::FaceButtonBottom, TEXT("Gamepad_FaceButton_Bottom")},
	{&FGamepadKeyNames::FaceButtonRight, TEXT("Gamepad_FaceButton_Right")},
	{&FGamepadKeyNames::FaceButtonLeft, TEXT("Gamepad_FaceButton_Left")},
	{&FGamepadKeyNames::FaceButtonTop, TEXT("Gamepad_FaceButton_Top")},
	{&FGamepadKeyNames::LeftShoulder, TEXT("Gamepad_LeftShoulder")},
	{&FGamepadKeyNames::RightShoulder, TEXT("Gamepad_RightShoulder")},
	{&FGamepadKeyNames::LeftTriggerThreshold, TEXT("Gamepad_LeftTrigger")},
	{&FGamepadKeyNames::RightTriggerThreshold, TEXT("Gamepad_RightTrigger")},
	{&FGamepadKeyNames::DPadUp, TEXT("Gamepad_DPad_Up")},
	{&FGamepadKeyNames::DPadDown, TEXT("Gamepad_DPad_Down")},
	{&FGamepadKeyNames::DPadRight, TEXT("Gamepad_DPad_Right")},
	{&FGamepadKeyNames::DPadLeft, TEXT("Gamepad_DPad_Left")},
};
}

TEST(GamepadKeyNamesTest, NamesAreSpelledAsTheEngineSpellsThem)
{
	for (const FKeyCase& Case : KeyCases)
	{
		// FName equality ignores case, so the texts are compared instead: gamepad_leftx would
		// equal Gamepad_LeftX as an FName but fails here.
		EXPECT_TRUE(Case.Key->ToString().Equals(Case.Text, ESearchCase::CaseSensitive)) << TCHAR_TO_UTF8(Case.Text);
	}
	EXPECT_TRUE(FGamepadKeyNames::Invalid.IsNone());
}

TEST(GamepadKeyNamesTest, UsableFromOtherStaticInitialisers)
{
	EXPECT_TRUE(GStaticCopyOfFaceButtonLeft.ToString().Equals(TEXT("Gamepad_FaceButton_Left"), ESearchCase::CaseSensitive));
	EXPECT_TRUE(GStaticCopyOfDPadUp.ToString().Equals(TEXT("Gamepad_DPad_Up"), ESearchCase::CaseSensitive));
}
