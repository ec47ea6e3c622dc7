// What a screenshot says about the picture on show (the platform asks for
// it right before it writes one).
#pragma once

#include "platform/platform.h"

int screenshot_text(const PngTextEntry **entries);
