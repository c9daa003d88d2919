// Key scripts: the PC key codes of their tokens, how a script hands its
// keys, mouse actions and typed-ahead keys to a waiting program, and how a
// used-up script ends a program that keeps waiting.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/keyscript.h"
#include "platform/platform.h"
#include "screen/mouse.h"

namespace {

void start(const std::string& keys, const char* mouse = "none") {
    platform::Settings s;
    s.display = "headless";
    s.keys = keys;
    s.mouse = mouse;
    platform::init(s);
}

std::vector<u16> codes_of(const std::string& script) {
    std::vector<platform::ScriptToken> tokens;
    std::string error;
    EXPECT_TRUE(platform::parse_key_script(script, &tokens, &error)) << script << ": " << error;
    std::vector<u16> codes;
    for (const auto& t : tokens) {
        EXPECT_EQ(t.kind, platform::ScriptToken::key) << script;
        codes.push_back(t.code);
    }
    return codes;
}

// The codes of the PC keyboard, as the system tests them and as key
// scripts write them with key:.
TEST(KeyCodes, AreThoseOfThePcBios) {
    const struct { int code, pc; } cases[] = {
        {bios::KEY_ESC, 283},        {bios::KEY_ENTER, 7181},    {bios::KEY_BACKSPACE, 3592},
        {bios::KEY_UP, 18432},       {bios::KEY_DOWN, 20480},    {bios::KEY_LEFT, 19200},
        {bios::KEY_RIGHT, 19712},    {bios::KEY_PGUP, 18688},    {bios::KEY_PGDN, 20736},
        {bios::KEY_DEL, 21248},      {bios::KEY_TAB, 0x0F09},    {bios::KEY_SHIFT_TAB, 0x0F00},
        {bios::KEY_SPACE, 0x3920},   {bios::KEY_HOME, 0x4700},   {bios::KEY_END, 0x4F00},
        {bios::KEY_INS, 0x5200},     {bios::KEY_F1, 0x3B00},     {bios::KEY_F2, 0x3C00},
        {bios::KEY_F3, 0x3D00},      {bios::KEY_F4, 0x3E00},     {bios::KEY_F5, 0x3F00},
        {bios::KEY_F6, 0x4000},      {bios::KEY_F7, 0x4100},     {bios::KEY_F8, 0x4200},
        {bios::KEY_F9, 0x4300},      {bios::KEY_F10, 0x4400},    {bios::KEY_F11, 0x8500},
        {bios::KEY_F12, 0x8600},
    };
    for (const auto& c : cases) EXPECT_EQ(c.code, c.pc);
}

TEST(KeyScript, TokensGivePcKeyCodes) {
    using namespace bios;
    struct Case {
        const char* script;
        std::vector<u16> codes;
    } cases[] = {
        {"Esc Enter Backspace Tab Space", {KEY_ESC, KEY_ENTER, KEY_BACKSPACE, KEY_TAB, KEY_SPACE}},
        {"Up Down Left Right PgUp PgDn", {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_PGUP, KEY_PGDN}},
        {"Home End Ins Del", {KEY_HOME, KEY_END, KEY_INS, KEY_DEL}},
        {"F1 F2 F3 F4 F5 F6 F7 F8 F9 F10",
         {KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10}},
        // Letters, digits and signs carry the scan code of their key, shifted or not.
        {"text:aZ1!", {0x1E61, 0x2C5A, 0x0231, 0x0221}},
        {"text:?/=[`\\|", {0x353F, 0x352F, 0x0D3D, 0x1A5B, 0x2960, 0x2B5C, 0x2B7C}},
        {"text:q", {0x1071}},
        // A character of code page 866 with no key of its own: scan code 0.
        {"text:\xD0\x90\xD1\x8F", {0x0080, 0x00EF}},
        {"key:0x1C0D key:283 key:0", {KEY_ENTER, KEY_ESC, 0}},
        // Blanks of any kind separate tokens.
        {"  Esc\t\nEnter\r\n", {KEY_ESC, KEY_ENTER}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(codes_of(c.script), c.codes) << c.script;
}

TEST(KeyScript, OtherTokensAndTheirArguments) {
    std::vector<platform::ScriptToken> t;
    std::string error;
    ASSERT_TRUE(platform::parse_key_script("shot:menu-1.a mouse:639,0 left right !Esc", &t, &error));
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0].kind, platform::ScriptToken::shot);
    EXPECT_EQ(t[0].name, "menu-1.a");
    EXPECT_EQ(t[1].kind, platform::ScriptToken::mouse_move);
    EXPECT_EQ(t[1].x, 639);
    EXPECT_EQ(t[1].y, 0);
    EXPECT_EQ(t[2].kind, platform::ScriptToken::left_button);
    EXPECT_EQ(t[3].kind, platform::ScriptToken::right_button);
    EXPECT_EQ(t[4].kind, platform::ScriptToken::key);
    EXPECT_TRUE(t[4].ahead);
    EXPECT_FALSE(t[0].ahead);
}

TEST(KeyScript, BadTokensAreNamed) {
    struct Case {
        const char* script;
        const char* bad;
        size_t before;  // tokens parsed before the bad one
    } cases[] = {
        {"Enter Bogus", "Bogus", 1},
        {"esc", "esc", 0},  // key names are written as given
        {"F11", "F11", 0},
        {"text:", "text:", 0},
        {"key:0x10000", "key:0x10000", 0},
        {"key:-1", "key:-1", 0},
        {"key:12ab", "key:12ab", 0},
        {"key:", "key:", 0},
        {"shot:", "shot:", 0},
        {"shot:../up", "shot:../up", 0},
        {"shot:a/b", "shot:a/b", 0},
        {"mouse:10", "mouse:10", 0},
        {"mouse:a,b", "mouse:a,b", 0},
        {"mouse:-1,5", "mouse:-1,5", 0},
        {"!left", "!left", 0},  // only keys are typed ahead
        {"!shot:x", "!shot:x", 0},
        {"!", "!", 0},
    };
    for (const Case& c : cases) {
        std::vector<platform::ScriptToken> tokens;
        std::string error;
        EXPECT_FALSE(platform::parse_key_script(c.script, &tokens, &error)) << c.script;
        EXPECT_EQ(error, c.bad) << c.script;
        EXPECT_EQ(tokens.size(), c.before) << c.script;
    }
}

TEST(KeyScript, AnInvalidScriptEndsTheProgramWithExitCode2) {
    EXPECT_EXIT(start("Enter Bogus"), testing::ExitedWithCode(2), "key script: invalid token 'Bogus'");
}

// Each key reaches the program at a wait; "!" keys are in the buffer as
// soon as the token before them has been taken.
TEST(KeyScript, KeysArriveAtWaitsAndTypedAheadKeysAtOnce) {
    start("!Up Enter !Esc !Del Down");
    EXPECT_EQ(bios::bioskey(1), bios::KEY_UP);  // typed ahead from the start
    EXPECT_EQ(bios::bioskey(0), bios::KEY_UP);
    EXPECT_EQ(bios::bioskey(1), 0);  // Enter waits for a wait
    EXPECT_EQ(bios::bioskey(0), bios::KEY_ENTER);  // the wait hands Enter, Esc and Del follow it
    EXPECT_EQ(bios::bioskey(1), bios::KEY_ESC);
    EXPECT_EQ(bios::bioskey(1), bios::KEY_ESC);  // a peek leaves the key
    EXPECT_EQ(bios::bioskey(0), bios::KEY_ESC);
    EXPECT_EQ(bios::bioskey(0), bios::KEY_DEL);
    EXPECT_EQ(bios::bioskey(1), 0);
    platform::wait_input();  // a polling loop's wait takes the next token
    EXPECT_EQ(bios::bioskey(1), bios::KEY_DOWN);
    EXPECT_EQ(bios::bioskey(0), bios::KEY_DOWN);
    EXPECT_EQ(bios::bioskey(0), bios::KEY_ESC);  // used up: every wait gives Esc
}

TEST(KeyScript, MouseTokensMoveThePointerAndHoldAButtonForOneStatusRead) {
    start("mouse:100,50 left right mouse:900,700", "present");
    ASSERT_NE(StartMouse(), 0);
    platform::wait_input();
    EXPECT_EQ(GetMouseStatus(), 0);
    EXPECT_EQ(MouseX, 100);
    EXPECT_EQ(MouseY, 50);

    platform::wait_input();  // left
    EXPECT_EQ(GetMouseStatus(), 1);
    EXPECT_EQ(GetMouseStatus(), 0);  // released after one read
    EXPECT_EQ(GetMouseDown(0), 1);
    EXPECT_EQ(MouseWhereX, 100);
    EXPECT_EQ(MouseWhereY, 50);
    EXPECT_EQ(GetMouseUp(0), 1);
    EXPECT_EQ(GetMouseDown(0), 0);  // the counts were read

    platform::wait_input();  // right
    EXPECT_EQ(GetMouseStatus(), 2);
    EXPECT_EQ(GetMouseDown(1), 1);

    platform::wait_input();  // off the screen: kept on it
    GetMouseStatus();
    EXPECT_EQ(MouseX, 639);
    EXPECT_EQ(MouseY, 479);
    EXPECT_EQ(bios::bioskey(1), 0);  // mouse tokens type nothing
}

TEST(KeyScript, MouseTokensDoNothingWithoutADriver) {
    start("mouse:100,50 left", "none");
    EXPECT_EQ(StartMouse(), 0);
    platform::wait_input();
    platform::wait_input();
    EXPECT_EQ(GetMouseStatus(), 0);
    EXPECT_EQ(MouseX, 0);
    EXPECT_EQ(MouseY, 0);
}

int g_esc_waits = 0;
void report_esc_waits() { std::fprintf(stderr, "Esc waits: %d\n", g_esc_waits); }

// A program that never stops waiting: the used-up script gives it Esc
// 10 000 times, then ends it.
[[noreturn]] void wait_forever() {
    start("Enter");
    std::atexit(report_esc_waits);
    if (bios::bioskey(0) != bios::KEY_ENTER) std::exit(1);
    for (;;) {
        if (bios::bioskey(0) != bios::KEY_ESC) std::exit(1);
        ++g_esc_waits;
    }
}

TEST(KeyScript, AUsedUpScriptEndsTheProgramAfter10000Waits) {
    EXPECT_EXIT(wait_forever(), testing::ExitedWithCode(3), "key script exhausted\nEsc waits: 10000\n");
}

}  // namespace
