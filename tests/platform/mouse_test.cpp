// The mouse wrappers over interrupt 0x33, on a machine with the driver and
// on one without: their return values and the globals they leave.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>

#include "platform/bios.h"
#include "platform/platform.h"
#include "screen/mouse.h"

namespace {

void start(const char* mouse, const char* keys = "") {
    platform::Settings s;
    s.display = "headless";
    s.mouse = mouse;
    s.keys = keys;
    platform::init(s);
    DriverPresent = NumberOfButtons = MouseX = MouseY = MouseButton = 0;
    WhichButton = MousePressed = MouseWhereX = MouseWhereY = MouseMovedX = MouseMovedY = 0;
    MouseXSpeed = MouseYSpeed = MouseDoubleThreshold = 0;
    std::free(mouse_saved_state);  // the block of an earlier StartMouse
    mouse_saved_state = nullptr;
}

const u8 kCursor[66] = {u8(-3), 5};  // hot spot, then the two masks
int g_handler;

TEST(MouseWrappers, WithoutADriverEveryCallIsHarmlessAndAnswersZero) {
    start("none");
    EXPECT_EQ(StartMouse(), 0);
    EXPECT_EQ(DriverPresent, 0);
    EXPECT_EQ(mouse_saved_state, nullptr);
    EXPECT_EQ(InitMouseDriver(), 0);
    EXPECT_EQ(NumberOfButtons, 0);

    ShowMouseCursor();
    HideMouseCursor();
    SetMouseXRange(8, 100);
    SetMouseYRange(14, 200);
    SetMouseCursor(kCursor);
    SetMouseHandler(&g_handler, 0x1F);
    ExchangeMouseHandler(&g_handler, 0x1F);
    SetLightPenEmulation(1);
    SetLightPenEmulation(0);
    SetMickeyRatio(8, 16);
    SetUpdateRegion(0, 0, 100, 100);
    SetMouseDisplayPage(1);
    SetDriverState(nullptr);
    EndMouse();

    const int results[] = {
        GetMouseStatus(),       GetMouseDown(0),       GetMouseUp(1),
        GetMouseMove(),         SetLargeMouseCursor(0x1001, 0x0203, kCursor),
        GetDriverStateSize(),   GetMouseSensitivity(), GetMouseDisplayPage(),
        DisableMouseDriver(),   EnableMouseDriver(),   ResetMouse(),
        SetAltMouseHandler(&g_handler, 0x20),
    };
    for (size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], 0) << "call " << i;
    EXPECT_EQ(GetDriverState(), nullptr);
    EXPECT_EQ(GetAltMouseHandler(0x20), nullptr);
    EXPECT_EQ(MouseX, 0);
    EXPECT_EQ(MouseButton, 0);
    EXPECT_EQ(MousePressed, 0);
    EXPECT_EQ(WhichButton, 1);  // the button asked about is kept all the same
    EXPECT_EQ(MouseMovedX, 0);

    SetMousePosition(44, 55);  // the wrapper keeps what it set
    EXPECT_EQ(MouseX, 44);
    EXPECT_EQ(MouseY, 55);
    SetMouseSensitivity(30, 40, 60);
    EXPECT_EQ(MouseXSpeed, 30);
    EXPECT_EQ(MouseDoubleThreshold, 60);
}

TEST(MouseWrappers, StartResetAndStatusWithADriver) {
    start("present");
    EXPECT_EQ(StartMouse(), -1);  // AX 0xFFFF of the reset service
    EXPECT_EQ(DriverPresent, -1);
    EXPECT_EQ(NumberOfButtons, 2);
    EXPECT_NE(mouse_saved_state, nullptr);
    EXPECT_GT(GetDriverStateSize(), 0);
    EXPECT_EQ(ResetMouse(), 1);

    // The pointer stays inside the ranges, whatever position is asked for.
    SetMouseXRange(9, 151);
    SetMouseYRange(139, 15);  // given the wrong way round
    SetMousePosition(500, 2);
    EXPECT_EQ(MouseX, 500);
    EXPECT_EQ(GetMouseStatus(), 0);
    EXPECT_EQ(MouseX, 151);
    EXPECT_EQ(MouseY, 15);
    SetMousePosition(12, 100);
    GetMouseStatus();
    EXPECT_EQ(MouseX, 12);
    EXPECT_EQ(MouseY, 100);

    // A reset gives the whole screen back.
    ResetMouse();
    SetMousePosition(639, 479);
    GetMouseStatus();
    EXPECT_EQ(MouseX, 639);
    EXPECT_EQ(MouseY, 479);
    EXPECT_EQ(GetMouseDown(7), 0);  // no such button
}

TEST(MouseWrappers, MotionCountersCountMickeysSinceTheLastRead) {
    start("present", "mouse:110,100 mouse:100,100");
    StartMouse();
    SetMousePosition(100, 90);
    EXPECT_EQ(GetMouseMove(), 0);  // setting the position is no motion
    platform::wait_input();
    EXPECT_EQ(GetMouseMove(), 1);
    EXPECT_EQ(MouseMovedX, 10);  // 8 mickeys per 8 pixels across
    EXPECT_EQ(MouseMovedY, 20);  // 16 down
    EXPECT_EQ(GetMouseMove(), 0);
    SetMickeyRatio(16, 8);
    platform::wait_input();
    EXPECT_EQ(GetMouseMove(), 1);
    EXPECT_EQ(MouseMovedX, -20);
    EXPECT_EQ(MouseMovedY, 0);
}

TEST(MouseWrappers, SettingsAndHandlersComeBackFromTheDriver) {
    start("present");
    StartMouse();
    SetMouseSensitivity(30, 40, 60);
    MouseXSpeed = MouseYSpeed = MouseDoubleThreshold = 0;
    EXPECT_EQ(GetMouseSensitivity(), 60);
    EXPECT_EQ(MouseXSpeed, 30);
    EXPECT_EQ(MouseYSpeed, 40);

    SetMouseDisplayPage(1);
    EXPECT_EQ(GetMouseDisplayPage(), 1);
    EXPECT_EQ(SetLargeMouseCursor(0x1001, 0x0203, kCursor), 1);

    EXPECT_EQ(SetAltMouseHandler(&g_handler, 0x21), 0);  // a shift key in the mask: taken
    EXPECT_EQ(GetAltMouseHandler(0x21), &g_handler);
    EXPECT_EQ(GetAltMouseHandler(0x41), nullptr);
    EXPECT_EQ(SetAltMouseHandler(&g_handler, 0x01), 1);  // no shift key: refused

    EXPECT_EQ(DisableMouseDriver(), 0);
    EXPECT_EQ(EnableMouseDriver(), 0);
}

TEST(MouseWrappers, EndMouseRestoresTheStateSavedAtStart) {
    start("present");
    StartMouse();
    SetMousePosition(33, 44);
    GetMouseStatus();
    ASSERT_EQ(MouseX, 33);
    // The state StartMouse saved had the pointer where the reset put it.
    EndMouse();
    EXPECT_EQ(mouse_saved_state, nullptr);
    GetMouseStatus();
    EXPECT_NE(MouseX, 33);
    const int x = MouseX, y = MouseY;

    // A saved state brings back ranges and position alike.
    void* block = GetDriverState();
    ASSERT_NE(block, nullptr);
    SetMouseXRange(0, 10);
    SetMousePosition(5, 5);
    SetDriverState(block);
    GetMouseStatus();
    EXPECT_EQ(MouseX, x);
    EXPECT_EQ(MouseY, y);
    std::free(block);
}

}  // namespace
