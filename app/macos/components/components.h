#pragma once

// The shared building blocks of every screen, by family: this header brings in the palette,
// the icons, the labels, the cards, the buttons, the avatar, the logo, the chips, the sheet
// chrome, the rows and the notices.

#include "macos/components/avatar.h"
#include "macos/components/buttons.h"
#include "macos/components/cards.h"
#include "macos/components/chips.h"
#include "macos/components/labels.h"
#include "macos/components/logo.h"
#include "macos/components/notices.h"
#include "macos/components/rows.h"
#include "macos/components/sheet_chrome.h"
#include "macos/style/icons.h"
#include "macos/style/palette.h"
