#include "platform/bitmap.h"

#include <gtest/gtest.h>
