// Button and motion events: what one event closure's pair of states turns into at the handler.
#include "DeviceTestFixtures.h"

#include <cstdio>

using namespace DeviceTest;

namespace
{
	// The two stick values differ from each other, so a log line with the axes swapped fails the
	// text comparison. 4095 is the largest value 12 bits hold.
	constexpr uint16 StickX = 4095;
	constexpr uint16 StickY = 17;

	// Fields not set here keep the defaults of FJoyconState, so two states from this helper differ
	// in their button word alone.
	FJoyconState MakeState(uint16 Buttons)
	{
		FJoyconState State;
		State.Buttons = Buttons;
		State.StickXRaw = StickX;
		State.StickYRaw = StickY;
		return State;
	}

	// Buttons has to be the current word, for a release too. Pressed with 0x0901 gives "just
	// pressed Buttons=0x0901 StickX=4095 StickY=17", well within the 96 characters.
	std::string ExpectedLine(EEventKind Kind, uint16 Buttons)
	{
		char Line[96];
		std::snprintf(Line, sizeof(Line), "just %s Buttons=0x%04X StickX=%d StickY=%d",
			Kind == EEventKind::Pressed ? "pressed" : "released", Buttons, StickX, StickY);
		return Line;
	}

	struct FExpectedButton
	{
		EEventKind Kind;
		const char* Key;
	};

	struct FDispatchCase
	{
		const char* Name;
		bool bIsRight;
		// A row names the older word first, whereas DispatchJoyconEvent takes the current state as
		// its first argument.
		uint16 Previous;
		uint16 Current;
		// Order counts, since the test compares by index. An empty list means that the motion
		// event is all the handler receives.
		std::vector<FExpectedButton> Expected;
	};

	constexpr EEventKind P = EEventKind::Pressed;
	constexpr EEventKind R = EEventKind::Released;

	// A row is worked out from the bits in which the two words differ, lowest bit first. LeftMixed
	// goes from 0x0101 to 0x0812, so 0x0913 changed: 0x0001 released, 0x0002 pressed, 0x0010
	// pressed but without a key, 0x0100 released, 0x0800 pressed. That leaves four events.
	// Releases and presses are interleaved by row, not grouped by kind.
	const FDispatchCase DispatchCases[] = {
		{"LeftPressesWalkTheTableInRowOrder", false, 0x0000, 0x0901,
			{{P, "Gamepad_DPad_Down"}, {P, "Gamepad_Special_Left"}, {P, "Gamepad_LeftThumbstick"}}},
		{"RightPressOfRowThreeComesBeforeReleaseOfRowFour", true, 0x0008, 0x0004,
			{{P, "Gamepad_FaceButton_Right"}, {R, "Gamepad_FaceButton_Left"}}},
		{"RightEveryKeyedRowPressed", true, 0x0000, 0xFFFF,
			{{P, "Gamepad_FaceButton_Bottom"}, {P, "Gamepad_FaceButton_Top"}, {P, "Gamepad_FaceButton_Right"},
				{P, "Gamepad_FaceButton_Left"}, {P, "Gamepad_RightThumbstick"}, {P, "Gamepad_Special_Right"}}},
		{"LeftEveryKeyedRowReleased", false, 0xFFFF, 0x0000,
			{{R, "Gamepad_DPad_Down"}, {R, "Gamepad_DPad_Up"}, {R, "Gamepad_DPad_Right"}, {R, "Gamepad_DPad_Left"},
				{R, "Gamepad_Special_Left"}, {R, "Gamepad_LeftThumbstick"}}},
		{"LeftMixedReleasesAndPressesInRowOrder", false, 0x0101, 0x0812,
			{{R, "Gamepad_DPad_Down"}, {P, "Gamepad_DPad_Up"}, {R, "Gamepad_Special_Left"}, {P, "Gamepad_LeftThumbstick"}}},
		{"RightHasNoKeyForTheLeftOnlyRows", true, 0x0000, 0x0900, {}},
		{"LeftHasNoKeyForTheRightOnlyRows", false, 0x1400, 0x0000, {}},
		{"LeftBitsWithoutRow", false, 0x0000, 0xE2F0, {}},
		{"RightBitsWithoutRow", true, 0xE2F0, 0x0000, {}},
		{"EqualWordsSendNoButtonEvent", true, 0x000F, 0x000F, {}},
		{"LeftButtonHeldAtFirstReport", false, 0x0000, 0x0002, {{P, "Gamepad_DPad_Up"}}},
		{"RightButtonHeldAtFirstReport", true, 0x0000, 0x0002, {{P, "Gamepad_FaceButton_Top"}}},
	};

	class DispatchTest : public FDeviceTestBase
	{
	protected:
		void SetUp() override
		{
			FDeviceTestBase::SetUp();
			// No scan: dispatch needs only the device's handler.
			GHIDInputDevice = MakeShared<FHIDInputDevice>(TSharedRef<FGenericApplicationMessageHandler>(Handler.ToSharedRef()));
			// The count is taken from Log at the moment an event is recorded, which is how the
			// tests can tell whether a line came before or after an event.
			Handler->LineCounter = [this]() { return static_cast<int32>(Log.Lines().size()); };
		}

		void TearDown() override
		{
			// The verbosity belongs to the global category, so a level left over from one test
			// would silence the lines another one counts.
			LogHIDInput.ResetToDefault();
			FDeviceTestBase::TearDown();
		}

		FHIDLogCapture Log;
	};
}

TEST_F(DispatchTest, KeyTableRows)
{
	for (const FDispatchCase& Case : DispatchCases)
	{
		SCOPED_TRACE(Case.Name);
		// Events and lines are both counted from zero in each case; a leftover line would also
		// shift LinesBefore.
		Handler->Events.clear();
		Log.Clear();

		DispatchJoyconEvent(MakeState(Case.Current), MakeState(Case.Previous), Case.bIsRight);

		const int32 ControllerId = Case.bIsRight ? 0 : 1;
		const std::vector<FHIDLogLine> Lines = Log.Lines();
		// The extra one is the motion event, sent even when no button changed. A wrong size ends
		// the test here, before the loop and back() rely on it.
		ASSERT_EQ(Handler->Events.size(), Case.Expected.size() + 1);
		ASSERT_EQ(Lines.size(), Case.Expected.size());
		for (size_t Index = 0; Index < Case.Expected.size(); ++Index)
		{
			const FRecordedEvent& Event = Handler->Events[Index];
			EXPECT_EQ(Event.Kind, Case.Expected[Index].Kind) << "event " << Index;
			EXPECT_EQ(Event.Key, Case.Expected[Index].Key) << "event " << Index;
			EXPECT_EQ(Event.ControllerId, ControllerId);
			EXPECT_FALSE(Event.bIsRepeat);
			// Each button event is followed by its own line, before the next event.
			EXPECT_EQ(Event.LinesBefore, static_cast<int32>(Index));
			EXPECT_EQ(Lines[Index].Verbosity, ELogVerbosity::Warning);
			// The line shows the new word whatever the kind: going from 0x0008 to 0x0004 on the
			// right, the release of 0x0008 is logged with Buttons=0x0004.
			EXPECT_EQ(Lines[Index].Text, ExpectedLine(Case.Expected[Index].Kind, Case.Current));
		}
		const FRecordedEvent& Motion = Handler->Events.back();
		EXPECT_EQ(Motion.Kind, EEventKind::Motion);
		EXPECT_EQ(Motion.ControllerId, ControllerId);
		// Motion goes out after the last button event and that event's line.
		EXPECT_EQ(Motion.LinesBefore, static_cast<int32>(Case.Expected.size()));
	}
}

TEST_F(DispatchTest, MotionCarriesAccelerationAsTiltAndFixedGravity)
{
	for (const bool bIsRight : {true, false})
	{
		SCOPED_TRACE(bIsRight ? "right" : "left");
		Handler->Events.clear();
		FJoyconState Current = MakeState(0x0000);
		Current.Accel = FVector(1.5f, -2.25f, 9.75f);
		Current.Gyro = FVector(0.125f, -0.5f, 3.0f);
		FJoyconState Previous = MakeState(0x0000);
		// The older state gets values of its own, so reading motion data from the wrong one of the
		// pair cannot pass unnoticed.
		Previous.Accel = FVector(7.f, 7.f, 7.f);
		Previous.Gyro = FVector(8.f, 8.f, 8.f);

		DispatchJoyconEvent(Current, Previous, bIsRight);

		ASSERT_EQ(Handler->Events.size(), 1u);
		const FRecordedEvent& Motion = Handler->Events[0];
		EXPECT_EQ(Motion.Kind, EEventKind::Motion);
		EXPECT_EQ(Motion.ControllerId, bIsRight ? 0 : 1);
		EXPECT_EQ(Motion.Tilt, Current.Accel);
		EXPECT_EQ(Motion.Acceleration, Current.Accel);
		EXPECT_EQ(Motion.RotationRate, Current.Gyro);
		// Gravity is a constant here and is not derived from the acceleration, whose Z is 9.75.
		EXPECT_EQ(Motion.Gravity, FVector(0.f, 0.f, 1.f));
	}
	EXPECT_TRUE(Log.Lines().empty());
}

TEST_F(DispatchTest, BelowWarningEventsStillGoOutWithoutLines)
{
	for (const ELogVerbosity::Type Verbosity : {ELogVerbosity::Error, ELogVerbosity::Fatal, ELogVerbosity::NoLogging})
	{
		Handler->Events.clear();
		LogHIDInput.SetVerbosity(Verbosity);

		// 0x0008 to 0x0901 changes 0x0909: three presses and the release of 0x0008, hence four
		// button events.
		DispatchJoyconEvent(MakeState(0x0901), MakeState(0x0008), false);

		const std::vector<FRecordedEvent> Buttons = Handler->ButtonEvents();
		ASSERT_EQ(Buttons.size(), 4u);
		EXPECT_EQ(Buttons[0].Key, "Gamepad_DPad_Down");
		EXPECT_EQ(Buttons[1].Kind, EEventKind::Released);
		EXPECT_EQ(Buttons[1].Key, "Gamepad_DPad_Left");
		EXPECT_EQ(Handler->CountMotion(1), 1);
	}
	// The log is not cleared between the rounds, so this covers all three levels.
	EXPECT_TRUE(Log.Lines().empty());

	// Warning itself is enough for the lines.
	LogHIDInput.SetVerbosity(ELogVerbosity::Warning);
	DispatchJoyconEvent(MakeState(0x0001), MakeState(0x0000), true);
	EXPECT_EQ(Log.Lines().size(), 1u);
}

TEST_F(DispatchTest, NothingAtAllWithoutDevice)
{
	// The fixture's handler stays alive and would still record, so empty results show that
	// dispatch depends on the global device. With a device, each of the two calls below would send
	// six button events.
	GHIDInputDevice.Reset();

	DispatchJoyconEvent(MakeState(0x1D0F), MakeState(0x0000), true);
	DispatchJoyconEvent(MakeState(0x0000), MakeState(0x0D0F), false);

	EXPECT_TRUE(Handler->Events.empty());
	EXPECT_TRUE(Log.Lines().empty());
}

TEST_F(DispatchTest, HandlerIsLookedUpForEveryCall)
{
	// The first handler hands the device a second one from inside its first event.
	const TSharedPtr<FRecordingMessageHandler> Second = MakeShared<FRecordingMessageHandler>();
	Handler->AfterRecord = [Second]()
	{
		// This drops the device's reference to the first handler while that handler is still
		// inside its own call. The fixture's Handler pointer keeps it alive until the call
		// returns.
		GHIDInputDevice->SetMessageHandler(TSharedRef<FGenericApplicationMessageHandler>(Second.ToSharedRef()));
	};

	// Three presses: the first reaches the old handler, the other two and the motion event reach
	// the new one.
	DispatchJoyconEvent(MakeState(0x0901), MakeState(0x0000), false);

	ASSERT_EQ(Handler->Events.size(), 1u);
	EXPECT_EQ(Handler->Events[0].Key, "Gamepad_DPad_Down");
	const std::vector<FRecordedEvent> SecondButtons = Second->ButtonEvents();
	ASSERT_EQ(SecondButtons.size(), 2u);
	EXPECT_EQ(SecondButtons[0].Key, "Gamepad_Special_Left");
	EXPECT_EQ(SecondButtons[1].Key, "Gamepad_LeftThumbstick");
	EXPECT_EQ(Second->CountMotion(1), 1);
	// Every event still got its line.
	EXPECT_EQ(Log.Lines().size(), 3u);
}
