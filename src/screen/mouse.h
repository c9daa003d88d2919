// Wrappers over the mouse driver, software interrupt 0x33: each loads the
// registers of one driver service and keeps its results in the globals.
#pragma once
#include "types.h"

extern i16 DriverPresent;
extern i16 NumberOfButtons;
extern i16 MouseX, MouseY;
extern i16 MouseButton;
extern i16 WhichButton;
extern i16 MousePressed;
extern i16 MouseWhereX, MouseWhereY;
extern i16 MouseMovedX, MouseMovedY;
extern i16 MouseXSpeed, MouseYSpeed, MouseDoubleThreshold;
extern void* mouse_saved_state;

int InitMouseDriver();
void ShowMouseCursor();
void HideMouseCursor();
int GetMouseStatus();
void SetMousePosition(int x, int y);
int GetMouseDown(int button);
int GetMouseUp(int button);
void SetMouseXRange(int min, int max);
void SetMouseYRange(int min, int max);
void SetMouseCursor(const void* cursor);
int GetMouseMove();
void SetMouseHandler(void* handler, int mask);
void SetLightPenEmulation(int flag);
void SetMickeyRatio(int x, int y);
void SetUpdateRegion(int left, int top, int right, int bottom);
int SetLargeMouseCursor(int size, int hotspot, const void* bitmap);
void ExchangeMouseHandler(void* handler, int mask);
int GetDriverStateSize();
void* GetDriverState();
void SetDriverState(void* block);
int SetAltMouseHandler(void* handler, int mask);
void* GetAltMouseHandler(int mask);
void SetMouseSensitivity(int x, int y, int threshold);
int GetMouseSensitivity();
void SetMouseDisplayPage(int page);
int GetMouseDisplayPage();
int DisableMouseDriver();
int EnableMouseDriver();
int ResetMouse();
int StartMouse();
void EndMouse();
