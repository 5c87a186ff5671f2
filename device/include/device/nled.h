// The notification-LED driver, whose LEDs include the vibration motor.
//
// The LEDs are the Linux LED class devices under /sys/class/leds, numbered in name order from 0.
// The environment variable TASKREEL_LED_ROOT names another folder of the same shape (one folder
// per LED holding "brightness" and, optionally, "max_brightness"), so tests and devices without
// such hardware can have LEDs of their own. Where the folder does not exist there is no driver:
// the count query fails and switching does nothing.
#pragma once

#include "device/types.h"

#define NLED_COUNT_INFO_ID 0
#define NLED_SUPPORTS_INFO_ID 1
#define NLED_SETTINGS_INFO_ID 2

struct NLED_COUNT_INFO {
    UINT cLeds;
};

struct NLED_SETTINGS_INFO {
    UINT LedNum;
    INT OffOnBlink;  // 0 off, 1 on, 2 blink (shown as on)
    LONG TotalCycleTime;
    LONG OnTime;
    LONG OffTime;
    INT MetaCycleOn;
    INT MetaCycleOff;
};

BOOL NLedGetDeviceInfo(UINT infoId, void* output);
BOOL NLedSetDevice(UINT deviceId, void* input);
