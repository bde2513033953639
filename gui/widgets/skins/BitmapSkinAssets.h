#pragma once

// The bitmap skin's picture set lives with the renderer interface in the application core.
#include "app/SkinImages.h"
